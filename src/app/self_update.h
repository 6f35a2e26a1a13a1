#pragma once
// Putting a verified program in place of the running one, and starting it again.
#include "support/result.h"

#include <string>

namespace ws {

// The running program's path, read once at start-up (before any replacement renames it).
const std::string& OwnExecutablePath();

// Copies programFile beside executable, makes it executable, keeps the old program as
// executable + ".bak" and renames the copy over executable, so the path always names a whole
// program. Nothing is replaced when a step fails.
TResult ReplaceExecutable(const std::string& programFile, const std::string& executable);

// Runs executable in place of this process, with no arguments; returns only when that fails.
void StartAgain(const std::string& executable);

} // namespace ws
