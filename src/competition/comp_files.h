#pragma once
// Competition files on disk: names from outside resolved inside the competitions directory,
// the list of files, zip archives and moving files into the backup directory.
#include "competition/limits.h"
#include "support/result.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ws {

// A competition file named in a query or form (URL-encoded or not, bare name or full path)
// as a path inside the competitions directory. False when the name points anywhere else or is
// not a ".FDB" file name. The file need not exist.
bool ResolveCompetitionFile(const std::string& requested, std::string& file);
// As ResolveCompetitionFile, and the file exists.
bool ExistingCompetitionFile(const std::string& requested, std::string& file);

// Every file of directory (ending in a separator) with the extension in any case, sorted.
std::vector<std::string> FilesWithExtension(const std::string& directory,
                                            const std::string& extension);
// Every "*.FDB" file of the competitions directory, sorted by name.
std::vector<std::string> CompetitionFiles();
// "*.upl" files waiting in the competitions directory.
bool UploadsWaiting();

// The file name with another extension (".FDB" -> ".upl").
std::string WithExtension(const std::string& file, const std::string& extension);
// The file name without directory and extension.
std::string BareStem(const std::string& file);

// A zip archive holding each listed file (one path per line) under its bare file name.
TResult ZipFiles(const std::string& fileList, const std::string& zipName);
TResult ZipFiles(const std::vector<std::string>& files, const std::string& zipName);
// The bytes of a zip archive holding each member (name -> bytes).
TValueOr<std::string> ZipMembers(const std::map<std::string, std::string>& members);

// Unpacks every member under its bare name into directory (created when missing); members
// whose bare name is empty, "." or ".." are skipped. Refuses archives with too many members or
// too many bytes unpacked.
TResult UnpackArchive(const std::string& zipName, const std::string& directory);
// As above, only the members wanted (asked with their full name in the archive), and within the
// limits given; members not wanted neither count nor are unpacked.
struct TUnpackLimits {
    std::size_t MaxMembers = competition_limits::MaxArchiveMembers;
    std::size_t MaxBytes = competition_limits::MaxUnpackedBytes;
};
TResult UnpackArchive(const std::string& zipName, const std::string& directory,
                      const std::function<bool(const std::string& member)>& wanted,
                      TUnpackLimits limits = {});

// The uploaded file of a request: a raw upload, or the saved path a multipart file field posts.
// Only a regular file inside the temporary directory counts, so a posted path cannot name any
// other file.
bool UploadedFileOf(const std::string& rawUpload, const std::string& postedPath, std::string& path);

// Moves a file into directory under the same name (renames, or copies and removes across
// file systems); the new path.
TValueOr<std::string> MoveFileInto(const std::string& file, const std::string& directory);

} // namespace ws
