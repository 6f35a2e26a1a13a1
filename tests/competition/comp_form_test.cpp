/*
 * Drives the competition form, deletion, finalising, selection and archive unpacking through a
 * station fixture that builds competition databases in a temporary directory. Each test makes a
 * competition with NewCompetition, whose file stem is its guid, edits rows directly with Run, then
 * calls a page or action. It checks both the returned HTML and the database rows or files left
 * behind. ZipMembers lists the entry names of an archive. Posted builds a POST request from ready
 * name=value fields, the shape UpdateCompetition reads.
 */
#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "html/html_text.h"
#include "station_fixture.h"
#include "support/settings.h"

#include <zip.h>

#include <set>

namespace ws {
namespace {

using testkit::Has;
using testkit::StationTest;

// Returns the set of entry names in a zip, or an empty set when the archive cannot be opened, so a
// missing archive never equals an expected member list.
std::set<std::string> ZipMembers(const std::string& zipName) {
    std::set<std::string> names;
    int code = 0;
    // ZIP_RDONLY opens an existing archive without creating one; libzip's error code lands in code
    // and is not inspected.
    zip_t* archive = zip_open(zipName.c_str(), ZIP_RDONLY, &code);
    if (!archive) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.insert(zip_get_name(archive, i, 0));
    // zip_discard closes the archive without writing anything back, which is all a read needs.
    zip_discard(archive);
    return names;
}

// Fields go in already split into name=value strings; the method is set to POST because that is
// how the form arrives.
TPageRequest Posted(std::vector<std::string> fields) {
    TPageRequest request;
    request.Method = "POST";
    request.PostFields = std::move(fields);
    return request;
}

using CompetitionEditing = StationTest;

// Saves a full form, then checks three things: plain fields come back exactly, rich text fields
// are cleaned, and team totals are recomputed from the weigh-ins.
TEST_F(CompetitionEditing, SavedFormComesBackAndRebuildsTeamTotals) {
    std::string file = NewCompetition("Bass Cup");
    // The form must name the competition by this guid for the save to be accepted.
    std::string guid = std::filesystem::path(file).stem().string();
    Run(file, testkit::InsertSpecies(1, 1, "BASS"));
    Run(file, testkit::InsertTeam({.Id = 5, .Name = "Reel Deal"}));
    Run(file, testkit::InsertWeighIn({.Team = 5, .Fish = 2, .Weight = 3.5, .When = "NOW"}));
    // Zeroing T_FISH makes the recount visible: after the save it must read 2 again, the Fish
    // count of the single weigh-in.
    Run(file, "UPDATE TEAM SET T_FISH = 0 WHERE T_ID = 5"); // totals out of step

    std::string error;
    // The values carry quotes, a semicolon with a line break and a double dash, an ampersand, a
    // script element and an event attribute. Plain fields must store them verbatim, and rich
    // fields must lose the parts that are not kept.
    TPageRequest form = Posted({"compguid=" + guid, "compdate=2026-04-02", "compstart=06:15",
                                "compend=15:45", "compprovince=Gauteng", "compvenue=O'Neill's Dam",
                                "compannouncements=Start;\r\n-- slipway 2",
                                "comsponsors=<b>Rods & Reels</b><script>alert(1)</script>",
                                "compcomments=<p onmouseover=\"x()\">checked</p>"});
    TResult saved = UpdateCompetition(file, form);
    ASSERT_TRUE(saved) << saved.Message;

    TCompRec r = GetCompInfo(file);
    EXPECT_EQ(r.CompDate, "2026-04-02");
    EXPECT_EQ(r.StartTime, "06:15");
    EXPECT_EQ(r.EndTime, "15:45");
    EXPECT_EQ(r.Venue, "O'Neill's Dam");
    // Announcements keep the CR LF and the dash text unchanged, so this field is stored as plain
    // text, not cleaned.
    EXPECT_EQ(r.Announcements, "Start;\r\n-- slipway 2");
    // Sponsors are rich text: cleaned, written back in the canonical form that shows the same.
    EXPECT_EQ(r.Sponsors, "<b>Rods &amp; Reels</b>");
    // Read straight from the column, to show the event attribute was dropped before storing and
    // not only when shown.
    EXPECT_EQ(Value(file, "SELECT C_COMMENTS FROM COMPETITION"), "<p>checked</p>");
    // The form carries no name field, so the name given by NewCompetition survives the save.
    EXPECT_EQ(r.CompName, "Bass Cup");
    EXPECT_EQ(Value(file, "SELECT T_FISH FROM TEAM WHERE T_ID = 5"), "2");

    std::string page = CompetitionForm(file);
    // The venue inside the double-quoted value may use either numeric apostrophe escape or none;
    // any of the three forms is accepted.
    EXPECT_TRUE(Has(page, "value=\"O&#39;Neill&#39;s Dam\"") || Has(page, "O&#x27;Neill") ||
                Has(page, "value=\"O'Neill's Dam\""))
        << page.substr(0, 2000);
    // Inside the textarea the stored markup is escaped once more, so the stored &amp; shows as
    // &amp;amp; and the browser edits exactly the stored text.
    EXPECT_THAT(page, HasSubstr("&lt;b&gt;Rods &amp;amp; Reels&lt;/b&gt;</textarea>"));
}

// With no SPECIES rows the form still lists a Bass row with 1 in the next cell, but the count
// query shows nothing was inserted.
TEST_F(CompetitionEditing, AnEmptySpeciesListShowsBassWithoutWritingIt) {
    std::string file = NewCompetition("Bass Cup");
    std::string page = CompetitionForm(file);
    EXPECT_THAT(page,
                HasSubstr("class=\"\">Bass</td><td style=\"\" align=\"left\"  class=\"\">1</td>"));
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM SPECIES"), "0");
}

// A date that does not parse, and a guid that does not match the file, each make the save fail and
// leave the record as it was.
TEST_F(CompetitionEditing, AFailedSaveShowsTheErrorAndChangesNothing) {
    std::string file = NewCompetition("Bass Cup");
    std::string guid = std::filesystem::path(file).stem().string();
    TPageRequest form = Posted({"compguid=" + guid, "compdate=not a date", "compvenue=Elsewhere"});
    TResult saved = UpdateCompetition(file, form);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.Message.empty());
    // The venue is still the one the new competition started with, so the bad date stopped the
    // whole update, not just the date column.
    EXPECT_EQ(GetCompInfo(file).Venue, "Vaal");

