/*
 * Builds the backups page and answers its actions: backing a competition up now, downloading a
 * backup zip, opening one read-only, and restoring one from the backup directory or from an
 * upload. Every name that arrives from a request passes through ZipNamed before any file is
 * touched; ZipNamed accepts only "GUID.zip" of an existing file in a given directory. Each restore
 * goes through Restore. When the station's copy is newer, Restore answers with AskToOverwrite,
 * whose button repeats the request with the pending flag and "overwrite". An upload is first moved
 * into the pending directory under the GUID of the database inside it, so that this second request
 * can find it again. Each action answers with the whole backups page and a notice on top.
 */
#include "competition/backup_pages.h"

#include "competition/backups.h"
#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "competition/current_competition.h"
#include "competition/limits.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "support/file_utils.h"
#include "support/station_paths.h"
#include "support/url_coding.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace ws {
namespace {

std::string TimeText(std::time_t time) {
    // A zero time means the zip member carried no time; it shows as an empty cell rather than as
    // the epoch.
    if (time == 0) return "";
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[32];
    // The format needs 16 characters, well inside the buffer; strftime returns 0 when the text
    // does not fit, so the result would then be empty.
    std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
    return std::string(buffer, length);
}

std::string PendingDirectory() {
    // Uploads waiting for a confirmation; RestoreUploadedBackupPage stores them here and
    // RestoreBackupPage looks here when pending, so both must build this same path.
    return StationPaths()->Tmp() + "pendingrestore/";
}

// "GUID.zip" in directory, or empty when the name is anything else or no such file exists.
std::string ZipNamed(const std::string& name, const std::string& directory) {
    // The query gives the name percent-encoded, so it is decoded before the check: "..%2Fx.zip"
    // becomes "../x.zip", whose GUID "../x" holds '.' and '/' and is refused, while "ab-12.zip"
    // becomes directory + "ab-12.zip".
    std::string bare = PercentDecode(name);
    if (!bare.ends_with(".zip")) return "";
    std::string guid = bare.substr(0, bare.size() - 4);
    // A plain GUID cannot name a file outside directory.
    auto plain = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    if (guid.empty() || !std::all_of(guid.begin(), guid.end(), plain)) return "";
    std::string zip = directory + guid + ".zip";
    std::error_code error;
    // The error code keeps a failing check from throwing; a missing file or a directory gives an
    // empty result.
    return fs::is_regular_file(zip, error) ? zip : "";
}

std::string ZipButton(const std::string& title, const std::string& page, const std::string& name,
                      const std::string& label) {
    return CompButton(title, page, name, label);
}

std::string BackupRow(const TBackupInfo& b) {
    const std::string name = b.Guid + ".zip";
    std::error_code error;
    // "listed" means a database with the backup's GUID is in the competitions directory now.
    const bool listed =
        fs::is_regular_file(StationPaths()->Competitions() + b.Guid + ".FDB", error);
    // Every value read from a backup's database is escaped before it goes into the page, since a
    // backup may have come from an upload.
    return "<tr><td>" + EscapeHTML(b.CompName) + "</td><td>" + EscapeHTML(b.CompDate) +
           "</td><td>" + EscapeHTML(b.Venue) + "</td><td>" + TimeText(b.SavedAt) + "</td><td>" +
           (listed ? "<tl>listed</tl>" : "<tl>completed or deleted</tl>") + "</td><td>" +
           "<a href=\"backupfile?" + UrlEncode(name) + "\" download=\"" + EscapeHTML(name) +
           "\"><tl>Download</tl></a> " +
           ZipButton("Show this competition's results read-only, marked final", "openbackup", name,
                     "Open read-only") +
           ZipButton("Put this competition back on the station", "restorebackup", name, "Restore") +
           "</td></tr>";
}

std::string BackupTable() {
    // ListBackups already sorts newest first, so the rows follow that order.
    std::vector<TBackupInfo> backups = ListBackups();
    if (backups.empty()) return "<p><tl>There are no backups yet.</tl></p>";
    std::string html = "<table id=\"backups\" class=\"prettytable\"><tr><th><tl>Competition</tl>"
                       "</th><th><tl>Date</tl></th><th><tl>Venue</tl></th><th><tl>Saved</tl></th>"
                       "<th><tl>On this station</tl></th><th></th></tr>";
    for (const auto& backup : backups)
        html += BackupRow(backup);
    return html + "</table>";
}

std::string BackUpNowTable() {
    std::string rows;
    for (const auto& file : CompetitionFiles()) {
        TValueOr<TCompRec> record = ReadCompInfo(file);
        // Only competitions whose database opens and carries the listed schema version get a row;
        // the others are skipped without a word.
        if (!record || record->Version != competition_limits::ListedSchemaVersion) continue;
        rows += "<tr><td>" + EscapeHTML(record->CompName) + "</td><td>" +
                EscapeHTML(record->CompDate) + "</td><td>" +
                CompButton("Zip this competition into the backups, download it and copy it to a "
                           "removable drive",
                           "backupnow", file, "Back up now") +
                "</td></tr>";
    }
    if (rows.empty()) return "<p><tl>No competition is on the station.</tl></p>";
    return "<table id=\"backupnow\">" + rows + "</table>";
}

std::string RestoreForm() {
    return "<form id=\"restorebackup\" action=\"restorebackupfile\" method=\"post\" "
           "enctype=\"multipart/form-data\"><tl>Restore a backup file</tl> (GUID.zip): <input "
           "type=\"file\" name=\"backupzip\" id=\"backupzip\" accept=\".zip\" required><input "
           "type=\"submit\" value=\"<tl>Restore</tl>\"></form>";
}

std::string Notice(const std::string& text) {
    return "<p id=\"backupnotice\">" + text + "</p>";
}

// The question shown when RestoreBackup keeps a newer station copy: the station's competition
// name, the backup's save time, and a button leading to "restorebackup?<name>|pending|overwrite"
// or "restorebackup?<name>||overwrite", so the second request replaces the copy.
std::string AskToOverwrite(const std::string& zip, const std::string& name, bool pending) {
    std::string restored = StationPaths()->Competitions() + BareStem(zip) + ".FDB";
    std::optional<TBackupInfo> backup = ReadBackup(zip);
    return Notice("<tl>The station's copy of</tl> " + EscapeHTML(GetCompInfo(restored).CompName) +
                  " <tl>was saved after this backup</tl> (" +
                  (backup ? TimeText(backup->SavedAt) : "") +
                  "). <tl>Restoring replaces it with the older backup.</tl> " +
                  "<button type=\"button\" id=\"overwrite\" onclick=\"window.location.href="
                  "'restorebackup?" +
                  UrlEncode(name) + (pending ? "|pending" : "|") +
                  "|overwrite'\"><tl>Restore the older backup anyway</tl></button>");
}

std::string Restore(const std::string& zip, const std::string& name, bool pending, bool overwrite) {
    // Taken before the restore replaces the file; if the selected competition is the one restored,
    // it is selected again from the restored path.
    const bool wasCurrent =
        CurrentCompetition()->CompFile == StationPaths()->Competitions() + BareStem(zip) + ".FDB";
    TValueOr<std::string> restored = RestoreBackup(zip, overwrite);
    // A newer station copy is the one failure that asks instead of reporting; every other failure
    // becomes a plain notice.
    if (!restored && restored.Failure().Kind == TErrorKind::BackupNewer)
        return BackupsPage(AskToOverwrite(zip, name, pending));
    if (!restored) return BackupsPage(Notice(MessageHtml(restored.Failure())));
    if (wasCurrent) SelectCompetition(*restored);
    std::error_code error;
    // A pending upload is removed only after a successful restore; after a failure or the
    // overwrite question it stays, so the confirmation link still finds it.
    if (pending) fs::remove(zip, error);
    return BackupsPage(Notice("<tl>Restored</tl> " + EscapeHTML(GetCompInfo(*restored).CompName) +
                              ": <tl>it is on the Competitions page again.</tl>"));
}

} // namespace

