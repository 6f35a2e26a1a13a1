#pragma once
// The results archives the venue-network service keeps for its own station. Every one comes from
// the station itself, so none is refused; what goes is what a newer archive makes useless: an
// UPDATE archive once a newer UPDATE of the same competition came. FINAL (and DELETE) archives
// all stay.
#include <string>

namespace ws {

// What the results document inside an archive says about itself.
struct TArchiveHeader {
    std::string Action; // "UPDATE", "FINAL", "DELETE"
    std::string Guid;   // the competition
};

// Reads the first lines of the archive's results document (the ".html" member); false when the
// archive is not a readable zip or holds no such document.
bool ReadArchiveHeader(const std::string& archive, TArchiveHeader& header);

// Moves the uploaded file into directory and removes the UPDATE archives of the same
// competition that came before it. One archive is kept at a time, so "before" is the order of
// arrival. False when the file cannot be moved.
bool KeepUploadedArchive(const std::string& uploaded, const std::string& directory);

} // namespace ws
