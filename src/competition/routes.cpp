/*
 * Builds the competition's web routes in two lists: pages that the station and network readers
 * view, and data answers fetched by page scripts or downloads. Each handler is wrapped so that an
 * exception becomes a readable page. Routes that act on a competition first turn the named file
 * into an existing competition file through WithFile or WithNamedFile, and answer with an error
 * box when it is not one. Each saving post runs inside an audit scope that records the changes
 * after the save, and on success it rewrites the browser's address to the page's GET route, so a
 * reload cannot post the form again. Local marks routes for the station only, and Any marks routes
 * open to every reader.
 */
#include "competition/routes.h"

#include "competition/archive_import.h"
#include "competition/audit_changes.h"
#include "competition/backup_pages.h"
#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "competition/comp_rec.h"
#include "competition/csv_import.h"
#include "competition/current_competition.h"
#include "competition/info_pages.h"
#include "competition/info_texts.h"
#include "competition/new_comp.h"
#include "competition/station_hooks.h"
#include "competition/team_cards.h"
#include "competition/teams.h"
#include "html/guarded_page.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "support/event_log.h"
#include "support/settings.h"
#include "support/url_coding.h"

#include <algorithm>
#include <exception>

namespace ws {
namespace {

using THandler = std::function<std::string(const TPageRequest&)>;

// No exception leaves a request: it becomes a readable page.
TPageHandler Guarded(const std::string& name, THandler handler) {
    // The response argument is never touched, so these handlers supply only the body text.
    return GuardedPage(name,
                       [handler = std::move(handler)](const TPageRequest& request, TPageResponse&) {
                           return handler(request);
                       });
}

// The requested name is decoded so that it reads as typed, then escaped so that any markup in it
// shows as text.
std::string NotACompetition(const std::string& requested) {
    return SectionBox("Error", "<tl>This is not a competition file of this station</tl>: " +
                                   EscapeHTML(PercentDecode(requested)));
}

// Runs page with the existing competition file named by the first query item.
THandler WithFile(std::function<std::string(const TPageRequest&, const std::string&)> page) {
    // The page receives the resolved file from ExistingCompetitionFile, not the raw query item.
    return [page](const TPageRequest& request) {
        std::string file;
        if (!ExistingCompetitionFile(request.FirstParam(), file))
            return NotACompetition(request.FirstParam());
        return page(request, file);
    };
}

// As WithFile for a file named by a posted field or named query item.
THandler WithNamedFile(const std::string& field,
                       std::function<std::string(const TPageRequest&, const std::string&)> page) {
    return [field, page](const TPageRequest& request) {
        // A posted field wins over a query item of the same name, so a form that posts compfile is
        // checked against what it posted.
        std::string requested =
            request.HasPosted(field) ? request.Posted(field) : request.Param(field);
        std::string file;
        if (!ExistingCompetitionFile(requested, file)) return NotACompetition(requested);
        return page(request, file);
    };
}

// After a saving post the address becomes the page's own GET address, so reloading the page
// shows it again instead of posting the form a second time (a second import or competition).
std::string ShownAs(const std::string& page, const std::string& target, const std::string& file) {
    // The file is URL-encoded before it goes into the script's string. With target "changecomp",
    // the address becomes "changecomp?" followed by the encoded file and "|".
    return page + "<script>history.replaceState(null, '', '" + target + "?" + UrlEncode(file) +
           "|');</script>";
}

// An empty first query item skips the check and passes an empty file to SelectCompetition. When
// the station provides no weigh station page, the competition information is shown instead.
std::string SelectPage(const TPageRequest& request) {
    std::string file;
    if (!request.FirstParam().empty() && !ExistingCompetitionFile(request.FirstParam(), file))
        return NotACompetition(request.FirstParam());
    SelectCompetition(file);
    auto hooks = StationHooks();
    return hooks->WeighStationPage ? hooks->WeighStationPage() : CompetitionInfoPage();
}

// The trail is recorded before the result is checked, so changes made by a save that later failed
// are still written.
std::string UpdateCompetitionPage(const TPageRequest& request, const std::string& file) {
    TAuditScope audit(file, request.RemoteIP, TAuditScopeKind::Competition);
    TResult saved = UpdateCompetition(file, request);
    audit.Record();
    if (!saved) return MessageHtml(saved);
    return ShownAs(CompetitionForm(file, request.SessionId), "changecomp", file);
}

std::string UpdateTeamsPage(const TPageRequest& request, const std::string& file) {
    // Rows saved before a failing one stay saved, so the trail is written either way.
    TAuditScope audit(file, request.RemoteIP, TAuditScopeKind::Teams);
    TResult saved = UpdateTeams(file, request.Posted("guid"), PostedTeamRows(request.PostFields));
    audit.Record();
    if (!saved) return SectionBox("Error", MessageHtml(saved) + " in updating teams");
    return ShownAs(SectionBox("Teams", TeamEditPage(file)), "compteams", file);
}

// The list scrolls only when AUTOSCROLL is on and the reader is not local.
std::string TeamsPage(const TPageRequest& request) {
    auto settings = Settings();
    return SectionBox("Team Information", Marquee(settings->AUTOSCROLL && !request.IsLocal,
                                                  settings->SCROLLDELAY, TeamListPage(request)));
}

// On failure the error is shown above a new form built without the posted values. On success the
// new competition goes straight to its species, and the address becomes compspecies, so a reload
// does not create a second competition.
std::string CreatePage(const TPageRequest& request) {
    TValueOr<std::string> file = CreateCompetitionFromForm(request);
    if (!file) return SectionBox("Error", MessageHtml(file.Failure())) + NewCompetitionForm();
    return ShownAs(SpeciesEditPage(*file), "compspecies", *file);
}

// A failed save shows the error above the rules page read again from the file.
std::string UpdateRulesPage(const TPageRequest& request, const std::string& file) {
    TAuditScope audit(file, request.RemoteIP, TAuditScopeKind::Competition);
    TResult saved = UpdateRules(file, request);
    audit.Record();
    if (!saved) return SectionBox("Error", MessageHtml(saved)) + RulesEditPage(file);
    return ShownAs(CompetitionForm(file, request.SessionId), "changecomp", file);
}

std::string UpdateSpeciesPage(const TPageRequest& request, const std::string& file) {
    TAuditScope audit(file, request.RemoteIP, TAuditScopeKind::Competition);
    TResult saved = UpdateSpecies(file, PostedSpeciesRows(request.PostFields));
    audit.Record();
    if (!saved) return SectionBox("Error", MessageHtml(saved)) + SpeciesEditPage(file);
    return ShownAs(SpeciesEditPage(file), "compspecies", file);
}

// The uploaded file of a form field, or empty when none (or one outside the upload directory).
std::string Uploaded(const TPageRequest& request, const std::string& field) {
    std::string path;
    return UploadedFileOf(request.UploadedFile, request.Posted(field), path) ? path : "";
}

// The trail of the competition named by the first query item, else of the current one.
std::string AuditTrailPage(const TPageRequest& request) {
    // With no query item, the current competition is used. A query item that is not a competition
    // file is an error even when a competition is selected.
    std::string file = CurrentCompetition()->CompFile;
    if (!request.FirstParam().empty() && !ExistingCompetitionFile(request.FirstParam(), file))
        return NotACompetition(request.FirstParam());
    if (file.empty())
        return SectionBox("Audit Trail", "<p><tl>No competition is selected.</tl> <a "
                                         "href=\"selectcomp\"><tl>Competitions</tl></a></p>");
    return SectionBox("Audit Trail", "<p>" + EscapeHTML(GetCompInfo(file).CompName) + "</p>" +
                                         AuditTable(ReadAudit(file)));
}

std::vector<TRoute> PageRoutes() {
    using A = TAccess;
    // needsParam is false unless a route passes true, as deletecomp, compteams, comprules,
    // compspecies, importteams and backupnow do.
    auto page = [](const std::string& name, A access, THandler handler, bool needsParam = false) {
        return TRoute{name, access, Guarded(name, std::move(handler)), needsParam};
    };
    return {
        page("selectcomp", A::Local, [](auto& r) { return CompetitionListPage(r.SessionId); }),
        page("changecomp", A::Local,
             WithFile([](auto& r, auto& f) { return CompetitionForm(f, r.SessionId); })),
        page("updatecomp", A::Local, WithFile(UpdateCompetitionPage)),
        page("setasdefault", A::Local, SelectPage),
        page("compinfo", A::Any,
             [](auto&) {
                 // The results menu is built with an empty link prefix. Without that hook, only
                 // the information is shown.
                 auto hooks = StationHooks();
                 return (hooks->ResultsMenu ? hooks->ResultsMenu("") : "") + CompetitionInfoPage();
             }),
        page("finalizecomp", A::Local,
             WithFile([](auto&, auto& f) { return FinaliseConfirmPage(f); })),
        page("upload", A::Local,
             [](auto& r) {
                 // An unknown or missing file is not an error here: the file is cleared so that
                 // the upload page opens with no competition, even if the failed check had written
                 // to it.
                 std::string file;
                 if (!ExistingCompetitionFile(r.FirstParam(), file)) file.clear();
                 return UploadPage(file, r.SessionId);
             }),
        page("confirmdeletecomp", A::Local,
             WithFile([](auto&, auto& f) { return ConfirmDeletePage(f); })),
        page("deletecomp", A::Local,
             WithFile([](auto& r, auto& f) { return DeleteCompetitionPage(f, r.SessionId); }),
             true),
        page("sendresults", A::Local,
             WithFile([](auto& r, auto& f) { return SendResultsPage(f, r.SessionId); })),
        page("teams", A::Any, TeamsPage),
        page("compteams", A::Local,
             WithFile([](auto&, auto& f) { return SectionBox("Teams", TeamEditPage(f)); }), true),
        page("updateteams", A::Local, WithNamedFile("compfile", UpdateTeamsPage)),
        page("sponsors", A::Any, [](auto& r) { return SponsorsPage(r.IsLocal); }),
        page("rules", A::Any, [](auto& r) { return RulesPage(r.IsLocal); }),
        page("organisors", A::Any, [](auto& r) { return OrganisersPage(r.IsLocal); }),
        page("announcements", A::Any, [](auto& r) { return AnnouncementsPage(r.IsLocal); }),
        page("weather", A::Any, [](auto&) { return WeatherPage(); }),
        page("pictures", A::Any, [](auto& r) { return PicturesPage(r.IsLocal); }),
        page("listvideos", A::Any, [](auto& r) { return VideoListPage(r.IsLocal); }),
        page("showvideo", A::Any, [](auto& r) { return VideoPage(r.Param("src")); }),
        page("help", A::Any, [](auto& r) { return HelpPageSection(r.Language); }),
        page("newcomp", A::Local, [](auto&) { return NewCompetitionForm(); }),
        page("createcomp", A::Local, CreatePage),
        page("comprules", A::Local, WithFile([](auto&, auto& f) { return RulesEditPage(f); }),
             true),
        page("updaterules", A::Local, WithNamedFile("compfile", UpdateRulesPage)),
        page("compspecies", A::Local, WithFile([](auto&, auto& f) { return SpeciesEditPage(f); }),
             true),
        page("updatespecies", A::Local, WithNamedFile("compfile", UpdateSpeciesPage)),
        page("importteams", A::Local, WithFile([](auto&, auto& f) { return ImportTeamsForm(f); }),
             true),
        page("importteamscsv", A::Local,
             WithNamedFile("compfile",
                           [](auto& r, auto& f) {
                               // The page is shown under the compteams address whether or not the
                               // import succeeded. With no uploaded file, ImportTeamsPage receives
                               // an empty path.
                               TAuditScope audit(f, r.RemoteIP, TAuditScopeKind::Teams);
                               std::string page = ImportTeamsPage(f, Uploaded(r, "csvfile"));
                               audit.Record();
                               return ShownAs(page, "compteams", f);
                           })),
        page("audittrail", A::Local, AuditTrailPage),
        page("importarchive", A::Local, [](auto&) { return ImportArchiveForm(); }),
        page("backups", A::Local, [](auto&) { return BackupsPage(); }),
        page("backupnow", A::Local, WithFile([](auto&, auto& f) { return BackUpNowPage(f); }),
             true),
        page("openbackup", A::Local, [](auto& r) { return OpenBackupPage(r.FirstParam()); }),
        page("restorebackup", A::Local,
             [](auto& r) {
                 // has looks for a query item exactly equal to the word, anywhere among the items,
                 // including the first. Both flags are false when neither word is present.
                 auto has = [&](const char* word) {
                     return std::find(r.Params.begin(), r.Params.end(), word) != r.Params.end();
                 };
                 return RestoreBackupPage(r.FirstParam(), has("pending"), has("overwrite"));
             }),
        page("restorebackupfile", A::Local,
             [](auto& r) { return RestoreUploadedBackupPage(Uploaded(r, "backupzip")); }),
        page("importarchivefile", A::Local,
             [](auto& r) {
                 // ImportArchivePage fills file only when it produced a competition. Only then is
                 // the address moved to changecomp for that file.
                 std::string file;
                 std::string page = ImportArchivePage(Uploaded(r, "archive"), file);
                 return file.empty() ? page : ShownAs(page, "changecomp", file);
             }),
    };
}

// The current competition's team cards as a PDF file.
std::string TeamCardsAnswer(const TPageRequest&, TPageResponse& response) {
    // Both the name and the file are read from one snapshot of the current record, so they belong
    // to the same competition.
    auto current = CurrentCompetition();
    if (current->CompFile.empty()) return "No competition is selected.";
    TValueOr<std::string> pdf =
        TeamCardsPdf(current->CompInfo.CompName, ReadTeamCards(current->CompFile));
    // An error is returned as escaped text, and the PDF headers are never set.
    if (!pdf) return EscapeHTML(pdf.Message());
    // ExactBody together with the inline disposition delivers the bytes as a PDF the browser opens
    // in place. no-store keeps old cards out of caches after teams change.
    response.ContentType = "application/pdf";
    response.ExactBody = true;
    response.Headers.push_back("Content-Disposition: inline; filename=\"teamcards.pdf\"");
    response.Headers.push_back("Cache-Control: no-store");
    return std::move(*pdf);
}

// Each data route is built with needsParam false.
std::vector<TRoute> DataRoutes() {
    using A = TAccess;
    auto data = [](const std::string& name, A access, THandler handler) {
        return TRoute{name, access, Guarded(name, std::move(handler)), false};
    };
    return {
        data("deleteteam", A::Local,
             [](auto& r) {
                 // The answer is empty whether or not the file was valid, so the calling script
                 // sees no difference. The delete and its audit run only for an existing
                 // competition file.
                 std::string file;
                 if (ExistingCompetitionFile(r.Param("compfile"), file)) {
                     TAuditScope audit(file, r.RemoteIP, TAuditScopeKind::Teams);
                     DeleteTeam(r.Param("teamid"), file);
                     audit.Record();
                 }
                 return std::string();
             }),
        data("deletespecies", A::Local,
             [](auto& r) {
                 // The answer is the same empty body as for deleteteam. DeleteSpecies itself
                 // leaves a species alone when weigh-ins use it or when its id is not numeric.
                 std::string file;
                 if (ExistingCompetitionFile(r.Param("compfile"), file)) {
                     TAuditScope audit(file, r.RemoteIP, TAuditScopeKind::Competition);
                     DeleteSpecies(r.Param("speciesid"), file);
                     audit.Record();
                 }
                 return std::string();
             }),
        TRoute{"backupfile", A::Local,
               GuardedPage("backupfile",
                           [](const TPageRequest& r, TPageResponse& out) {
                               // Receives the response as well, so BackupFileAnswer can set its
                               // own content type and headers.
                               return BackupFileAnswer(r.FirstParam(), out);
                           }),
               false},
        data("getapicture", A::Any, [](auto&) { return PictureAnswer(); }),
        TRoute{"teamcards", A::Local, TeamCardsAnswer},
        data("gethelp", A::Any,
             [](auto& r) {
                 // An empty first item gives the fixed "No Help on this" text. A local request
                 // from a station page is passed as true, and every other request as false.
                 return r.FirstParam().empty()
                            ? std::string("<tl>No Help on this</tl>")
                            : HelpText(r.FirstParam(), r.IsLocal && r.FromStationPage);
             }),
        data("getsponsordefault", A::Any, [](auto&) { return PhotoBanner(); }),
        data("getrulesdefault", A::Any, [](auto&) { return DefaultRules(); }),
        data("checkformula", A::Local, CheckFormulaAnswer),
    };
}

} // namespace

// Each call builds new lists and new handler objects. None are kept between calls.
std::vector<TRoute> CompetitionPageRoutes() {
    return PageRoutes();
}

std::vector<TRoute> CompetitionDataRoutes() {
    return DataRoutes();
}

} // namespace ws
