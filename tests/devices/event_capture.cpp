/*
 * Captures station event-log messages in a process-wide list under a mutex. The constructor clears
 * the list, turns on verbose logging and installs Capture as the sink; the destructor removes the
 * sink but keeps the list until the next capture starts.
 */
#include "event_capture.h"

namespace ws::devtest {
namespace {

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

// Matches a substring of any captured message.
bool TEventCapture::Contains(const std::string& part) const {
    std::lock_guard lock(capturedMutex);
    for (const auto& message : captured)
        if (message.find(part) != std::string::npos) return true;
    return false;
}

std::string TEventCapture::All() const {
    std::lock_guard lock(capturedMutex);
    std::string all;
    for (const auto& message : captured)
        all += message + "\n";
    return all;
}

} // namespace ws::devtest
