#pragma once
// Whether the desktop window can be shown. Qt aborts the whole program when its application
// object cannot open the display, so the station asks a short-lived child process first.
#include <chrono>

namespace ws {

// DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool DisplayNamed();
// DisplayNamed, and a child process could open the display with Qt within the time.
bool CanOpenDisplay(std::chrono::milliseconds timeout);

} // namespace ws
