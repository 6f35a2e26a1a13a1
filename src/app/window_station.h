#pragma once
// The station with a display: the main window and the setup dialog over the station services.

namespace ws {

// Runs the station with its window until the window closes; the process's exit code. The
// display must have been probed first: Qt ends the program when it cannot open it.
int RunWindowStation(int argc, char** argv);

} // namespace ws
