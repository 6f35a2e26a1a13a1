#pragma once
// The station without a display: status lines on standard output, stopped by SIGINT/SIGTERM.

namespace ws {

// Whether a desktop session is available (DISPLAY or WAYLAND_DISPLAY set and not empty).
bool HaveDisplay();
// Runs the whole station until SIGINT or SIGTERM; the process's exit code.
int RunHeadlessStation();

} // namespace ws
