/*
 * Builds the station's directory paths below a base directory and creates the fixed start-up list,
 * stopping at the first directory that cannot be made and reporting its path.
 */
#include "support/base_dirs.h"

#include "support/file_utils.h"

#include <filesystem>

namespace ws {
namespace {
// "lang" and "lingo" are created by their translators.
const char* const StartUpDirectories[] = {
    "html",     "downloads", "uploads",   "backup",          "competitions", "tmp",
    "defaults", "help",      "images",    "images/results",  "html/flags",   "pictures",
    "videos",   "vcspath",   "bulkusers", "mobiledownloads", "gallery"};
} // namespace

// Both delimiters are added only when missing, so base "/opt/ws" or "/opt/ws/" with "tmp" both
// give "/opt/ws/tmp/".
std::string BaseDir(const std::string& name, const std::string& base) {
    return IncludeTrailingDelimiter(IncludeTrailingDelimiter(base) + name);
}

bool CreateBaseDirectories(const std::string& base, std::string& failedPath) {
    for (const char* name : StartUpDirectories) {
        std::string path = BaseDir(name, base);
        std::error_code error;
        // create_directories also makes missing parents such as "images" for "images/results"; the
        // is_directory check fails a path that exists but is not a directory.
        std::filesystem::create_directories(path, error);
        if (error || !std::filesystem::is_directory(path)) {
            // Directories created before the failing one stay in place.
            failedPath = path;
            return false;
        }
    }
    return true;
}

} // namespace ws
