/*
 * Handles competition files on disk: turning names from requests into paths inside the
 * competitions directory, listing files by extension, building zip archives with libzip from files
 * or in memory, unpacking archives within member and byte limits, and moving files between
 * directories. Path checks compare weakly canonical directories, so a name is accepted only if its
 * parent resolves to the expected directory. Unpacking goes member by member through WriteMember,
 * which keeps a running byte total across members. Archive errors are reported through
 * ArchiveFailure with the Archive error kind.
 */
#include "competition/comp_files.h"

#include "competition/limits.h"
#include "support/station_paths.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace ws {
namespace {

bool HasExtension(const fs::path& path, const std::string& extension) {
    // extension() includes the dot, so callers pass extensions such as ".FDB".
    return SameText(path.extension().string(), extension);
}

fs::path Canonical(const std::string& directory) {
    std::error_code error;
    fs::path path = fs::weakly_canonical(fs::path(directory), error);
    // weakly_canonical of a path with a trailing separator ends in an empty filename. Dropping it
    // makes "dir/" and "dir" compare equal.
    if (path.has_filename() == false) path = path.parent_path();
    return path;
}

std::string BareName(std::string name) {
    // Both separators are cut, so "a/b.txt" and "a\\b.txt" both give "b.txt" and a directory part
    // in a name cannot place a file elsewhere. "." and ".." pass through for callers to skip.
    auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return name;
}

TResult ArchiveFailure(std::string text) {
    return TResult::Failure(TErrorKind::Archive, std::move(text));
}

TResult WriteMember(zip_t* archive, zip_int64_t index, const fs::path& target, std::size_t& total,
                    std::size_t maxTotal) {
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0) return ArchiveFailure(zip_strerror(archive));
    // The header size is added before any byte is written, so a member that would cross maxTotal
    // is refused without unpacking it. total carries over from earlier members.
    total += static_cast<std::size_t>(stat.size);
    if (total > maxTotal)
        return ArchiveFailure("The archive unpacks to more than the station accepts");
    zip_file_t* member = zip_fopen_index(archive, index, 0);
    if (!member) return ArchiveFailure(zip_strerror(archive));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char buffer[8192];
    zip_int64_t read = 0;
    std::size_t written = 0;
    while ((read = zip_fread(member, buffer, sizeof buffer)) > 0) {
        written += static_cast<std::size_t>(read);
        // Example: a header size of 100 with 8192 bytes read gives written 8192 > 100, so the loop
        // stops before writing and the check below fails. This keeps the byte limit from being
        // exceeded by a member whose data is longer than its header says.
        if (written > stat.size) break; // the member is longer than its header said
        out.write(buffer, read);
    }
    zip_fclose(member);
    if (read < 0 || written > stat.size || !out)
        return ArchiveFailure("Cannot unpack " + target.filename().string());
    return TResult::Success();
}

} // namespace

bool ResolveCompetitionFile(const std::string& requested, std::string& file) {
    // Example: "comp%201.fdb" decodes to "comp 1.fdb", which has no parent and matches ".FDB" in
    // any case, so it resolves to the competitions directory plus that name.
    std::string text = Trim(PercentDecode(requested));
    if (text.empty()) return false;
    fs::path path(text);
    std::string name = path.filename().string();
    if (name.empty() || name == "." || name == ".." || !HasExtension(path, ".FDB")) return false;
    std::string directory = StationPaths()->Competitions();
    // A bare name skips this check. A name with a directory part must resolve to the competitions
    // directory itself, so one in a subdirectory fails.
    if (path.has_parent_path() && Canonical(path.parent_path().string()) != Canonical(directory))
        return false;
    // The path is rebuilt from the directory and the bare name, not from the text given.
    file = directory + name;
    return true;
}

