/*
 * Makes, reads, lists and restores competition backups as zip files, inspecting and writing them
 * with libzip and extracting them with UnpackArchive and member filters. A backup holds exactly
 * one ".FDB" database, whose zip time DatabaseMember reports as the save time used for listing and
 * for the newer-copy check. It can also hold the audit log and the catch photos under "photos/".
 * Reading a backup's details means unpacking it, so ReadBackup keeps results in a mutex-guarded
 * cache keyed by path and checked against write time and size. Restoring and opening read-only
 * unpack into a TScratch directory first and move the files into place only once the database
 * opens. A zip whose database does not open therefore leaves the station's files as they were. A
 * new backup is written as "GUID.zip.new" and renamed over the old zip.
 */
#include "competition/backups.h"

#include "competition/audit_log.h"
#include "competition/catch_photos.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_rec.h"
#include "competition/current_competition.h"
#include "support/file_utils.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace ws {
namespace {

// The folder made on each removable drive to hold the copies.
constexpr const char* DriveFolder = "weighstation-backups";
// The catch photos' folder inside a backup zip.
constexpr const char* PhotoFolder = "photos/";
// Zip members keep their time in two-second steps.
constexpr std::time_t ZipTimeSlack = 2;

// A scratch directory of the temporary directory, removed with its content when done.
class TScratch {
  public:
    explicit TScratch(const std::string& kind)
        : directory_(StationPaths()->Tmp() + kind + "_" + NewGUID() + "/") {
        std::error_code error;
        fs::create_directories(directory_, error);
    }
    // Everything still inside is removed, so a file meant to stay must be moved out before the
    // scratch object goes out of scope.
    ~TScratch() {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    const std::string& Directory() const { return directory_; }

  private:
    std::string directory_;
};

struct TZipDatabase {
    std::string Member; // bare name, "GUID.FDB"
    std::time_t SavedAt = 0;
};

// The one competition database a backup zip holds.
std::optional<TZipDatabase> DatabaseMember(const std::string& zipFile) {
    int code = 0;
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_RDONLY, &code);
    if (!archive) return std::nullopt;
    std::optional<TZipDatabase> found;
    int databases = 0;
    // Counts every member whose bare file name has the ".FDB" extension, in any folder; found
    // keeps the last one and is used only when there is exactly one.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, i, 0, &stat) != 0 || !stat.name) continue;
        std::string name = fs::path(stat.name).filename().string();
        if (!SameText(fs::path(name).extension().string(), ".FDB")) continue;
        ++databases;
        // The member's time is taken only when libzip marks it valid, otherwise 0, which the page
        // shows as an empty time.
        found = TZipDatabase{name, (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0};
    }
    // The archive was opened read-only, so it is closed without writing anything.
    zip_discard(archive);
    if (databases != 1) return std::nullopt;
    return found;
}

std::time_t FileTime(const std::string& file) {
    std::error_code error;
    auto written = fs::last_write_time(file, error);
    // An unreadable file gives 0; the file clock is converted through the system clock to time_t.
    if (error) return 0;
    return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
}

void SetFileTime(const std::string& file, std::time_t time) {
    std::error_code ignored;
    // Errors are ignored: the file then keeps the time it had.
    fs::last_write_time(
        file, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(time)),
        ignored);
}

