#pragma once
// Putting a verified program in place of the running one, and starting it again.
#include "support/result.h"

#include <string>

namespace ws {

// The running program's path, read once at start-up (before any replacement renames it).
const std::string& OwnExecutablePath();

// What the program about to run must match: the signed statement of the update, the update
// key's file and this program's version number.
struct TUpdateTrust {
    std::string Statement;
    std::string KeyFile;
    std::string OwnVersion;
};

// Copies programFile beside executable, makes it executable, checks that copy (the bytes that
// will run, read back from the copy itself) against trust, keeps the old program as
// executable + ".bak" and renames the copy over executable, so the path always names a whole
// program. Nothing is replaced when a step fails.
TResult ReplaceExecutable(const std::string& programFile, const std::string& executable,
                          const TUpdateTrust& trust);
// As above, with the statement kept beside programFile by the download, UPDATEKEY and this
// program's version.
TResult ReplaceExecutable(const std::string& programFile, const std::string& executable);

// A station installed from a package is updated by the package manager, which owns its files:
// the package puts this file beside the program, and the station then never replaces itself.
inline constexpr const char* PackagedMarkFile = "weighstation.packaged";
bool SelfUpdateAllowed();
inline constexpr const char* PackagedUpdateText =
    "This station was installed from a package: update it with the package manager";

// Runs executable in place of this process, with no arguments; returns only when that fails.
void StartAgain(const std::string& executable);

} // namespace ws