    // A guid other than the file's own must be refused, and it must not add a second COMPETITION
    // row.
    form = Posted({"compguid=ffffffffffffffffffffffffffffffff", "compdate=2026-04-02",
                   "compvenue=Elsewhere"});
    EXPECT_FALSE(UpdateCompetition(file, form));
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM COMPETITION"), "1");
}

// The database's messages can quote what was typed; a page shows them as text.
TEST_F(CompetitionEditing, ADatabaseMessageIsShownAsText) {
    std::string file = NewCompetition("Bass Cup");
    std::string guid = std::filesystem::path(file).stem().string();
    // The exception text holds markup and the trigger raises it for one venue, so the save fails
    // with a database message that contains HTML tags.
    Run(file, "CREATE EXCEPTION MARKUP_REFUSED '<b>refused</b>'");
    Run(file, "CREATE TRIGGER REFUSE_VENUE FOR COMPETITION BEFORE UPDATE AS BEGIN "
              "IF (NEW.C_VENUE = 'Elsewhere') THEN EXCEPTION MARKUP_REFUSED; END");
    TResult saved = UpdateCompetition(
        file, Posted({"compguid=" + guid, "compdate=2026-04-02", "compvenue=Elsewhere"}));
    EXPECT_FALSE(saved);
    // MessageHtml is what the page shows, so the tags must come out escaped as text.
    const std::string shown = MessageHtml(saved); // as the page puts it
    EXPECT_THAT(shown, HasSubstr("&lt;b&gt;refused&lt;/b&gt;"));
    EXPECT_THAT(shown, Not(HasSubstr("<b>")));
}

using CompetitionFile = StationTest;

// Deleting the selected competition does three things. It moves the database into a backup zip,
// queues a DELETE document for upload, and resets the current competition to defaults.
TEST_F(CompetitionFile, DeletingTheCurrentCompetitionZipsItAndClearsTheSelection) {
    std::string file = NewCompetition("Bass Cup");
    std::string guid = std::filesystem::path(file).stem().string();
    SelectCompetition(file);
    ASSERT_EQ(CurrentCompetition()->CompInfo.CompName, "Bass Cup");

    TPageRequest request;
    // The action takes the competition file as its first parameter.
    request.Params = {file, ""};
    std::string page = Call("deletecomp", request);

    EXPECT_THAT(page, HasSubstr("My Competitions")) << page;
    EXPECT_FALSE(std::filesystem::exists(file));
    // The backup archive holds only the database under its guid name, and the loose copy used to
    // build it is removed.
    EXPECT_EQ(ZipMembers(StationPaths()->Backup() + guid + ".zip"),
              std::set<std::string>{guid + ".FDB"});
    EXPECT_FALSE(std::filesystem::exists(StationPaths()->Backup() + guid + ".FDB"));
    EXPECT_EQ(CurrentCompetition()->CompFile, "");
    EXPECT_EQ(CurrentCompetition()->CompInfo.CompName, "");
    // The cleared record is filled with defaults, such as the 07:00 start, rather than left empty.
    EXPECT_EQ(CurrentCompetition()->CompInfo.StartTime, "07:00");
    // The DELETE document waits for the upload.
    EXPECT_EQ(ZipMembers(WithExtension(file, ".upl")), std::set<std::string>{guid + ".html"});
}

// Finalising packs the database and results page into the .upl archive and keeps a backup zip of
// the database. It then removes both working files and drops the competition from the list.
TEST_F(CompetitionFile, FinalisingLeavesTheArchiveForUploadAndTheDatabaseInBackup) {
    std::string file = NewCompetition("Bass Cup");
    std::string guid = std::filesystem::path(file).stem().string();
    TPageRequest request;
    request.Params = {file, ""};
    // The page waits for the upload only when a service is set up (nothing is requested here).
    TSettings online;
    online.ONLINEURL = "https://127.0.0.1:9/";
    // PublishSettings changes station-wide state, so empty settings are published again right
    // after the call to leave later tests unaffected.
    PublishSettings(online);
    std::string page = Call("upload", request);
    PublishSettings(TSettings{});

    EXPECT_THAT(page, HasSubstr("Waiting for competition to upload")) << page;
    EXPECT_EQ(ZipMembers(WithExtension(file, ".upl")),
              (std::set<std::string>{guid + ".FDB", guid + ".html"}));
    EXPECT_EQ(ZipMembers(StationPaths()->Backup() + guid + ".zip"),
              std::set<std::string>{guid + ".FDB"});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(WithExtension(file, ".html")));
    EXPECT_THAT(CompetitionListPage(""), Not(HasSubstr("Bass Cup")));
}