std::string BackupsPage(const std::string& notice) {
    return SectionBox("Backups", notice + "<h3><tl>Back up now</tl></h3>" + BackUpNowTable() +
                                     "<h3><tl>Backups on this station</tl></h3>" + BackupTable() +
                                     RestoreForm());
}

std::string BackUpNowPage(const std::string& file) {
    TValueOr<std::string> zip = BackUpCompetition(file);
    if (!zip) return BackupsPage(Notice(MessageHtml(zip.Failure())));
    const std::string name = fs::path(*zip).filename().string();
    // The zip is copied to each mounted removable drive; only the copies that succeeded are
    // listed, and none listed means the download is the only copy off the station.
    std::vector<std::string> copies = CopyToDrives(*zip, MountedRemovableDrives());
    std::string drives;
    for (const auto& copy : copies)
        drives += (drives.empty() ? "" : ", ") + EscapeHTML(copy);
    std::string text =
        "<tl>Backed up</tl> " + EscapeHTML(GetCompInfo(file).CompName) + " <tl>as</tl> " + name +
        ". <a id=\"backupdownload\" href=\"backupfile?" + UrlEncode(name) + "\" download=\"" +
        name + "\"><tl>Download</tl> " + name + "</a>. " +
        (copies.empty() ? "<tl>No removable drive is mounted: keep the download safe.</tl>"
                        : "<tl>Copied to</tl> " + drives + ".");
    // The download starts by itself; the link stays for another copy.
    return BackupsPage(Notice(text)) +
           "<script>document.getElementById('backupdownload').click();</script>";
}

