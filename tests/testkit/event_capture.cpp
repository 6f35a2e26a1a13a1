/*
 * Routes every event-log message into one process-wide list while a TEventCapture lives. The
 * constructor empties the list, turns on verbose logging and installs Capture as the sink, and the
 * destructor removes the sink again. Messages copies the list under the mutex, and Containing and
 * All filter or join that copy.
 */
#include "testkit/event_capture.h"

#include <mutex>

namespace ws::testkit {
namespace {

// The event log takes a plain function, so the messages live here.
std::mutex capturedMutex;
std::vector<std::string> captured;

void Capture(TEventLevel, const std::string& message) {
    std::lock_guard lock(capturedMutex);
    captured.push_back(message);
}

} // namespace

TEventCapture::TEventCapture() {
    {
        std::lock_guard lock(capturedMutex);
        captured.clear();
    }
    SetEventLogVerbose(true);
    SetEventSink(Capture);
}

TEventCapture::~TEventCapture() {
    SetEventSink(nullptr);
}

// Returns a copy, so callers can go through it while Capture keeps appending under the same mutex.
std::vector<std::string> TEventCapture::Messages() const {
    std::lock_guard lock(capturedMutex);
    return captured;
}

std::vector<std::string> TEventCapture::Containing(const std::string& part) const {
    std::vector<std::string> found;
    for (const auto& message : Messages())
        if (message.find(part) != std::string::npos) found.push_back(message);
    return found;
}

std::string TEventCapture::All() const {
    std::string all;
    for (const auto& message : Messages())
        all += message + "\n";
    return all;
}

} // namespace ws::testkit
