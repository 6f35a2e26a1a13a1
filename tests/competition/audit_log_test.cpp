/*
 * Checks the per-competition audit trail: AppendAudit adds one line per change to a log that
 * AuditFileOf places beside the database, ReadAudit parses the lines back, AuditChanges turns
 * before and after value maps into entry texts, and AuditTable renders the entries as escaped
 * HTML. The tests show that typed line breaks and tabs cannot split an entry, that long texts are
 * cut, and that appends from many threads stay whole. They also show that the team, rules and
 * competition pages log their changes with the device's address. Finalising is checked to put the
 * log into the backup zip, leave it out of the upload archive, and remove it from the competitions
 * directory.
 */
#include "competition/audit_log.h"

#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "competition/limits.h"
#include "station_fixture.h"

#include <fstream>
#include <thread>

namespace ws {
namespace {

using testkit::Has;
using testkit::StationTest;

using AuditLog = StationTest;

// Builds a POST request whose RemoteIP is the address the pages are expected to record in each
// entry.
TPageRequest PostFrom(const std::string& address, std::vector<std::string> fields) {
    TPageRequest request;
    request.Method = "POST";
    request.RemoteIP = address;
    request.PostFields = std::move(fields);
    return request;
}

// Counts the physical newline-separated lines of the file in binary mode. This shows how many raw
// lines were written, independent of how ReadAudit parses them.
std::size_t Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

TEST_F(AuditLog, EntriesStayOneLineEachAndLiveBesideTheDatabase) {
    // The database file need not exist; AuditFileOf only swaps the .FDB ending for .audit.log in
    // the same directory.
    std::string file = StationPaths()->Competitions() + "0123456789abcdef0123456789abcdef.FDB";
    EXPECT_EQ(AuditFileOf(file),
              StationPaths()->Competitions() + "0123456789abcdef0123456789abcdef.audit.log");
    ASSERT_TRUE(AppendAudit(file, "127.0.0.2", TAuditKind::WeighIn, "weigh-in 7: Hooked"));
    // A name typed with line breaks and tabs cannot forge a second entry.
    ASSERT_TRUE(
        AppendAudit(file, "10.0.0.5\tx", TAuditKind::Team,
                    "team 3: \"A\" -> \"B\r\n2026-01-01 00:00:00\t1.2.3.4\tdiscard\tfake\""));
    // The text is 500 characters over the limit; it is expected to end in "[cut]" and come back
    // shorter. The empty address is expected to be stored as "-".
    std::string longText(competition_limits::AuditTextLength + 500, 'x');
    ASSERT_TRUE(AppendAudit(file, "", TAuditKind::Rules, longText));

    EXPECT_EQ(Lines(AuditFileOf(file)), 3u);
    auto entries = ReadAudit(file);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Address, "127.0.0.2");
    EXPECT_EQ(entries[0].Kind, "weigh-in");
    EXPECT_EQ(entries[0].What, "weigh-in 7: Hooked");
    // 19 characters is the length of a time written as YYYY-MM-DD HH:MM:SS.
    EXPECT_EQ(entries[0].Time.size(), 19u) << entries[0].Time;
    EXPECT_EQ(entries[1].Address, "10.0.0.5 x");
    EXPECT_EQ(entries[1].Kind, "team");
    EXPECT_THAT(entries[1].What, HasSubstr("B  2026-01-01 00:00:00 1.2.3.4 discard fake"))
        << entries[1].What;
    EXPECT_EQ(entries[2].Address, "-");
    EXPECT_TRUE(entries[2].What.ends_with("[cut]"));
    EXPECT_LT(entries[2].What.size(), longText.size());
}

TEST_F(AuditLog, TheTableShowsNewestFirstWithEveryValueEscaped) {
    // Given oldest first; the table is expected to list 11:00 before 10:00, and the script text
    // must appear only escaped.
    std::vector<TAuditEntry> entries{
        {"2026-03-07 10:00:00", "127.0.0.1", "team", "first"},
        {"2026-03-07 11:00:00", "127.0.0.3", "team", "team 2: \"<script>alert(1)</script>\""}};
    std::string html = AuditTable(entries);
    EXPECT_THAT(html, Not(HasSubstr("<script>")));
    EXPECT_THAT(html, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_LT(html.find("11:00:00"), html.find("10:00:00"));
    // An empty list renders a "No changes" notice instead of an empty table.
    EXPECT_THAT(AuditTable({}), HasSubstr("No changes"));
}

// Equal values give no entry. A changed value gives `label: "old" -> "new"`, and a missing side
// shows as (empty). The 200 and 250 character rules texts are reported only by their lengths.
TEST_F(AuditLog, ChangesNameEachDifferenceAndLongTextsByLength) {
    const std::string longOld(200, 'a'), longNew(250, 'b');
    struct Case {
        TAuditValues before, after;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"Venue", "Vaal"}}, {{"Venue", "Vaal"}}, {}},
        {{{"Venue", "Vaal"}}, {{"Venue", "Orange"}}, {"Venue: \"Vaal\" -> \"Orange\""}},
        {{}, {{"team 4", "Hooked"}}, {"team 4: (empty) -> \"Hooked\""}},
        {{{"team 4", "Hooked"}}, {}, {"team 4: \"Hooked\" -> (empty)"}},
        {{{"Rules text", longOld}},
         {{"Rules text", longNew}},
         {"Rules text changed (200 -> 250 characters)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuditChanges(c.before, c.after), c.expected);
}

// Eight threads append 200 entries each, every entry over 300 characters, to the same log, and all
// 1600 must come back whole.
TEST_F(AuditLog, AppendsFromManyThreadsNeverInterleave) {
    std::string file = StationPaths()->Competitions() + "threads.FDB";
    constexpr int threads = 8, perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                AppendAudit(file, "127.0.0." + std::to_string(t + 1), TAuditKind::WeighIn,
                            "weigh-in " + std::to_string(t) + "-" + std::to_string(i) + " " +
                                std::string(300, 'w'));
        });
    for (auto& worker : workers)
        worker.join();
    auto entries = ReadAudit(file);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(threads * perThread));
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.Kind, "weigh-in");
        // Each text is "weigh-in t-i " followed by 300 'w'. Searching from index 9 skips "weigh-in
        // " and finds the space after t-i, so a whole entry is exactly that index plus 301. For
        // t=3, i=45 the space sits at 13 and the size must be 314; any spliced text breaks the
        // equality.
        EXPECT_EQ(entry.What.size(), entry.What.find(' ', 9) + 301) << entry.What.substr(0, 20);
    }
}

