#pragma once
// Backups of competitions: GUID.zip in the backup directory holding GUID.FDB (and the audit
// trail when the competition has one, and its catch photos in "photos/"), made when a competition
// is completed or deleted and by "Back up now". They are listed by what is inside them, restored
// into the competitions directory, and a completed competition is opened from its backup to be read
// again.
#include "support/result.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace ws {

struct TBackupInfo {
    std::string ZipFile; // full path
    std::string Guid;
    std::string CompName;
    std::string CompDate;
    std::string Venue;
    std::time_t SavedAt = 0; // when the database inside the zip was last written
};

// The zip's competition, read from the database inside it; nothing when it holds no
// competition database named after the zip.
std::optional<TBackupInfo> ReadBackup(const std::string& zipFile);
// Every backup of the backup directory that holds a competition, newest first.
std::vector<TBackupInfo> ListBackups();
// The backup of the competition with this GUID ("GUID.zip" in the backup directory), if any.
std::string BackupZipOf(const std::string& guid);

// Zips a copy of the competition file (with its audit trail) into the backup directory as
// GUID.zip, replacing an older backup of it; the zip's path.
TValueOr<std::string> BackUpCompetition(const std::string& file);

// Adds the competition's catch photos to a zip as "photos/<name>"; a success when there are none.
TResult AddCatchPhotos(const std::string& zipFile, const std::string& compFile);

// Mount points of removable drives in a mounts table (the /proc/mounts format): those under
// /media/ and /run/media/, with the table's escapes ("\040" for a space) decoded.
std::vector<std::string> RemovableDrives(const std::string& mountsTable);
std::vector<std::string> MountedRemovableDrives();
// Copies the zip into the "weighstation-backups" folder of each drive; the copies made.
std::vector<std::string> CopyToDrives(const std::string& zipFile,
                                      const std::vector<std::string>& drives);

// Puts the competition of a backup zip back into the competitions directory (with its audit
// trail, and its catch photos in place of the station's); the restored file. When the station's
// copy was written after the backup it is kept and the failure's class is "Newer", unless
// overwriteNewer. Messages are plain text.
TValueOr<std::string> RestoreBackup(const std::string& zipFile, bool overwriteNewer);

// A completed competition is read from a copy unpacked in the temporary directory ("final/"),
// never from the competitions directory, so it cannot be weighed into or changed by mistake.
std::string FinalCopyDirectory();
bool IsFinalCopy(const std::string& file);
// Unpacks the backup's database as the final copy; its path. Plain-text messages.
TValueOr<std::string> UnpackFinalCopy(const std::string& zipFile);

} // namespace ws
