#pragma once
// Where a competition's catch photos live: "<GUID>.photos/" in the competitions directory, one
// display-size photo and one thumbnail per weigh-in, named by the weigh-in's id. The folder is
// found by the competition's GUID, so a completed competition read from its final copy still
// shows its photos. The station never serves the folder itself: a page checks the weigh-in first.
#include <string>
#include <vector>

namespace ws {

enum class TPhotoSize { Display, Thumb };

std::string CatchPhotoDirectory(const std::string& compFile);
// The file of one size of a weigh-in's photo (whether it exists or not); empty for an id that is
// not a plain positive number.
std::string CatchPhotoFile(const std::string& compFile, const std::string& weighInId,
                           TPhotoSize size);
bool HasCatchPhoto(const std::string& compFile, const std::string& weighInId);
// Weigh-ins with a stored photo.
std::size_t CountCatchPhotos(const std::string& compFile);
// The names a photo file may have in the folder (and in a backup): "<id>.jpg", "<id>.thumb.jpg".
bool IsCatchPhotoName(const std::string& name);
// Every photo file of the competition, full paths.
std::vector<std::string> CatchPhotoFiles(const std::string& compFile);

} // namespace ws
