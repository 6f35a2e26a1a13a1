#pragma once
// The station without a display: status lines on standard output, stopped by SIGINT/SIGTERM.

namespace ws {

// Runs the whole station until SIGINT or SIGTERM; the process's exit code.
int RunHeadlessStation();

} // namespace ws
