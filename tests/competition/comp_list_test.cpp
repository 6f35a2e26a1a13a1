/*
 * Checks the competition list page, and the rule that file names from requests resolve only inside
 * the station's competitions directory. The list tests create dated competitions and compare where
 * names appear in the page. The resolving tests feed ResolveCompetitionFile full, URL-encoded,
 * bare and escaping names and compare which it accepts.
 */
#include "competition/comp_files.h"
#include "competition/comp_pages.h"
#include "station_fixture.h"
#include "support/url_coding.h"

namespace ws {
namespace {

using testkit::StationTest;

using CompetitionList = StationTest;

// Rows sort by date first, so Early Bird comes before the two May competitions, and Bravo Cup
// precedes Zulu Open by name on the same date. A database with another C_VERSION and a file that
// is not a database are both left out rather than breaking the page.
TEST_F(CompetitionList, OrdersByDateThenNameAndLeavesOutOtherVersionsAndBrokenFiles) {
    NewCompetition("Zulu Open", "2026-05-01");
    NewCompetition("Bravo Cup", "2026-05-01");
    NewCompetition("Early Bird", "2026-01-15");
    std::string upgraded = NewCompetition("Old Format", "2026-02-01");
    Run(upgraded, "UPDATE COMPETITION SET C_VERSION='16.22'");
    dir.Write("competitions/broken.FDB", "this is not a database");

    std::string page = CompetitionListPage("");
    auto early = page.find("Early Bird"), bravo = page.find("Bravo Cup"),
         zulu = page.find("Zulu Open");
    ASSERT_NE(early, std::string::npos);
    ASSERT_NE(bravo, std::string::npos);
    ASSERT_NE(zulu, std::string::npos);
    EXPECT_LT(early, bravo);
    EXPECT_LT(bravo, zulu);
    EXPECT_THAT(page, Not(HasSubstr("Old Format")));
    EXPECT_THAT(page, Not(HasSubstr("broken")));
    // With an empty session the page asks for a login to sync and offers the fetch button.
    EXPECT_THAT(page, HasSubstr("<tl>Login to Sync</tl>"));
    EXPECT_THAT(page, HasSubstr("window.location.href='fetchcomp'"));
    EXPECT_THAT(page, HasSubstr("href='newcomp'"));
}

// Each of the seven row actions links to its page with the URL-encoded file followed by a bar, so
// each handler gets the file as its first parameter.
TEST_F(CompetitionList, RowCarriesSevenButtonsWithTheEncodedFile) {
    std::string file = NewCompetition("Bass Cup");
    std::string page = CompetitionListPage("SESSION1");
    std::string encoded = UrlEncode(file);
    for (const char* target : {"changecomp?", "synccomp?", "compteams?", "setasdefault?",
                               "sendresults?", "finalizecomp?", "confirmdeletecomp?"})
        EXPECT_THAT(page, HasSubstr(target + encoded + "|'")) << target;
    // With a session the sync link replaces the login prompt and the fetch button is gone.
    EXPECT_THAT(page, HasSubstr("<tl>Sync</tl>"));
    EXPECT_THAT(page, Not(HasSubstr("href='fetchcomp'")));
}

// An .FDB file directly in the competitions directory is accepted whether given as a full path,
// URL-encoded or bare, and every accepted form resolves to the same full path. Parent steps, other
// directories, other extensions and the empty name are refused.
TEST_F(CompetitionList, NamesFromOutsideResolveOnlyInsideTheCompetitionsDirectory) {
    std::string inside = StationPaths()->Competitions() + "abc.FDB";
    struct Case {
        std::string requested;
        bool accepted;
    } cases[] = {
        {inside, true},
        {UrlEncode(inside), true},
        {"abc.FDB", true},
        {StationPaths()->Competitions() + "../backup/abc.FDB", false},
        {"/etc/abc.FDB", false},
        {"../abc.FDB", false},
        {StationPaths()->Competitions() + "abc.txt", false},
        {StationPaths()->Competitions() + "..", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::string file;
        EXPECT_EQ(ResolveCompetitionFile(c.requested, file), c.accepted) << c.requested;
        if (c.accepted) {
            EXPECT_EQ(file, inside);
        }
    }
}

// A copy of a real competition in the backup folder is refused on its location alone, and the
// delete confirmation leaves the copy in place.
TEST_F(CompetitionList, PagesRefuseAFileOutsideTheCompetitionsDirectory) {
    std::string file = NewCompetition("Bass Cup");
    std::string outside = dir.File("backup/" + std::filesystem::path(file).filename().string());
    std::filesystem::copy_file(file, outside);
    TPageRequest request;
    request.Params = {outside};
    std::string page = Call("confirmdeletecomp", request);
    EXPECT_THAT(page, HasSubstr("not a competition file")) << page;
    EXPECT_TRUE(std::filesystem::exists(outside));
}

} // namespace
} // namespace ws
