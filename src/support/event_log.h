#pragma once
// Entries for the operating system's event log (syslog). Verbose mode passes every message;
// otherwise only level-0 messages (errors) are written.
#include <string>

namespace ws {

enum class TEventLevel { Error = 0, Warning = 1, Info = 2 };

void SetEventLogVerbose(bool verbose);
bool EventLogVerbose();
void LogEvent(TEventLevel level, const std::string& message);

// Tests capture entries instead of sending them to syslog; pass an empty function to restore.
using TEventSink = void (*)(TEventLevel, const std::string&);
void SetEventSink(TEventSink sink);

} // namespace ws