// Team, rules and competition pages write what they changed, with the device's address; the
// trail page is the station's own.
TEST_F(AuditLog, PagesWriteTheirChangesWithTheDevice) {
    // A new competition is set to tournament link -1 and given two grand prix rule lines joined by
    // CR LF before the pages edit it.
    std::string file = NewCompetition("Local Cup");
    Run(file, "UPDATE COMPETITION SET C_TOURNAMENT_LINK = -1, C_GRAND_PRIX_RULES = "
              "'bagsize=5' || ascii_char(13) || ascii_char(10) || 'fishweight=1'");
    TCompRec r = GetCompInfo(file);

    // A team is created with T_ID -1, renamed from Hooked to Hooks, and then deleted, so three
    // team entries are expected.
    Call("updateteams",
         PostFrom("127.0.0.1", {"compfile=" + file, "guid=" + r.CompGUID, "0~T_ID=-1",
                                "1~T_TOUR_TEAM_LINK=-1", "2~T_TOUR_LINK=-1", "3~TEAM=Hooked",
                                "4~T_CATEGORY=", "5~T_DIVISION=", "6~T_TAG=11", "7~ANGLERS=Ann"}));
    std::string id = Value(file, "SELECT T_ID FROM TEAM");
    Call("updateteams",
         PostFrom("127.0.0.1", {"compfile=" + file, "guid=" + r.CompGUID, "0~T_ID=" + id,
                                "1~T_TOUR_TEAM_LINK=" + id, "2~T_TOUR_LINK=-1", "3~TEAM=Hooks",
                                "4~T_CATEGORY=", "5~T_DIVISION=", "6~T_TAG=11", "7~ANGLERS=Ann"}));
    TPageRequest remove;
    remove.RemoteIP = "127.0.0.1";
    remove.Params = {"teamid=" + id, "compfile=" + file};
    Call("deleteteam", remove, true);

    // The rules text carries a script, which must be stored cleaned; the competition file is
    // passed as the request's only parameter.
    TPageRequest details =
        PostFrom("127.0.0.1",
                 {"compguid=" + r.CompGUID, "compdate=2026-03-07", "compstart=07:00",
                  "compend=16:00", "compprovince=Gauteng", "compvenue=Vaal Dam",
                  "compannouncements=", "comsponsors=", "compcomments=",
                  "comprulestext=<p>No nets</p><script>x()</script>", "comporganisors=Bass Club"});
    details.Params = {file};
    Call("updatecomp", details);
    TCompRec saved = GetCompInfo(file);
    EXPECT_EQ(saved.Rules, "<p>No nets</p>");
    EXPECT_EQ(saved.Organisors, "Bass Club");

    // Every entry must carry the posting device's address, and each is flattened to "kind what" so
    // the checks below can search for text.
    std::vector<std::string> lines;
    for (const auto& e : ReadAudit(file)) {
        EXPECT_EQ(e.Address, "127.0.0.1");
        lines.push_back(e.Kind + " " + e.What);
    }
    auto has = [&](const std::string& text) {
        for (const auto& line : lines)
            if (Has(line, text)) return true;
        return false;
    };
    // A team is summarised as name, tag, category, division and anglers joined by "; ", so one
    // entry covers every field of the team.
    EXPECT_TRUE(has("team team " + id + ": (empty) -> \"Hooked; tag 11"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("team team " + id +
                    ": \"Hooked; tag 11; category ; division ; anglers Ann\" -> \"Hooks;"));
    EXPECT_TRUE(has("team team " + id +
                    ": \"Hooks; tag 11; category ; division ; anglers Ann\" -> (empty)"));
    // Rules changes are logged under the rules kind with the cleaned text, and the venue shows its
    // earlier value, Vaal.
    EXPECT_TRUE(has("rules Rules text: (empty) -> \"<p>No nets</p>\""));
    EXPECT_TRUE(has("competition Organisers: (empty) -> \"Bass Club\""));
    EXPECT_TRUE(has("competition Venue: \"Vaal\" -> \"Vaal Dam\""));

    // The trail page must show the logged rules text escaped, never as markup.
    std::string trail = Call("audittrail", TPageRequest{.Params = {file}});
    EXPECT_THAT(trail, HasSubstr("&lt;p&gt;No nets&lt;/p&gt;")) << trail;
    EXPECT_THAT(trail, Not(HasSubstr("<p>No nets</p>")));
}

// The trail goes into the backup zip with the database when a competition is completed, never
// into the archive the online service reads, and leaves the competitions directory.
TEST_F(AuditLog, FinalisingKeepsTheTrailInTheBackupZipOnly) {
    // After FinaliseCompetition, the .upl archive holds the database but not the log, the backup
    // zip named by the competition's GUID holds the log, and the log is gone from the competitions
    // directory.
    std::string file = NewCompetition("Done Cup");
    std::string guid = GetCompInfo(file).CompGUID;
    AppendAudit(file, "127.0.0.1", TAuditKind::WeighIn, "weigh-in 1: Hooked");
    FinaliseCompetition(file, "");

    std::string upl = WithExtension(file, ".upl");
    ASSERT_TRUE(std::filesystem::exists(upl));
    TResult unpacked = UnpackArchive(upl, dir.File("upl"));
    ASSERT_TRUE(unpacked) << unpacked.Message;
    EXPECT_FALSE(std::filesystem::exists(dir.File("upl/" + BareStem(file) + ".audit.log")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("upl/" + BareStem(file) + ".FDB")));

    unpacked = UnpackArchive(StationPaths()->Backup() + guid + ".zip", dir.File("zip"));
    ASSERT_TRUE(unpacked) << unpacked.Message;
    EXPECT_TRUE(std::filesystem::exists(dir.File("zip/" + BareStem(file) + ".audit.log")));
    EXPECT_FALSE(std::filesystem::exists(AuditFileOf(file)));
}

} // namespace
} // namespace ws
