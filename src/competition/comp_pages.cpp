/*
 * Builds the competition administration pages as HTML strings and saves the competition form. The
 * list reads every competition file, keeps those at the listed schema version and sorts them by
 * date; each row has buttons that open a page with the URL-encoded file and "|". The form is built
 * from GetCompInfo, with extra editors for a competition made on this station. UpdateCompetition
 * checks the posted GUID, runs an SQL script, recomputes tour points and refreshes. Finalising,
 * deleting and sending results perform their action and then show the list, and whether an online
 * service is set up changes the notices and waiting pages.
 */
#include "competition/comp_pages.h"

#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_info_html.h"
#include "competition/comp_rec.h"
#include "competition/current_competition.h"
#include "competition/info_texts.h"
#include "competition/limits.h"
#include "competition/refresh_after_change.h"
#include "competition/station_hooks.h"
#include "competition/teams.h"
#include "db/sql_operations.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "html/rich_text.h"
#include "scoring/tour_points.h"
#include "support/event_log.h"
#include "support/program_state.h"
#include "support/service_setup.h"
#include "support/settings.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

#include <algorithm>

namespace ws {
namespace {

// The tooltip of every Complete button (list row, form) and of the Proceed button on the finalise
// page.
const char* const CompleteTitle =
    "<tl>Only select this if it is an actual competition that is now complete and you are happy "
    "that the results are correct</tl>";

// Shown only when an online service is set up, since it speaks of the service's copy of the
// results.
const char* const ListNotices =
    "<p><h2> Please DELETE any test or temporary competitions as this will ensure that Tallyfin "
    "Net is not showing your test competitions. Also remember to COMPLETE your competition once "
    "you have checked all your results and are 100% sure this is correct.</h2></p>"
    "<p><h2>Only COMPLETED competitions will be used to provide TOURNAMENT results. Competitions "
    "that have not been COMPLETED within 72 hours after the last weighing was done will "
    "automatically be DELETED from Tallyfin Net. They will not be deleted from your "
    "computer.</h2></p>";

// Both labels open synccomp; only the text tells a logged-out user to log in first.
std::string SyncButton(const std::string& file, const std::string& session) {
    return CompButton("Synchronise the Latest Tournament info to this competition", "synccomp",
                      file, session.empty() ? "Login to Sync" : "Sync");
}

// Record texts are escaped; the Complete button is written out by hand but uses the same
// "page?encoded file|" address as CompButton.
std::string ListRow(const std::string& file, const TCompRec& r, const std::string& session) {
    return "<tr><td>" + EscapeHTML(r.CompDate) + "</td><td>" + EscapeHTML(r.CompName) +
           "</td><td>" + EscapeHTML(r.Venue) + "</td><td>" + EscapeHTML(r.Version) +
           "</td><td>&nbsp;&nbsp;" +
           CompButton("Change details for this competition", "changecomp", file, "Edit") +
           SyncButton(file, session) +
           CompButton("Change teams for this competition", "compteams", file, "Teams") +
           CompButton("Make this the current active competition", "setasdefault", file, "Select") +
           CompButton("Manually upload results to the Tallyfin Net website", "sendresults", file,
                      "Update Online") +
           "<button type=\"button\" title=\"" + CompleteTitle +
           "\" onclick=\"window.location.href='finalizecomp?" + UrlEncode(file) +
           "|'\"><tl>Complete</tl></button><td>" +
           CompButton("Delete this competition", "confirmdeletecomp", file, "Delete") +
           "</td></tr>";
}

// Rows ordered by date, then by the row text (which starts with date and name).
std::string ListRows(const std::string& session) {
    // Each entry is "date=row HTML", so sorting the strings sorts by date first.
    std::vector<std::string> keyed;
    for (const auto& file : CompetitionFiles()) {
        TValueOr<TCompRec> record = ReadCompInfo(file);
        // A file whose record cannot be read, or whose Version differs from ListedSchemaVersion,
        // is left out without notice.
        if (!record || record->Version != competition_limits::ListedSchemaVersion) continue;
        keyed.push_back(record->CompDate + "=" + ListRow(file, *record, session));
    }
    // Dates are YYYY-MM-DD, so text order is date order; rows with the same date then order by the
    // row HTML, which begins with the date and the escaped name.
    std::sort(keyed.begin(), keyed.end(), [](const std::string& a, const std::string& b) {
        return LowerCase(a) < LowerCase(b);
    });
    std::string rows;
    // The first '=' is the one after the date as long as the date holds none, so the row HTML
    // after it is kept whole even if it contains '='.
    for (const auto& entry : keyed)
        rows += entry.substr(entry.find('=') + 1);
    return rows;
}

std::string OfflineButtons() {
    return "<p><button type=\"button\" title=\"<tl>Create a competition on this station without "
           "the online service</tl>\" onclick=\"window.location.href='newcomp'\"><tl>New "
           "Competition</tl></button>&nbsp;<button type=\"button\" title=\"<tl>Create a "
           "competition from a tournament archive file</tl>\" "
           "onclick=\"window.location.href='importarchive'\"><tl>Import a Tournament "
           "Archive</tl></button>&nbsp;<button type=\"button\" title=\"<tl>Back up a "
           "competition, open a completed one or restore a backup</tl>\" "
           "onclick=\"window.location.href='backups'\"><tl>Backups</tl></button></p>";
}

// Species and Scoring Rules buttons appear only for a local competition; the other buttons are
// shared with the list row.
std::string FormButtons(const std::string& file, const std::string& session, bool local) {
    std::string update = CompButton("Manually upload results to the Tallyfin Net website",
                                    "sendresults", file, "Update Online", false);
    // A competition made here has no tournament to bring its species and rules: offer pages.
    std::string species =
        local ? CompButton("Change species for this competition", "compspecies", file, "Species") +
                    CompButton("Change the scoring rules of this competition", "comprules", file,
                               "Scoring Rules")
              : "";
    return "<right>" + species +
           CompButton("Who changed what in this competition", "audittrail", file, "Audit Trail") +
           CompButton("Change teams for this competition", "compteams", file, "Teams") +
           SyncButton(file, session) +
           CompButton("Make this the current active competition", "setasdefault", file, "Select") +
           update + "<button type=\"button\" title=\"" + CompleteTitle +
           "\" onclick=\"window.location.href='finalizecomp?" + UrlEncode(file) +
           "|'\"><tl>Complete</tl></button></right>";
}

// The id is also the posted name, so compstart and compend reach UpdateCompetition under these
// names.
std::string TimeInput(const std::string& id, const std::string& value, const std::string& title) {
    return "<input type=\"time\" id=\"" + id + "\" name=\"" + id + "\" value=\"" +
           EscapeHTML(value) + "\" required title=\"" + title + "\">";
}

// Name and Country are shown as text, not inputs, so they are never posted; date, times, province
// and venue use the names UpdateCompetition reads. Both text inputs share the PlaceInputLength
// limit, and the markup closes the fieldset CompetitionForm opens.
std::string DetailsTable(const TCompRec& r) {
    std::string max = std::to_string(competition_limits::PlaceInputLength);
    return "<table class=\"compdetailstable\"><tr><td><tl>Date</tl></td><td>"
           "<input type=\"date\" id=\"compdate\" name=\"compdate\" value=\"" +
           EscapeHTML(r.CompDate) +
           "\" required title=\"<tl>You must select a date</tl>\">&nbsp;<tl>Start</tl>&nbsp;" +
           TimeInput("compstart", r.StartTime, "<tl>You must select a start time</tl>") +
           "&nbsp;<tl>End</tl>&nbsp;" +
           TimeInput("compend", r.EndTime, "<tl>You must select an end time</tl>") +
           "</td></tr><tr><td class=\"help\" id=\"compnamehelp\"><tl>Name</tl></td><td>" +
           EscapeHTML(r.CompName) +
           "</td></tr><tr><td class=\"help\" id=\"countryhelp\"><tl>Country</tl></td><td>" +
           EscapeHTML(r.Country) +
           "</td></tr><tr><td><tl>Province</tl></td><td><input type=\"text\" id=\"compprovince\" "
           "name=\"compprovince\" required autofocus maxlength=\"" +
           max + "\" value=\"" + EscapeHTML(r.Province) +
           "\" placeholder=\"<tl>You must enter a Province or district</tl>\"></td></tr>"
           "<tr><td><tl>Venue</tl></td><td><input type=\"text\" id=\"compvenue\" "
           "name=\"compvenue\" required maxlength=\"" +
           max + "\" value=\"" + EscapeHTML(r.Venue) +
           "\" placeholder=\"<tl>You must enter a competition venue</tl>\"></td></tr></table>"
           "<input type=\"submit\" value=\"<tl>Submit</tl>\"></fieldset>";
}

// Four such cells in one row each take a quarter of the width.
std::string Cell(const std::string& content) {
    return "<td width=\"25%\" style=\"vertical-align:top;\">" + content + "</td>";
}

// An empty SpeciesList is shown as "Bass,1," only on this page; r is const, so the record keeps
// its empty list.
std::string ReadOnlySections(const TCompRec& r, bool local) {
    std::string species = r.SpeciesList.empty() ? "Bass,1," : r.SpeciesList;
    std::string html =
        "<fieldset><legend><tl>Species</tl>,&nbsp;<tl>Points</tl>,&nbsp;<tl>Teams</tl>&nbsp;"
        "<tl>and</tl>&nbsp;<tl>Categories</tl></legend><table><tr><th><tl>Species</tl></th>"
        "<th><tl>Competition Points</tl></th><th><tl>Teams</tl></th><th><tl>Categories</tl></th>"
        "</tr><tr>" +
        Cell(CommaTable(species, 2)) + Cell(NameValueTable(r.GPRules)) +
        Cell(LinesTable(r.Divisions)) + Cell(LinesTable(r.Categories)) + "</tr></table></fieldset>";
    // Rules and Organisors of a local competition are edited in text areas, so they are not
    // repeated here as read-only boxes.
    if (local) return html; // its rules and organisers have editors below
    if (!r.Rules.empty()) html += SectionBox("Rules", r.Rules);
    if (!r.Organisors.empty()) html += SectionBox("Organisors", r.Organisors);
    return html;
}

// The attribute text goes in unescaped while the value is escaped, so typed markup cannot close
// the textarea early. Each section's Submit posts the whole form.
std::string TextAreaSection(const std::string& legend, const std::string& id,
                            const std::string& helpId, const std::string& attribute,
                            const std::string& value) {
    return "<fieldset><legend><tl>" + legend + "</tl>&nbsp;<span class=\"help\" id=\"" + helpId +
           "\">?</span></legend><textarea id=\"" + id + "\" name=\"" + id +
           "\" rows=\"8\" cols=\"100\" " + attribute + ">" + EscapeHTML(value) +
           "</textarea><br><input type=\"submit\" value=\"<tl>Submit</tl>\"></fieldset>";
}

// The rich-text editor works from the station's own files only: no version check and no
// spell-check service on the internet.
std::string EditorScript(bool local) {
    // The ids passed to CKEDITOR.replace match the textarea ids of CompetitionForm, including the
    // spelling comsponsors.
    std::string html = "<script>var wsEditorConfig = { versionCheck: false, removePlugins: "
                       "'scayt,wsc', scayt_autoStartup: false };"
                       "CKEDITOR.replace('compannouncements', wsEditorConfig);"
                       "CKEDITOR.replace('comsponsors', wsEditorConfig);"
                       "CKEDITOR.replace('compcomments', wsEditorConfig);";
    // These two textareas exist only on a local competition's form, so they are replaced only
    // then.
    if (local)
        html += "CKEDITOR.replace('comprulestext', wsEditorConfig);"
                "CKEDITOR.replace('comporganisors', wsEditorConfig);";
    return html + "</script>";
}

// There are three cases: nothing waiting gives the list; uploads waiting without a service give a
// note above the list; uploads waiting with a service give a page that refreshes itself after
// UploadWaitRefreshSeconds.
std::string WaitingOrList(const std::string& session) {
    if (!UploadsWaiting()) return CompetitionListPage(session);
    // Without an online service nothing would ever send the archive: no waiting page.
    if (!ServiceSetUp(*Settings()))
        return SectionBox("Tallyfin Net",
                          "<tl>The results archive stays queued on this station: no online "
                          "service is set up (ONLINEURL).</tl>") +
               CompetitionListPage(session);
    return "<tl>Waiting for competition to upload to </tl>Tallyfin Net. <red><tl>Do not shut down "
           "your computer</tl></red>" +
           AutoRefresh(competition_limits::UploadWaitRefreshSeconds, true);
}

} // namespace

// Title and label go inside translation tags unescaped; only file is encoded. With closed false
// the button element is left open, so the caller adds to it.
std::string CompButton(const std::string& title, const std::string& page, const std::string& file,
                       const std::string& label, bool closed) {
    return "<button type=\"button\" title=\"<tl>" + title +
           "</tl>\" onclick=\"window.location.href='" + page + "?" + UrlEncode(file) + "|'\"><tl>" +
           label + "</tl>" + (closed ? "</button>" : "");
}

std::string CompetitionListPage(const std::string& session) {
    // The notices speak of the online service's copy of the results.
    std::string html = ServiceSetUp(*Settings()) ? ListNotices : "";
    html += "<right><span class=\"help\" id=\"complisthelp\">?</span></right>"
            "<p class=\"helptopics\"><tl>Help on</tl>: <span class=\"help helpword\" "
            "id=\"setuphelp\"><tl>Setting up the station</tl></span> <span class=\"help "
            "helpword\" id=\"resultsscreenshelp\"><tl>Results screens</tl></span> <span "
            "class=\"help helpword\" id=\"translationhelp\"><tl>Translation</tl></span></p>"
            "<table id=\"competitions\">";
    html += ListRows(session) + "</table>";
    // Offered only when not logged in; a logged-in user gets the tournament list from the hook
    // below.
    if (session.empty())
        html += "<p><button type=\"button\"  title=\"<tl>Create an offline competition from one "
                "of your existing tournaments</tl>\" onclick=\"window.location.href='fetchcomp'\">"
                "Create a Competition from one of my Tournaments</button></p>";
    html += OfflineButtons() + HelpDialog();
    html = SectionBox("My Competitions", html);
    // ListTournaments is optional; a reply containing "error" anywhere, even in a tournament name,
    // is dropped without notice.
    auto hooks = StationHooks();
    if (!session.empty() && hooks->ListTournaments) {
        std::string tournaments = hooks->ListTournaments(session, ProgramVersion());
        if (tournaments.find("error") == std::string::npos)
            html += SectionBox("Create a Competition from one of my Tournaments", tournaments);
    }
    return html;
}

std::string CompetitionForm(const std::string& file, const std::string& session) {
    TCompRec r = GetCompInfo(file);
    const auto settings = Settings();
    const bool local = IsLocalCompetition(r.TourLink);
    // The banner is only a starting text for the form; it is stored only if the user submits it.
    if (r.Sponsors.empty() && !settings->USECKEDITOR) r.Sponsors = PhotoBanner();
    // The form posts to updatecomp with the file in the query; buttons, details, read-only
    // sections and text areas all sit in the one form.
    std::string html =
        "<form name=\"nd\" id=\"createnewcomppage\" action=\"updatecomp?" + EscapeHTML(file) +
        "\" method=\"post\"><fieldset><legend><tl>Update this "
        "Competition</tl></legend>" +
        FormButtons(file, session, local) + DetailsTable(r) + ReadOnlySections(r, local);
    html += TextAreaSection("Announcements", "compannouncements", "announcementshelp",
                            "title=\"<tl>Enter announcements using any text including HTML "
                            "markup</tl>\"",
                            r.Announcements);
    html += TextAreaSection(
        "Sponsors", "comsponsors", "sponsorshelp",
        "placeholder=\"<tl>Enter sponsors using any text including HTML markup</tl>\"", r.Sponsors);
    // A competition from the online service gets these from its tournament (a Sync overwrites
    // them), so only one made here has editors.
    if (local) {
        html += TextAreaSection("Rules", "comprulestext", "ruleshelp",
                                "placeholder=\"<tl>Enter the competition rules for the anglers "
                                "using any text including HTML markup</tl>\"",
                                r.Rules);
        html += TextAreaSection("Organisers", "comporganisors", "organisershelp",
                                "placeholder=\"<tl>Enter the organisers and how to reach them "
                                "using any text including HTML markup</tl>\"",
                                r.Organisors);
    }
    html += TextAreaSection("Tallyfin Comments", "compcomments", "commentshelp",
                            "placeholder=\"<tl>These comments are for the tallyfin and "
                            "tournament directors reference only</tl>\"",
                            r.Comments);
    // UpdateCompetition compares this hidden GUID with the file's own before saving.
    html += "<input type=\"hidden\" name=\"compguid\" id=\"compguid\" value=\"" +
            EscapeHTML(r.CompGUID) + "\"></form>";
    if (settings->USECKEDITOR) html += EditorScript(local);
    return html + HelpDialog();
}

// The GUID check runs first, before anything is written. The competition row is written by the
// script, rules and organisers are added only for a local competition, and then the weigh-in rows
// are touched. Points are recomputed from the GPRules read back from the file, and the pages are
// refreshed.
TResult UpdateCompetition(const std::string& file, const TPageRequest& form) {
    const char* const fields[] = {"compguid",          "compdate",     "compstart",
                                  "compend",           "compprovince", "compvenue",
                                  "compannouncements", "comsponsors",  "compcomments"};
    // Another GUID would add a second competition row to the file.
    if (form.Posted("compguid") != GetCompInfo(file).CompGUID)
        return TResult::HtmlFailure(TErrorKind::Form,
                                    "<tl>The form does not belong to this competition</tl>");
    // The values follow the same order as the column list, one per entry of fields.
    std::vector<std::string> script{
        "Update or INSERT INTO COMPETITION (C_COMPGUID, C_DATE, C_STARTTIME, C_ENDTIME, "
        "C_PROVINCE, C_VENUE, C_ANNOUNCEMENTS, C_SPONSORS,C_COMMENTS) VALUES ("};
    // The last three are rich texts that public pages show.
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        std::string value = form.Posted(fields[i]);
        // With nine fields, 9 - 3 = 6, so indices 6 to 8 (announcements, sponsors, comments) pass
        // through CleanRichText.
        if (i >= std::size(fields) - 3) value = CleanRichText(value);
        // A comma follows every value but the last, so the closing ");" completes the VALUES list.
        script.push_back(SQLQuote(value) + (i + 1 < std::size(fields) ? "," : ""));
    }
    script.push_back(");");
    std::string guid = SQLQuote(form.Posted("compguid"));
    // Only a local competition whose form carried the rules textarea updates C_RULES and
    // C_ORGANISORS, so a synced competition keeps the texts of its tournament.
    if (IsLocalCompetition(GetCompInfo(file).TourLink) && form.HasPosted("comprulestext"))
        script.push_back(
            "UPDATE COMPETITION SET C_RULES = " +
            SQLQuote(CleanRichText(form.Posted("comprulestext"))) +
            ", C_ORGANISORS = " + SQLQuote(CleanRichText(form.Posted("comporganisors"))) +
            " WHERE C_COMPGUID = " + guid + ";");
    TDatabaseInfo info = DatabaseInfoFor(file);
    if (TResult stored = RunSQLScript(info, script); !stored)
        return TResult::Failure(TErrorKind::Database, stored.Message);
    if (TResult stored = ExecuteSQL(info, "UPDATE WEIGHIN SET W_COMPGUID = " + guid +
                                              "  WHERE W_COMPGUID = " + guid + ";");
        !stored)
        return stored.As(TErrorKind::Database);
    TResult points = ComputeTourPointsLocked(info, GetCompInfo(file).GPRules);
    // A ResultsBusy failure still counts as a saved form; any other points failure is returned
    // with its kind and message.
    if (!points && points.Kind != TErrorKind::ResultsBusy)
        return TResult::Failure(points.Kind, points.KindAndMessage());
    RefreshAfterChange(file);
    return TResult::Success();
}

