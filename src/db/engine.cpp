/*
 * Sets up the embedded engine's lock files once per process. The first InitDatabaseEngine call
 * creates the lock directory, limits it to its owner and exports it through FIREBIRD_LOCK. Every
 * later call returns the stored result of that first attempt.
 */
#include "db/engine.h"

#include "support/station_paths.h"

#include <filesystem>
#include <mutex>
#include <stdlib.h>

namespace ws {

namespace {

std::once_flag engineStarted;
TResult startResult;
std::string chosenLockDirectory;

void SetLockDirectory(const std::string& requested) {
    // An empty request appends "fblock" straight to StationPaths()->Base, with no separator added
    // between them.
    std::string directory = requested.empty() ? StationPaths()->Base + "fblock" : requested;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // The error from create_directories is ignored and this check decides, so a directory that
    // already exists passes.
    if (!std::filesystem::is_directory(directory)) {
        startResult = TResult::Failure(TErrorKind::EngineStart,
                                       "Cannot create the lock directory " + directory);
        return;
    }
    // The engine's lock files hold no secrets, but other users have no business in them.
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    ::setenv("FIREBIRD_LOCK", directory.c_str(), 1);
    // Recorded only on success, so DatabaseLockDirectory stays empty after a failed start.
    chosenLockDirectory = directory;
}

} // namespace

TResult InitDatabaseEngine(const std::string& lockDirectory) {
    // call_once ignores the argument of any later call.
    std::call_once(engineStarted, SetLockDirectory, lockDirectory);
    return startResult;
}

std::string DatabaseLockDirectory() {
    return chosenLockDirectory;
}

} // namespace ws
