/*
 * Maps a competition file and a weigh-in id to photo paths in a "<stem>.photos/" folder of the
 * competitions directory, and lists or counts what that folder holds. Every path and name check
 * goes through PlainId, so a weigh-in id becomes part of a path only when it is a run of digits
 * with no leading zero. CatchPhotoFile returns empty for any other id, and HasCatchPhoto treats
 * that as no photo. Listing filters directory entries through IsCatchPhotoName, and counting drops
 * thumbnails so that each weigh-in counts once.
 */
#include "competition/catch_photos.h"

#include "competition/comp_files.h"
#include "support/station_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace ws {
namespace {

constexpr const char* DisplaySuffix = ".jpg";
constexpr const char* ThumbSuffix = ".thumb.jpg";
// Longer ids than any generator gives are not a weigh-in's.
constexpr std::size_t MaxIdDigits = 18;

bool PlainId(const std::string& id) {
    // Example: "42" passes, while "042", "", "4a" and a 19-digit id fail. Refusing leading zeros
    // keeps one file name per number. The lambda takes unsigned char, so isdigit stays defined for
    // bytes above 127.
    return !id.empty() && id.size() <= MaxIdDigits && id.front() != '0' &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

std::string CatchPhotoDirectory(const std::string& compFile) {
    return StationPaths()->Competitions() + BareStem(compFile) + ".photos/";
}

std::string CatchPhotoFile(const std::string& compFile, const std::string& weighInId,
                           TPhotoSize size) {
    // Returning empty instead of a path keeps ids such as "../x" or "1/2" out of the folder path,
    // so callers must check for empty.
    if (!PlainId(weighInId)) return "";
    return CatchPhotoDirectory(compFile) + weighInId +
           (size == TPhotoSize::Thumb ? ThumbSuffix : DisplaySuffix);
}

bool HasCatchPhoto(const std::string& compFile, const std::string& weighInId) {
    std::string file = CatchPhotoFile(compFile, weighInId, TPhotoSize::Display);
    std::error_code error;
    // The error_code overload keeps a missing folder from throwing, and any error gives false.
    return !file.empty() && fs::is_regular_file(file, error);
}

bool IsCatchPhotoName(const std::string& name) {
    // For "7.thumb.jpg" the thumbnail suffix leaves "7", which matches. The display suffix would
    // leave "7.thumb", which PlainId rejects.
    for (std::string suffix : {ThumbSuffix, DisplaySuffix})
        if (name.ends_with(suffix) && PlainId(name.substr(0, name.size() - suffix.size())))
            return true;
    return false;
}

std::vector<std::string> CatchPhotoFiles(const std::string& compFile) {
    std::vector<std::string> files;
    std::error_code error;
    // A missing folder sets error at construction and gives an empty list. An error while stepping
    // stops at what was read so far.
    for (fs::directory_iterator it(CatchPhotoDirectory(compFile), error), end; !error && it != end;
         it.increment(error))
        if (IsCatchPhotoName(it->path().filename().string())) files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::size_t CountCatchPhotos(const std::string& compFile) {
    auto files = CatchPhotoFiles(compFile);
    // Only display files count: a weigh-in with both sizes counts once, and one with only a
    // thumbnail counts zero.
    return static_cast<std::size_t>(std::count_if(
        files.begin(), files.end(), [](auto& file) { return !file.ends_with(ThumbSuffix); }));
}

} // namespace ws