// Uses the cached record of the current competition, not a fresh read of its file.
std::string CompetitionInfoPage() {
    return CompetitionInfoSection(CurrentCompetition()->CompInfo);
}

std::string FinaliseConfirmPage(const std::string& file) {
    std::string html;
    const auto settings = Settings();
    const bool service = ServiceSetUp(*settings);
    // A Slave station with a service gets the one-last-update warning; any station without a
    // service gets the local-only text, Slave or not.
    if (settings->Mode() == TStationMode::Slave && service)
        html = "<H2><tl>This competition was run in SLAVE mode. This function will do one final "
               "update to Tallyfin Net before archiving the results. MAKE SURE YOU HAVE AN "
               "INTERNET CONNECTION WHEN DOING THIS. </tl></H2><br><br>";
    else if (service)
        html = "<H2><tl>This is an actual competition that is completed and you have verified "
               "that the results are accurate. Once finalised you will not be able to alter or "
               "delete this competition. <br><br>MAKE SURE YOU HAVE AN INTERNET CONNECTION WHEN "
               "DOING THIS. Verify on Tallyfin Net that your results says FINAL and not "
               "PRELIMINARY before shutting down your computer.<br><br>If this is a test "
               "competition please delete it to remove any results from Tallyfin "
               "Net<br><br>Please do not proceed if this is only a test competition!</tl></H2>";
    else
        html = "<H2><tl>This is an actual competition that is completed and you have verified "
               "that the results are accurate. Once finalised you will not be able to alter or "
               "delete this competition. Its results stay on every screen, marked final, until "
               "another competition is selected, and it is kept on the Backups page.<br><br>No "
               "online service is set up: the results stay on this station.<br><br>Please do "
               "not proceed if this is only a test competition!</tl></H2>";
    html += std::string(" <button type=\"button\" title=\"") + CompleteTitle +
            "\" onclick=\"window.location.href='upload?" + UrlEncode(file) +
            "|'\"><tl>Proceed with finalising this competition?</tl></button>";
    return SectionBox("Finalise Competition", html);
}

