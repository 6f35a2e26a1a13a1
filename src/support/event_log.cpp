/*
 * Sends log entries either to a sink function installed by SetEventSink or to syslog, after
 * filtering them by the verbose setting. Both settings are atomics, so they can be changed while
 * other threads log.
 */
#include "support/event_log.h"

#include <atomic>
#include <syslog.h>

namespace ws {
namespace {
// Verbose until switched off, so every level is logged by default.
std::atomic<bool> verboseLog{true};
std::atomic<TEventSink> eventSink{nullptr};

// Info and any other level map to LOG_INFO.
int SyslogPriority(TEventLevel level) {
    switch (level) {
    case TEventLevel::Error:
        return LOG_ERR;
    case TEventLevel::Warning:
        return LOG_WARNING;
    default:
        return LOG_INFO;
    }
}
} // namespace

void SetEventLogVerbose(bool verbose) {
    verboseLog = verbose;
}
bool EventLogVerbose() {
    return verboseLog;
}
void SetEventSink(TEventSink sink) {
    eventSink = sink;
}

void LogEvent(TEventLevel level, const std::string& message) {
    // The filter runs before the sink, so captured entries are filtered the same way as syslog
    // ones.
    if (!verboseLog && level != TEventLevel::Error) return;
    // Loaded once so that a concurrent SetEventSink cannot clear the sink between the test and the
    // call.
    if (auto sink = eventSink.load()) {
        sink(level, message);
        return;
    }
    // The "%s" format keeps a '%' in the message from being read as a format directive.
    syslog(LOG_USER | SyslogPriority(level), "%s", message.c_str());
}

} // namespace ws
