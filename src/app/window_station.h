#pragma once
// The station with a display: the main window and the setup dialog over the station services.

#include <string>

namespace ws {

// A text the online client wrote for the pages, as the window shows it: tags (the translation
// markers among them) removed and entities turned back into characters.
std::string WindowText(const std::string& pageText);

// Runs the station with its window until the window closes; the process's exit code. The
// display must have been probed first: Qt ends the program when it cannot open it.
int RunWindowStation(int argc, char** argv, const std::string& baseDir);

} // namespace ws