bool PlainGuid(const std::string& guid) {
    // Only letters, digits, '-' and '_': with no '.' or '/', the GUID cannot name a path outside
    // the directory it is joined to.
    return !guid.empty() && std::all_of(guid.begin(), guid.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// Reading a competition means unpacking its database: the list keeps what it read per zip
// until the zip changes.
struct TCachedBackup {
    fs::file_time_type Written;
    // The write time and the size together decide whether a cached entry still matches the zip.
    std::uintmax_t Size = 0;
    // A failed read is cached too, as nothing, so a zip that is not a backup is not unpacked again
    // until it changes.
    std::optional<TBackupInfo> Info;
};

std::mutex& CacheMutex() {
    // Function-local statics are made on first use, so the cache and its mutex exist whenever
    // ReadBackup first runs.
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, TCachedBackup>& Cache() {
    static std::map<std::string, TCachedBackup> cache;
    return cache;
}

// The database and its audit trail: everything of a backup but its photos.
bool NotAPhoto(const std::string& member) {
    // Everything outside "photos/", used when only the database and the audit trail are wanted.
    return !member.starts_with(PhotoFolder);
}

bool CatchPhotoMember(const std::string& member) {
    // Only names IsCatchPhotoName accepts, taken from what follows the "photos/" prefix.
    return member.starts_with(PhotoFolder) &&
           IsCatchPhotoName(member.substr(std::string_view(PhotoFolder).size()));
}

std::optional<TBackupInfo> ReadUncached(const std::string& zipFile) {
    std::optional<TZipDatabase> database = DatabaseMember(zipFile);
    if (!database) return std::nullopt;
    // Everything but the photos is unpacked just to read the database's details; the scratch
    // directory goes away on return.
    TScratch scratch("peek");
    if (!UnpackArchive(zipFile, scratch.Directory(), NotAPhoto)) return std::nullopt;
    TValueOr<TCompRec> record = ReadCompInfo(scratch.Directory() + database->Member);
    if (!record) return std::nullopt;
    TBackupInfo info;
    info.ZipFile = zipFile;
    // The GUID comes from the database member's name, not from the zip's name.
    info.Guid = fs::path(database->Member).stem().string();
    info.CompName = record->CompName;
    info.CompDate = record->CompDate;
    info.Venue = record->Venue;
    info.SavedAt = database->SavedAt;
    return info;
}

// Moves every unpacked member into directory, replacing files of the same name.
TResult MoveMembersInto(const std::string& from, const std::string& directory) {
    std::error_code error;
    fs::create_directories(directory, error);
    // The whole directory is listed before anything moves, so the moves cannot disturb the walk.
    std::vector<fs::path> members;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error))
        members.push_back(it->path());
    if (error) return TResult::Failure(TErrorKind::File, "Cannot read " + from);
    for (const auto& member : members) {
        // A file of the same name is removed first; when none exists the error is simply left
        // unchecked.
        fs::remove(directory + member.filename().string(), error);
        // Stops at the first failed move, leaving the members moved so far in place.
        if (auto moved = MoveFileInto(member.string(), directory); !moved) return moved.Failure();
    }
    return TResult::Success();
}

// The backup's photos in place of the competition's; a backup without photos leaves none.
TResult RestorePhotos(const std::string& zipFile, const std::string& target) {
    TScratch photos("restorephotos");
    // UnpackArchive is given limits built from twice PhotosPerCompetition and
    // MaxRestoredPhotoBytes.
    TUnpackLimits limits{2 * competition_limits::PhotosPerCompetition,
                         competition_limits::MaxRestoredPhotoBytes};
    if (TResult unpacked = UnpackArchive(zipFile, photos.Directory(), CatchPhotoMember, limits);
        !unpacked)
        return TResult::Failure(TErrorKind::Backup,
                                "The photos were not restored: " + unpacked.Message);
    std::error_code error;
    // The station's photos go only after the unpack succeeded, so a failing unpack keeps them; a
    // backup without photos leaves the competition with none.
    fs::remove_all(CatchPhotoDirectory(target), error);
    if (fs::is_empty(photos.Directory(), error)) return TResult::Success();
    if (!MoveMembersInto(photos.Directory(), CatchPhotoDirectory(target)))
        return TResult::Failure(TErrorKind::Backup, "The photos were not restored");
    return TResult::Success();
}

std::string DecodeMountEscapes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto octal = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '7'; };
        // A backslash followed by three octal digits becomes that byte, as in
        // "/media/user/USB\040KEY" becoming "/media/user/USB KEY"; any other backslash is copied
        // as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::optional<TBackupInfo> ReadBackup(const std::string& zipFile) {
    std::error_code error;
    // The time and size are read first; a zip that cannot be read gives nothing and leaves the
    // cache as it was.
    auto written = fs::last_write_time(zipFile, error);
    auto size = error ? 0 : fs::file_size(zipFile, error);
    if (error) return std::nullopt;
    {
        std::lock_guard guard(CacheMutex());
        auto cached = Cache().find(zipFile);
        if (cached != Cache().end() && cached->second.Written == written &&
            cached->second.Size == size)
            return cached->second.Info;
    }
    // The lock is not held while unpacking, so a slow zip does not hold up other readers; two
    // threads may read the same zip and both store the same result.
    std::optional<TBackupInfo> info = ReadUncached(zipFile);
    std::lock_guard guard(CacheMutex());
    // Stored under the time read before unpacking: if the zip changed in between, the next call
    // sees a different time and reads it again.
    Cache()[zipFile] = TCachedBackup{written, size, info};
    return info;
}

std::vector<TBackupInfo> ListBackups() {
    std::vector<TBackupInfo> backups;
    const std::string directory = StationPaths()->Backup();
    std::error_code error;
    // A directory that cannot be read stops the walk, leaving what was found so far.
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error) || !SameText(it->path().extension().string(), ".zip"))
            continue;
        if (auto info = ReadBackup(directory + it->path().filename().string()))
            backups.push_back(*info);
    }
    std::sort(backups.begin(), backups.end(), [](const TBackupInfo& a, const TBackupInfo& b) {
        // Newest first; equal save times are ordered by path, so the list does not change between
        // calls.
        return a.SavedAt != b.SavedAt ? a.SavedAt > b.SavedAt : a.ZipFile < b.ZipFile;
    });
    return backups;
}