std::string UploadPage(const std::string& file, const std::string& session) {
    // With an empty file nothing is finalised; the page only shows the waiting page or the list.
    std::string note = file.empty() ? "" : FinaliseCompetition(file, session);
    return note + WaitingOrList(session);
}

// The button goes to deletecomp, which does the deletion.
std::string ConfirmDeletePage(const std::string& file) {
    return SectionBox(
        "Delete Competition",
        "<H2><tl>It is good practice to delete all your test competitions as it cleans up any "
        "results from Tallyfin Net. Deleted competitions are zipped up and moved to the "
        "kfs/backup directory. <br><br>To restore a \"deleted\" competition press Restore "
        "beside it on the <a href=\"backups\">Backups</a> page; it is listed again at once. "
        "</tl></H2>" +
            CompButton("Delete this competition", "deletecomp", file,
                       "Proceed with deleting this competition?"));
}

std::string DeleteCompetitionPage(const std::string& file, const std::string& session) {
    // An empty file or a failed delete gives the error text with the escaped file name instead of
    // the list.
    if (file.empty() || !DeleteCompetition(file))
        return "<tl>There was an error deleting this competition</tl>:" + EscapeHTML(file);
    return CompetitionListPage(session);
}

std::string SendResultsPage(const std::string& file, const std::string& session) {
    if (!file.empty()) {
        // Refreshing first makes the queued reports current; a failure to queue is only logged,
        // and the list is shown either way.
        RefreshAfterChange(file);
        if (!QueueCompetitionAction(file, "UPDATE", CompInfoWithReports(file)))
            LogEvent(TEventLevel::Warning, "sendresults: cannot queue UPDATE for " + file);
    }
    return CompetitionListPage(session);
}

} // namespace ws
