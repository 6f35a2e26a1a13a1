#pragma once
// Start-up of the embedded database engine, once per process, before any database call.
#include "support/result.h"

#include <string>

namespace ws {

// Points the engine's lock files at a directory this program owns (created when missing);
// empty means "fblock" below the executable's directory. Only the first call has an effect;
// every database operation makes the call itself when the program has not.
TResult InitDatabaseEngine(const std::string& lockDirectory = {});

// The lock directory in use, empty before InitDatabaseEngine.
std::string DatabaseLockDirectory();

} // namespace ws