std::string BackupZipOf(const std::string& guid) {
    // A GUID that is not plain gives an empty result before any path is built from it.
    if (!PlainGuid(guid)) return "";
    std::string zip = StationPaths()->Backup() + guid + ".zip";
    std::error_code error;
    return fs::is_regular_file(zip, error) ? zip : "";
}

TValueOr<std::string> BackUpCompetition(const std::string& file) {
    std::string guid = BareStem(file);
    TScratch scratch("backup");
    std::string copy = scratch.Directory() + fs::path(file).filename().string();
    std::error_code error;
    fs::copy_file(file, copy, error);
    if (error) return TResult::Failure(TErrorKind::Backup, "Cannot copy " + file);
    // copy_file gives the copy a new write time, so it is set back to the original's.
    SetFileTime(copy, FileTime(file));
    // The engine writes each change through to the file; a copy that does not open as a
    // competition was taken in the middle of one and is not kept.
    if (!ReadCompInfo(copy))
        return TResult::Failure(TErrorKind::Backup,
                                "The copy does not open; try again in a moment");
    std::vector<std::string> members{copy};
    std::string audit = AuditFileOf(file);
    // The audit trail is optional: a failed copy of it leaves it out instead of failing the
    // backup.
    if (fs::is_regular_file(audit, error)) {
        std::string auditCopy = scratch.Directory() + fs::path(audit).filename().string();
        fs::copy_file(audit, auditCopy, error);
        if (!error) members.push_back(auditCopy);
    }
    const std::string backup = StationPaths()->Backup();
    fs::create_directories(backup, error);
    const std::string zip = backup + guid + ".zip";
    // The zip is written as ".new" and renamed, so an existing GUID.zip stays whole until the new
    // one is complete.
    const std::string fresh = zip + ".new";
    if (!ZipFiles(members, fresh) || !AddCatchPhotos(fresh, file))
        return TResult::Failure(TErrorKind::Backup, "Cannot write " + fresh);
    fs::rename(fresh, zip, error);
    if (error) {
        fs::remove(fresh, error);
        return TResult::Failure(TErrorKind::Backup, "Cannot write " + zip);
    }
    return zip;
}

TResult AddCatchPhotos(const std::string& zipFile, const std::string& compFile) {
    const TResult failed =
        TResult::Failure(TErrorKind::Backup, "Cannot add the photos to " + zipFile);
    std::vector<std::string> photos = CatchPhotoFiles(compFile);
    // Without photos the zip is not opened at all.
    if (photos.empty()) return TResult::Success();
    int code = 0;
    // The zip opens for writing; libzip writes the added members only in zip_close.
    zip_t* archive = zip_open(zipFile.c_str(), 0, &code);
    if (!archive) return failed;
    for (const auto& photo : photos) {
        // Start 0 and length -1 take the whole photo file.
        zip_source_t* source = zip_source_file(archive, photo.c_str(), 0, -1);
        std::string name = PhotoFolder + fs::path(photo).filename().string();
        zip_int64_t index =
            source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // The source is freed only when adding failed; once added, the archive owns it.
            if (source) zip_source_free(source);
            zip_discard(archive);
            return failed;
        }
        // JPEG does not shrink further.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) == 0) return TResult::Success();
    // When zip_close fails the archive is still open and must be discarded.
    zip_discard(archive);
    return failed;
}

std::vector<std::string> RemovableDrives(const std::string& mountsTable) {
    std::vector<std::string> drives;
    std::string rest = mountsTable;
    while (!rest.empty()) {
        // The second field of each line is the mount point, as in "/dev/sdb1 /media/user/KEY vfat
        // rw 0 0" giving "/media/user/KEY"; a blank line gives no mount point and no drive.
        std::string line = GetToken(rest, '\n');
        std::string fields = Trim(line);
        (void)GetToken(fields, ' '); // the device
        std::string mountPoint = DecodeMountEscapes(GetToken(fields, ' '));
        if (mountPoint.starts_with("/media/") || mountPoint.starts_with("/run/media/"))
            drives.push_back(mountPoint);
    }
    return drives;
}

std::vector<std::string> MountedRemovableDrives() {
    std::string table;
    // Without a readable /proc/mounts there are no drives, and the backup is only downloaded.
    if (!ReadFileText("/proc/mounts", table)) return {};
    return RemovableDrives(table);
}