// The document opens with ACTION, GUID and NAME lines joined by CR LF, runs through the info and
// results markers, and closes with the END marker.
TEST_F(CompetitionFile, ResultsDocumentHasItsHeaderMarkersAndEnd) {
    std::string file = NewCompetition("Bass Cup");
    TCompRec r = GetCompInfo(file);
    r.Fragment(TResultsPage::Overall) = "<p>R</p>";
    std::string doc = ResultsDocument("UPDATE", r);
    EXPECT_EQ(doc.rfind("ACTION=UPDATE\r\nGUID=" + r.CompGUID + "\r\nNAME=Bass Cup\r\n", 0), 0u);
    EXPECT_THAT(doc, HasSubstr("TOURLINK=77\r\n<!--compinfo-->\r\n"));
    EXPECT_THAT(doc, HasSubstr("<!--results-->\r\n<p>R</p>\r\n<!--catresults-->"));
    // An empty last fragment still leaves its own CR LF line before the blank line and END.
    EXPECT_TRUE(doc.ends_with("<!--divtotresult-->\r\n\r\n<!--END-->\r\n"));
}

// Readers of the published document split it at these markers, in this order.
TEST(ResultsDocument, EveryFragmentFollowsItsMarkerInTheirFixedOrder) {
    TCompRec r;
    r.Fragment(TResultsPage::Overall) = "R";
    r.Fragment(TResultsPage::Category) = "C";
    r.Fragment(TResultsPage::Weighed) = "W";
    r.Fragment(TResultsPage::HeavyFish) = "F";
    r.Fragment(TResultsPage::HeavyBag) = "B";
    r.Fragment(TResultsPage::OnScale) = "S";
    r.Fragment(TResultsPage::DivResult) = "D";
    r.Fragment(TResultsPage::DivTotal) = "T";
    std::string doc = ResultsDocument("UPDATE", r);
    // Each marker is followed by CR LF, its fragment and CR LF. With one letter per fragment, the
    // whole tail, and so the order, can be matched in one piece.
    EXPECT_TRUE(doc.ends_with("\r\n<!--results-->\r\nR\r\n<!--catresults-->\r\nC\r\n"
                              "<!--weighed-->\r\nW\r\n<!--heavyfish-->\r\nF\r\n"
                              "<!--heavybag-->\r\nB\r\n<!--onscale-->\r\nS\r\n"
                              "<!--divresult-->\r\nD\r\n<!--divtotresult-->\r\nT\r\n"
                              "<!--END-->\r\n"))
        << doc;
}

