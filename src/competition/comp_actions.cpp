/*
 * Carries out whole-competition operations: building the CRLF results document for the online
 * service and zipping it into a ".upl" beside the database, deleting and finalising a competition
 * by moving its database, audit trail and photos into a GUID-named zip in the backup directory,
 * and publishing the current competition. DeleteCompetition and FinaliseCompetition hold
 * ResultsArchiveLock for their whole run, and QueueCompetitionAction expects its caller to hold
 * it. Selection changes go through PublishCurrentCompetition and then the SelectionChanged hook.
 * Each hook callback is checked before use, so an empty one is skipped.
 */
#include "competition/comp_actions.h"

#include "competition/audit_log.h"
#include "competition/backups.h"
#include "competition/catch_photos.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_info_html.h"
#include "competition/current_competition.h"
#include "competition/refresh_after_change.h"
#include "competition/station_hooks.h"
#include "db/competition_schema.h"
#include "support/event_log.h"
#include "support/file_utils.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/translate.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace ws {
namespace {

// When the record's GUID is empty, the file's stem names the backup zip instead.
std::string GuidOf(const TCompRec& record, const std::string& file) {
    return record.CompGUID.empty() ? BareStem(file) : record.CompGUID;
}

// Moves the database into the backup directory and zips it there as GUID + ".zip", with the
// competition's audit trail when it has one (the trail then leaves the competitions directory).
TResult ArchiveIntoBackup(const std::string& file, const std::string& guid) {
    // Called before the database is moved or copied below.
    ReleaseCurrentDatabase(file);
    std::string audit = AuditFileOf(file);
    std::error_code error;
    // Checked before the move; the trail joins the zip, and is later removed, only when it exists
    // now.
    bool withAudit = fs::is_regular_file(audit, error);
    const std::string backup = StationPaths()->Backup();
    TValueOr<std::string> moved = MoveFileInto(file, backup);
    if (!moved) return moved.Failure();
    std::vector<std::string> members{*moved};
    if (withAudit) members.push_back(audit);
    // Example: guid "abc" gives "<backup>abc.zip". ZipFiles truncates, so an earlier zip of that
    // name is replaced.
    const std::string zip = backup + guid + ".zip";
    if (TResult zipped = ZipFiles(members, zip); !zipped) return zipped;
    // Any failure up to here returns before the removals below, so the moved database and the
    // audit trail stay on disk.
    if (TResult photos = AddCatchPhotos(zip, file); !photos) return photos;
    if (withAudit) fs::remove(audit, error);
    // Failing to remove the moved database is reported as a failure even though the zip is
    // complete.
    if (!fs::remove(*moved, error))
        return TResult::Failure(TErrorKind::File, "Cannot remove " + *moved);
    return TResult::Success();
}

void NoteSelection(const std::string& file) {
    auto hooks = StationHooks();
    if (hooks->SelectionChanged) hooks->SelectionChanged(file);
}

void ClearCurrentIf(const std::string& file) {
    if (CurrentCompetition()->CompFile != file) return;
    PublishCurrentCompetition(TCurrentCompetition{"", CompDefaults()});
    NoteSelection("");
}

} // namespace

TCompRec CompInfoWithReports(const std::string& file) {
    TCompRec record = GetCompInfo(file);
    auto hooks = StationHooks();
    if (hooks->FillReportFragments) hooks->FillReportFragments(file, record);
    return record;
}

std::string ResultsDocument(const std::string& action, const TCompRec& r) {
    auto hooks = StationHooks();
    // The menu is built for the "<GUID>/" prefix. Without the hook the section is empty, but its
    // marker is still written.
    std::string menu = hooks->ResultsMenu ? hooks->ResultsMenu(r.CompGUID + "/") : "";
    const std::string crlf = "\r\n";
    // Example: action "UPDATE" with GUID "abc" starts "ACTION=UPDATE\r\nGUID=abc\r\n". Key lines
    // come first, then each marker line followed by its section, one per results page row.
    std::string doc = "ACTION=" + action + crlf + "GUID=" + r.CompGUID + crlf +
                      "NAME=" + r.CompName + crlf + "COUNTRY=" + r.Country + crlf +
                      "PROVINCE=" + r.Province + crlf + "VENUE=" + r.Venue + crlf +
                      "TOURLINK=" + r.TourLink + crlf;
    doc += "<!--compinfo-->" + crlf + CompetitionInfoSection(r) + crlf;
    doc += "<!--resultsmenu-->" + crlf + menu + crlf;
    for (const TResultsPageRow& page : ResultsPageRows())
        doc += page.Marker + crlf + r.Fragment(page.Page) + crlf;
    return doc + "<!--END-->" + crlf;
}

