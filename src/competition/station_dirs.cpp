/*
 * Keeps the station's base directory behind a mutex: it starts as AppDir(), SetStationBase
 * replaces it with a trailing delimiter added, and StationDir joins a name to it through BaseDir.
 */
#include "competition/station_dirs.h"

#include "support/base_dirs.h"
#include "support/file_utils.h"

#include <memory>
#include <mutex>

namespace ws {
namespace {

std::mutex baseMutex;
std::string& Base() {
    static std::string base = AppDir();
    return base;
}

} // namespace

std::string StationBase() {
    std::lock_guard guard(baseMutex);
    return Base();
}

void SetStationBase(const std::string& base) {
    std::lock_guard guard(baseMutex);
    Base() = IncludeTrailingDelimiter(base);
}

std::string StationDir(const std::string& name) {
    return BaseDir(name, StationBase());
}

} // namespace ws
