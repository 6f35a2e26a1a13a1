/*
 * Keeps the archives the station uploads in one directory, and reads the ACTION and GUID lines at
 * the start of an archive's first ".html" member. KeepUploadedArchive moves the file in and reads
 * its header through ReadArchiveHeader. When the header says UPDATE, it deletes every other
 * regular file in that directory that is an UPDATE of the same GUID. One mutex covers the whole
 * move and prune, so two uploads arriving together cannot each delete the other.
 */
#include "online/lan_archives.h"

#include "competition/comp_files.h"
#include "online/limits.h"
#include "support/event_log.h"
#include "support/text_utils.h"

#include <zip.h>

#include <filesystem>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace ws {
namespace {

// Held for the whole move-and-prune in KeepUploadedArchive.
std::mutex keeping;

// Gives the trimmed text after "name=" on the first line that starts with it. When no line does,
// it gives an empty string, which ReadArchiveHeader treats as a failed read.
std::string HeaderValue(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + "=")) return Trim(line.substr(name.size() + 1));
    return "";
}

// The first bytes of the archive's ".html" member.
bool ReadDocumentStart(zip_t* archive, std::string& text) {
    // Only the first member whose name ends in ".html", in any case, is read; any later ones are
    // ignored.
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (!name || !LowerCase(name).ends_with(".html")) continue;
        zip_file_t* member = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!member) return false;
        // Reads at most ArchiveHeaderBytes, then shrinks the text to what was read, so a short
        // member yields its whole text.
        text.resize(online_limits::ArchiveHeaderBytes);
        zip_int64_t read = zip_fread(member, text.data(), text.size());
        zip_fclose(member);
        if (read < 0) return false;
        text.resize(static_cast<std::size_t>(read));
        return true;
    }
    return false;
}

bool IsUpdateOf(const std::string& archive, const std::string& guid) {
    TArchiveHeader header;
    return ReadArchiveHeader(archive, header) && header.Action == "UPDATE" && header.Guid == guid;
}

} // namespace

// zip_discard closes without writing, since the archive was opened read-only. True needs both
// Action and Guid to be non-empty.
bool ReadArchiveHeader(const std::string& archive, TArchiveHeader& header) {
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!zip) return false;
    std::string text;
    bool read = ReadDocumentStart(zip, text);
    zip_discard(zip);
    if (!read) return false;
    header.Action = HeaderValue(text, "ACTION");
    header.Guid = HeaderValue(text, "GUID");
    return !header.Action.empty() && !header.Guid.empty();
}

bool KeepUploadedArchive(const std::string& uploaded, const std::string& directory) {
    std::lock_guard guard(keeping);
    TValueOr<std::string> moved = MoveFileInto(uploaded, directory);
    if (!moved) return false;
    const std::string& kept = *moved;
    TArchiveHeader header;
    // An archive this station did not write as results is kept as it came.
    if (!ReadArchiveHeader(kept, header) || header.Action != "UPDATE") return true;
    // The scan stops at the first directory error; removals made before it stand.
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string other = it->path().string();
        // The new archive itself and non-regular entries are skipped, and a removal that fails is
        // ignored.
        if (other == kept || !it->is_regular_file()) continue;
        std::error_code ignored;
        if (IsUpdateOf(other, header.Guid)) fs::remove(other, ignored);
    }
    return true;
}

} // namespace ws