std::string BackupFileAnswer(const std::string& name, TPageResponse& response) {
    std::string zip = ZipNamed(name, StationPaths()->Backup());
    std::string bytes;
    // An empty answer stands for "not found", also when the zip exists but cannot be read.
    if (zip.empty() || !ReadFileText(zip, bytes)) return "";
    const std::string bare = fs::path(zip).filename().string();
    response.ContentType = "application/zip";
    response.ExactBody = true;
    // The file name in the header is the name ZipNamed accepted (letters, digits and '-' before
    // ".zip"), so it cannot hold a quote.
    response.Headers.push_back("Content-Disposition: attachment; filename=\"" + bare + "\"");
    return bytes;
}

std::string OpenBackupPage(const std::string& name) {
    std::string zip = ZipNamed(name, StationPaths()->Backup());
    if (zip.empty()) return BackupsPage(Notice("<tl>There is no such backup.</tl>"));
    // A failure to open comes back as a notice on the backups page; on success the competition's
    // info page follows a note that it is read-only.
    if (TResult opened = OpenCompletedCompetition(zip); !opened)
        return BackupsPage(Notice(MessageHtml(opened)));
    return SectionBox("Completed competition",
                      "<p id=\"openedfinal\">" +
                          EscapeHTML(CurrentCompetition()->CompInfo.CompName) +
                          " <tl>is shown read-only on every screen until another competition is "
                          "selected.</tl> <a href=\"results\"><tl>Results</tl></a></p>") +
           CompetitionInfoPage();
}

std::string RestoreBackupPage(const std::string& name, bool pending, bool overwrite) {
    // pending chooses the pending directory over the backup directory; the decoded name is passed
    // on so the overwrite link can encode it again.
    std::string zip = ZipNamed(name, pending ? PendingDirectory() : StationPaths()->Backup());
    if (zip.empty()) return BackupsPage(Notice("<tl>There is no such backup.</tl>"));
    return Restore(zip, PercentDecode(name), pending, overwrite);
}

std::string RestoreUploadedBackupPage(const std::string& uploadedFile) {
    std::error_code error;
    // uploadedFile is the path where the upload was stored; an empty path or a missing file means
    // nothing came.
    if (uploadedFile.empty() || !fs::is_regular_file(uploadedFile, error))
        return BackupsPage(Notice("<tl>No backup file was uploaded</tl>"));
    std::optional<TBackupInfo> backup = ReadBackup(uploadedFile);
    if (!backup) {
        // A file that holds no competition database is deleted at once, so nothing is left behind
        // in the upload place.
        fs::remove(uploadedFile, error);
        return BackupsPage(Notice("<tl>This file is not a backup of a competition (a zip "
                                  "holding one competition database).</tl>"));
    }
    // Kept under its own name while the station asks whether to replace a newer copy.
    fs::create_directories(PendingDirectory(), error);
    const std::string name = backup->Guid + ".zip";
    // Named after the GUID of the database inside, so a later upload of the same competition
    // replaces the waiting one. When the rename fails, the file is copied and the upload deleted
    // instead.
    fs::rename(uploadedFile, PendingDirectory() + name, error);
    if (error) {
        fs::copy_file(uploadedFile, PendingDirectory() + name, fs::copy_options::overwrite_existing,
                      error);
        fs::remove(uploadedFile, error);
    }
    // pending is true and overwrite false, so a newer station copy leads to the question, whose
    // link points back into the pending directory.
    return Restore(PendingDirectory() + name, name, true, false);
}

} // namespace ws
