#pragma once
// The station without a display: status lines on standard output, stopped by SIGINT/SIGTERM.
#include <string>

namespace ws {

// Runs the whole station until SIGINT or SIGTERM; the process's exit code.
int RunHeadlessStation(const std::string& baseDir);

} // namespace ws
