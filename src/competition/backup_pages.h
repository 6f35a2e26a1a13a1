#pragma once
// The backups page: back up a competition now (a download and a copy on a removable drive),
// the backups listed by competition and time, opening a completed one read-only, restoring.
#include "support/page_request.h"

#include <string>

namespace ws {

std::string BackupsPage(const std::string& notice = "");
std::string BackUpNowPage(const std::string& file);
// The bytes of a backup zip named "GUID.zip"; empty (not found) for any other name.
std::string BackupFileAnswer(const std::string& name, TPageResponse& response);
std::string OpenBackupPage(const std::string& name);
// Restores "GUID.zip" of the backup directory, or of the uploads waiting for a confirmation
// when pending; overwrite replaces a newer copy on the station.
std::string RestoreBackupPage(const std::string& name, bool pending, bool overwrite);
// An uploaded backup zip: restored, or kept waiting while the station's copy is newer.
std::string RestoreUploadedBackupPage(const std::string& uploadedFile);

} // namespace ws
