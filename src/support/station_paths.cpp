/*
 * Works out the station's base directory from the arguments or the environment, builds directory
 * paths below it, creates the start-up directories and keeps the current paths in a TSnapshot. The
 * snapshot holds the executable's directory from its first use until SetStationPaths replaces it
 * whole, so a reader holding the old pointer keeps one consistent set.
 */
#include "support/station_paths.h"

#include "support/file_utils.h"
#include "support/snapshot.h"

#include <cstdlib>
#include <filesystem>

namespace ws {
namespace {

// "lang" and "lingo" are created by their translators.
const char* const StartUpDirectories[] = {
    "html",     "downloads", "uploads",   "backup",          "competitions", "tmp",
    "defaults", "help",      "images",    "images/results",  "html/flags",   "pictures",
    "videos",   "vcspath",   "bulkusers", "mobiledownloads", "gallery"};

TSnapshot<TStationPaths>& Current() {
    static TSnapshot<TStationPaths> paths(TStationPaths::At(AppDir()));
    return paths;
}

} // namespace

std::string StationBaseDir(int argc, const char* const* argv) {
    const std::string option = BaseDirOption;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // "--base-dir" as the last argument has no value and is passed over, so the scan goes on
        // to the environment variable.
        if (arg == option && i + 1 < argc) return IncludeTrailingDelimiter(argv[i + 1]);
        // rfind at position 0 tests the prefix; "--base-dir=/srv/ws" gives "/srv/ws/", and an
        // empty "--base-dir=" is ignored.
        if (arg.rfind(option + "=", 0) == 0 && arg.size() > option.size() + 1)
            return IncludeTrailingDelimiter(arg.substr(option.size() + 1));
    }
    const char* variable = std::getenv(BaseDirVariable);
    // An empty variable is treated as unset.
    if (variable && *variable) return IncludeTrailingDelimiter(variable);
    return AppDir();
}

TStationPaths TStationPaths::At(const std::string& base) {
    return TStationPaths{IncludeTrailingDelimiter(base)};
}

std::string TStationPaths::Dir(const std::string& name) const {
    // Names may be nested: "images/results" gives Base + "images/results/".
    return IncludeTrailingDelimiter(Base + name);
}

TResult CreateStationDirectories(const TStationPaths& paths) {
    for (const char* name : StartUpDirectories) {
        std::string path = paths.Dir(name);
        std::error_code error;
        // The error_code form does not throw and an existing directory is no error; is_directory
        // catches a file of that name. The first failure stops the loop, leaving the directories
        // already made.
        std::filesystem::create_directories(path, error);
        if (error || !std::filesystem::is_directory(path))
            return TResult::Failure(TErrorKind::StationDirectories,
                                    "Cannot create the directory " + path);
    }
    return TResult::Success();
}

std::shared_ptr<const TStationPaths> StationPaths() {
    return Current().Get();
}

void SetStationPaths(TStationPaths paths) {
    Current().Publish(std::move(paths));
}

} // namespace ws