std::vector<std::string> FilesWithExtension(const std::string& directory,
                                            const std::string& extension) {
    std::vector<std::string> files;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        // Entries are joined to directory exactly as given, so directory must end in a separator.
        if (it->is_regular_file(error) && HasExtension(it->path(), extension))
            files.push_back(directory + it->path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool ExistingCompetitionFile(const std::string& requested, std::string& file) {
    std::error_code error;
    return ResolveCompetitionFile(requested, file) && fs::is_regular_file(file, error);
}

std::vector<std::string> CompetitionFiles() {
    return FilesWithExtension(StationPaths()->Competitions(), ".FDB");
}

bool UploadsWaiting() {
    return !FilesWithExtension(StationPaths()->Competitions(), ".upl").empty();
}

std::string WithExtension(const std::string& file, const std::string& extension) {
    // Example: "x.FDB" with ".upl" gives "x.upl", and a name without an extension gets one
    // appended.
    return fs::path(file).replace_extension(extension).string();
}

std::string BareStem(const std::string& file) {
    return fs::path(file).stem().string();
}

TResult ZipFiles(const std::string& fileList, const std::string& zipName) {
    std::vector<std::string> files;
    std::istringstream lines(fileList);
    // Lines are trimmed and blank ones skipped, so a list with CRLF endings or trailing spaces
    // works.
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        if (!line.empty()) files.push_back(line);
    }
    return ZipFiles(files, zipName);
}

TResult ZipFiles(const std::vector<std::string>& files, const std::string& zipName) {
    int code = 0;
    zip_t* archive = zip_open(zipName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return ArchiveFailure("Cannot create " + zipName);
    for (const auto& file : files) {
        zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
        if (!source ||
            zip_file_add(archive, BareName(file).c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            // libzip keeps a source only when the add succeeds, so a source that was not added is
            // freed here, and the partial zip file is removed.
            if (source) zip_source_free(source);
            zip_discard(archive);
            std::error_code ignored;
            fs::remove(zipName, ignored);
            return ArchiveFailure("Cannot add " + file + " to " + zipName);
        }
    }
    // zip_close is where the listed files are read and the archive is written, so a file that
    // became unreadable since it was added fails here.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return ArchiveFailure("Cannot write " + zipName);
    }
    return TResult::Success();
}

TValueOr<std::string> ZipMembers(const std::map<std::string, std::string>& members) {
    const TResult failed = ArchiveFailure("The archive cannot be made");
    std::string bytes;
    zip_error_t error;
    zip_error_init(&error);
    // The archive is built on a growable in-memory buffer source instead of a file.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (buffer) zip_source_free(buffer);
        return failed;
    }
    // The buffer outlives the archive: it holds the written bytes.
    zip_source_keep(buffer);
    bool ok = true;
    for (const auto& [name, data] : members) {
        // zip_source_buffer with freep 0 does not copy or free the data, so the map's strings must
        // outlive zip_close below; they belong to the caller for the whole call.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            if (source) zip_source_free(source);
            ok = false;
            break;
        }
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        return failed;
    }
    // After close the buffer holds the finished archive, which is reopened and read out in chunks.
    if (zip_source_open(buffer) == 0) {
        char chunk[8192];
        for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<std::size_t>(n));
        zip_source_close(buffer);
    } else {
        ok = false;
    }
    zip_source_free(buffer);
    if (!ok) return failed;
    return bytes;
}

TResult UnpackArchive(const std::string& zipName, const std::string& directory) {
    // Accepts every member with the default limits.
    return UnpackArchive(zipName, directory, [](const std::string&) { return true; });
}

TResult UnpackArchive(const std::string& zipName, const std::string& directory,
                      const std::function<bool(const std::string& member)>& wanted,
                      TUnpackLimits limits) {
    int code = 0;
    zip_t* archive = zip_open(zipName.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        std::string error =
            "Cannot open the archive: " + std::string(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return ArchiveFailure(error);
    }
    std::error_code fsError;
    fs::create_directories(directory, fsError);
    zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<zip_int64_t> members;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, i, 0);
        if (raw && wanted(raw)) members.push_back(i);
    }
    // The member limit is checked before anything is written. The loop below runs only while
    // written holds success, so a failure here skips it.
    TResult written = members.size() <= limits.MaxMembers
                          ? TResult::Success()
                          : ArchiveFailure("The archive holds too many files");
    std::size_t total = 0;
    for (std::size_t m = 0; written && m < members.size(); ++m) {
        const char* raw = zip_get_name(archive, members[m], 0);
        std::string name = raw ? BareName(raw) : "";
        // Such members are skipped without counting towards the byte total.
        if (name.empty() || name == "." || name == "..") continue;
        written =
            WriteMember(archive, members[m], fs::path(directory) / name, total, limits.MaxBytes);
    }
    // The archive is only read, so it is discarded instead of closed.
    zip_discard(archive);
    return written;
}

bool UploadedFileOf(const std::string& rawUpload, const std::string& postedPath,
                    std::string& path) {
    // A raw upload takes precedence over the posted path when both are present.
    std::string candidate = rawUpload.empty() ? postedPath : rawUpload;
    if (Trim(candidate).empty()) return false;
    std::error_code error;
    fs::path file = fs::weakly_canonical(fs::path(candidate), error);
    if (error || !fs::is_regular_file(file, error)) return false;
    // Only a file directly in the temporary directory passes; one in a subdirectory has another
    // parent. The path is canonicalised first, so ".." parts are resolved before the comparison.
    if (file.parent_path() != Canonical(StationPaths()->Tmp())) return false;
    path = file.string();
    return true;
}

TValueOr<std::string> MoveFileInto(const std::string& file, const std::string& directory) {
    std::error_code error;
    fs::create_directories(directory, error);
    fs::path target = fs::path(directory) / fs::path(file).filename();
    // rename fails when source and target are on different file systems; the copy and remove below
    // handle that case.
    fs::rename(file, target, error);
    if (error) {
        error.clear();
        fs::copy_file(file, target, fs::copy_options::overwrite_existing, error);
        if (!error) fs::remove(file, error);
        // Either a failed copy or a failed removal of the original returns a failure carrying the
        // system message.
        if (error)
            return TResult::Failure(TErrorKind::File, "Cannot move " + file + " into " + directory +
                                                          ": " + error.message());
    }
    return target.string();
}

} // namespace ws