std::vector<std::string> CopyToDrives(const std::string& zipFile,
                                      const std::vector<std::string>& drives) {
    std::vector<std::string> copies;
    for (const auto& drive : drives) {
        std::error_code error;
        fs::path folder = fs::path(drive) / DriveFolder;
        fs::create_directories(folder, error);
        fs::path target = folder / fs::path(zipFile).filename();
        // An earlier copy of the same backup on the drive is replaced; a drive whose copy fails is
        // left out of the result.
        fs::copy_file(zipFile, target, fs::copy_options::overwrite_existing, error);
        if (!error) copies.push_back(target.string());
    }
    return copies;
}

TValueOr<std::string> RestoreBackup(const std::string& zipFile, bool overwriteNewer) {
    std::optional<TZipDatabase> database = DatabaseMember(zipFile);
    if (!database)
        return TResult::Failure(TErrorKind::Backup,
                                "This file is not a backup of a competition (a zip holding "
                                "one competition database)");
    std::string guid = fs::path(database->Member).stem().string();
    // The GUID names the target path, so only a plain one is accepted.
    if (!PlainGuid(guid))
        return TResult::Failure(TErrorKind::Backup, "The backup's database has a name the station "
                                                    "does not use: " +
                                                        database->Member);
    const std::string target = StationPaths()->Competitions() + guid + ".FDB";
    std::error_code error;
    // With a backup saved at 10:00:00, a station copy written at 10:00:02 is not newer (2 is not
    // above the slack of 2), while one written at 10:00:03 is kept and reported as BackupNewer.
    if (fs::exists(target, error) && !overwriteNewer &&
        FileTime(target) > database->SavedAt + ZipTimeSlack)
        return TResult::Failure(TErrorKind::BackupNewer,
                                "The station's copy of this competition was saved "
                                "after this backup");
    TScratch scratch("restore");
    if (TResult unpacked = UnpackArchive(zipFile, scratch.Directory(), NotAPhoto); !unpacked)
        return TResult::Failure(TErrorKind::Backup, unpacked.Message);
    // The database must open from the scratch directory before anything on the station is touched.
    if (!ReadCompInfo(scratch.Directory() + database->Member))
        return TResult::Failure(TErrorKind::Backup, "The backup's database does not open");
    // Keep only the database and its audit trail, under the names the station uses.
    TScratch keep("restorekeep");
    // The audit path is taken from the unpacked database's name, which places it where the zip
    // unpacked it.
    std::string audit = AuditFileOf(scratch.Directory() + database->Member);
    fs::rename(scratch.Directory() + database->Member, keep.Directory() + guid + ".FDB", error);
    if (error) return TResult::Failure(TErrorKind::Backup, "Cannot unpack the backup");
    if (fs::is_regular_file(audit, error))
        fs::rename(audit, AuditFileOf(keep.Directory() + guid + ".FDB"), error);
    // The restored file gets the backup's save time before it is moved, so restoring the same
    // backup again does not find the station copy newer.
    SetFileTime(keep.Directory() + guid + ".FDB", database->SavedAt);
    ReleaseCurrentDatabase(target);
    if (!MoveMembersInto(keep.Directory(), StationPaths()->Competitions()))
        return TResult::Failure(TErrorKind::Backup, "Cannot put the competition back");
    // The photos follow the database: if they fail, the database is already back and the failure
    // is still returned.
    if (TResult photos = RestorePhotos(zipFile, target); !photos) return photos;
    return target;
}

std::string FinalCopyDirectory() {
    return StationPaths()->Tmp() + "final/";
}

bool IsFinalCopy(const std::string& file) {
    if (file.empty()) return false;
    // FinalCopyDirectory ends in '/', so its parent_path is the directory itself:
    // "tmp/final/X.FDB" has the parent "tmp/final", which matches.
    return fs::path(file).parent_path() == fs::path(FinalCopyDirectory()).parent_path();
}

TValueOr<std::string> UnpackFinalCopy(const std::string& zipFile) {
    std::optional<TZipDatabase> database = DatabaseMember(zipFile);
    if (!database)
        return TResult::Failure(TErrorKind::Backup, "This is not a backup of a competition");
    TScratch scratch("finalcopy");
    if (TResult unpacked = UnpackArchive(zipFile, scratch.Directory(), NotAPhoto); !unpacked)
        return TResult::Failure(TErrorKind::Backup, unpacked.Message);
    // The member keeps its name from the zip here; it is not renamed as in a restore.
    const std::string copy = FinalCopyDirectory() + database->Member;
    ReleaseCurrentDatabase(copy);
    // Files of the same name in the final directory are replaced; other files there stay.
    if (!MoveMembersInto(scratch.Directory(), FinalCopyDirectory()))
        return TResult::Failure(TErrorKind::Backup, "Cannot unpack the backup");
    return copy;
}

} // namespace ws