TResult WriteResultsDocument(const std::string& file, const std::string& action,
                             const TCompRec& record) {
    std::string html = WithExtension(file, ".html");
    // An in-use ".html" fails here instead of being written over.
    if (FileIsLocked(html)) return TResult::Failure(TErrorKind::File, html + " is in use");
    return WriteFileText(html, ResultsDocument(action, record));
}

std::mutex& ResultsArchiveLock() {
    // A function-local static gives one mutex shared by every caller, and C++ initialises it once
    // even under concurrent first calls.
    static std::mutex lock;
    return lock;
}

TResult QueueCompetitionAction(const std::string& file, const std::string& action,
                               const TCompRec& record) {
    if (TResult written = WriteResultsDocument(file, action, record); !written) return written;
    std::string html = WithExtension(file, ".html");
    // The ".upl" holds only the ".html" and, because ZipFiles truncates, replaces any earlier
    // ".upl". This is why writers serialise on ResultsArchiveLock.
    if (TResult zipped = ZipFiles(std::vector<std::string>{html}, WithExtension(file, ".upl"));
        !zipped)
        return zipped;
    std::error_code error;
    // A failed removal is ignored because the ".upl" already holds the document.
    fs::remove(html, error);
    return TResult::Success();
}

TResult DeleteCompetition(const std::string& file) {
    std::lock_guard archive(ResultsArchiveLock());
    TCompRec record = GetCompInfo(file);
    // A failed DELETE is only logged, and archiving goes ahead.
    if (TResult queued = QueueCompetitionAction(file, "DELETE", record); !queued)
        LogEvent(TEventLevel::Warning,
                 "DeleteCompetition: cannot queue DELETE for " + file + ": " + queued.Message);
    if (TResult archived = ArchiveIntoBackup(file, GuidOf(record, file)); !archived)
        return archived;
    // The backup holds the photos now; a completed competition keeps them for its final screens.
    std::error_code error;
    // Reached only after archiving succeeded. An archiving failure returns above and leaves the
    // folder in place.
    fs::remove_all(CatchPhotoDirectory(file), error);
    ClearCurrentIf(file);
    return TResult::Success();
}

std::string FinaliseCompetition(const std::string& file, const std::string& session) {
    std::lock_guard archive(ResultsArchiveLock());
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return "";
    TCompRec record = CompInfoWithReports(file);
    std::string html = WithExtension(file, ".html");
    // Short-circuit: the zip is attempted only after the document was written. This ".upl" holds
    // the database and the FINAL document together.
    if (!WriteResultsDocument(file, "FINAL", record) ||
        !ZipFiles(std::vector<std::string>{file, html}, WithExtension(file, ".upl"))) {
        LogEvent(TEventLevel::Error,
                 "FinaliseCompetition: cannot write the final archive of " + file);
        return ""; // the database stays listed, so finalising can be tried again
    }
    auto hooks = StationHooks();
    std::string note;
    if (Settings()->Mode() == TStationMode::Slave && hooks->FinalSlaveSend)
        note = hooks->FinalSlaveSend(file, session);
    // Read before archiving, because ArchiveIntoBackup moves the file out of the competitions
    // directory.
    const bool current = CurrentCompetition()->CompFile == file;
    const std::string guid = GuidOf(record, file);
    // The completed competition stays on every screen, read from its backup, until another
    // one is selected: the prize-giving follows the finalising.
    if (ArchiveIntoBackup(file, guid) && current)
        if (TResult opened = OpenCompletedCompetition(StationPaths()->Backup() + guid + ".zip");
            !opened)
            LogEvent(TEventLevel::Error, "FinaliseCompetition: " + opened.Message);
    // Removed whether or not archiving succeeded, since the ".upl" already holds it. Reusing error
    // keeps a missing file from throwing.
    fs::remove(html, error);
    return note;
}

TResult OpenCompletedCompetition(const std::string& zipFile) {
    TValueOr<std::string> copy = UnpackFinalCopy(zipFile);
    if (!copy) return copy.Failure();
    // The unpacked copy is version-checked before it is published, then announced, refreshed and
    // its translators reloaded, in the same order SelectCompetition uses.
    CheckDatabaseVersion(*copy);
    PublishCurrentCompetition(TCurrentCompetition{*copy, GetCompInfo(*copy)});
    NoteSelection(*copy); // its GUID: a restart opens it from the backup again
    RefreshAfterChange(*copy);
    ReloadSharedTranslators();
    return TResult::Success();
}

void SelectCompetition(const std::string& file) {
    // An empty name clears the current competition the same way ClearCurrentIf does, with no
    // version check, refresh or translator reload.
    if (file.empty()) {
        PublishCurrentCompetition(TCurrentCompetition{"", CompDefaults()});
        NoteSelection("");
        return;
    }
    CheckDatabaseVersion(file);
    PublishCurrentCompetition(TCurrentCompetition{file, GetCompInfo(file)});
    NoteSelection(file);
    RefreshAfterChange(file);
    ReloadSharedTranslators();
}

} // namespace ws