// Entries named with parent steps or an absolute path are unpacked inside the target under their
// last path component, and nothing is written outside it.
TEST_F(CompetitionFile, UnpackingKeepsMembersInsideTheTargetDirectory) {
    std::string zipName = dir.File("tmp/evil.zip");
    int code = 0;
    zip_t* archive = zip_open(zipName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const char* name : {"../../escaped.txt", "/abs/rooted.txt", "plain.txt"}) {
        // With freep set to 0, zip_source_buffer does not take the buffer, and libzip reads it
        // only at zip_close. The buffer is static so it lives that long.
        static const char body[] = "x";
        zip_source_t* source = zip_source_buffer(archive, body, 1, 0);
        ASSERT_GE(zip_file_add(archive, name, source, 0), 0);
    }
    // zip_close writes the archive to disk; until then the entries exist only in memory.
    ASSERT_EQ(zip_close(archive), 0);

    // The target ends with a slash so member names can be appended directly in the checks below.
    std::string target = dir.File("tmp/out/");
    TResult unpacked = UnpackArchive(zipName, target);
    ASSERT_TRUE(unpacked) << unpacked.Message;
    EXPECT_TRUE(std::filesystem::exists(target + "escaped.txt"));
    EXPECT_TRUE(std::filesystem::exists(target + "rooted.txt"));
    EXPECT_TRUE(std::filesystem::exists(target + "plain.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("escaped.txt")));
    EXPECT_FALSE(std::filesystem::exists("/abs/rooted.txt"));
}

// setasdefault selects the competition named in its first parameter and shows it; a request with
// no parameters clears the selection.
TEST_F(CompetitionFile, SelectingShowsTheCompetitionAndAnEmptyQueryClearsIt) {
    std::string file = NewCompetition("Bass Cup");
    TPageRequest request;
    request.Params = {file, ""};
    std::string page = Call("setasdefault", request);
    EXPECT_THAT(page, HasSubstr("<td>Bass Cup</td>")) << page;
    EXPECT_EQ(CurrentCompetition()->CompFile, file);
    Call("setasdefault", TPageRequest{});
    EXPECT_EQ(CurrentCompetition()->CompFile, "");
}

} // namespace
} // namespace ws
