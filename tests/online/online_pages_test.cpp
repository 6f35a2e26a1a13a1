#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "competition/comp_rec.h"
#include "online/online_service.h"
#include "online_fixture.h"

namespace ws {
namespace {

using testkit::OnlineTest;

using Members = std::map<std::string, std::string>;

// Member names are the prefix plus a fixed suffix, so the same content serves the tournament_
// archive for fetch and the gettournament_ archive for sync. In a team line, the sixth field is
// the tag that the tests read back from T_TAG.
Members Tournament(const std::string& prefix, const std::string& teams) {
    return {{prefix + "_tournament.txt",
             "Name=Dam Derby\nCountry=South Africa\nProvince=Free State\nVenue=Gariep\n"
             "CompStart=06:00\nCompEnd=15:00\nTourID=4711\nMinTeamMembers=1\n"
             "MaxTeamMembers=2\n"},
            {prefix + "_rules.txt", "<ol><li>Be kind</li></ol>"},
            {prefix + "_organisors.txt", "Club"},
            {prefix + "_categories.txt", "Open\nJunior\n"},
            {prefix + "_divisions.txt", "ZA\n"},
            {prefix + "_gprules.txt", "downloadtags=1\ntourterm=BOAT\nexpression=numfish * 3\n"},
            {prefix + "_teams.txt", teams},
            {prefix + "_anglers.txt", "1,Ann,501,91,Skipper%2C 20%25 lucky\n2,Bob,502,92,\n"},
            {prefix + "_species.txt", "Bass,1,9\nCarp,2,10\n"},
            {"BOAT.lang", "Team=Boat\n"}};
}

// The tags are a12, B3 and A7. The sync test expects filter "A" to keep the lower-case a12, so the
// filter match ignores case.
const char* const ThreeTeams = "501,4711,Hooked,Open,ZA,a12,0\n502,4711,Sinkers,Junior,ZA,B3,0\n"
                               "503,4711,Reelers,Open,ZA,A7,0\n";

// The argument becomes the only page parameter: an archive name for fetch, a competition file for
// sync.
TPageRequest WithSession(const std::string& first = "") {
    TPageRequest request;
    request.SessionId = "S3SSION42"; // cookies come back upper-cased
    request.UserName = "ANN";
    if (!first.empty()) request.Params = {first};
    return request;
}

class Pages : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        EditContent([](auto& c) {
            c.Archives["tournament_4711.zip"] =
                testkit::ZipBytes(Tournament("tournament", ThreeTeams));
        });
    }
    // Fetches the stand-in's tournament into a new competition.
    std::string Fetched() {
        // Returns a file only when exactly one competition exists. If the fetch made none, or
        // there are several, callers get "" and their ASSERT_FALSE fails.
        Call("fetch", WithSession("tournament_4711.zip"));
        auto files = CompetitionFiles();
        return files.size() == 1 ? files.front() : "";
    }
    // Counts only the top-level entries of tmp, which is enough to see a leftover archive or
    // unpacked member.
    std::size_t TmpEntries() {
        std::size_t n = 0;
        for ([[maybe_unused]] auto& entry :
             std::filesystem::directory_iterator(StationPaths()->Tmp()))
            ++n;
        return n;
    }
};

TEST_F(Pages, LoginSetsTheCookiesAndShowsTheTournaments) {
    TPageRequest request;
    request.Method = "POST";
    request.PostFields = {"email=ann@example.org", "password=pa|ss word#1"};
    TPageResponse response;
    std::string page = Call("tfnlogin", request, response);
    // The cookie holds the user name as the service returns it ("Ann"), not the posted email.
    EXPECT_EQ(response.Headers, (std::vector<std::string>{"Set-Cookie: SESSIONID=S3SSION42",
                                                          "Set-Cookie: USERNAME=Ann"}));
    EXPECT_THAT(page, HasSubstr("fetch?tournament_4711.zip")) << page;

    request.PostFields = {"email=ann@example.org", "password=wrong"};
    TPageResponse refused;
    page = Call("tfnlogin", request, refused);
    EXPECT_TRUE(refused.Headers.empty());
    EXPECT_THAT(page, HasSubstr("error: Wrong email or password")) << page;
    EXPECT_THAT(page, HasSubstr("action=\"tfnlogin?\"")) << page;
}

TEST_F(Pages, LogoutClearsTheCookiesAndTellsTheService) {
    TPageResponse response;
    std::string page = Call("tfnlogout", WithSession(), response);
    EXPECT_EQ(page, " Good bye..ANN");
    EXPECT_EQ(response.Headers,
              (std::vector<std::string>{"Set-Cookie: SESSIONID=", "Set-Cookie: USERNAME="}));
    ASSERT_EQ(service.ReceivedAt("/remotelogout").size(), 1u);
    // The logout query is the session id followed by "|".
    EXPECT_EQ(service.ReceivedAt("/remotelogout")[0].Query, "S3SSION42|");
}

TEST_F(Pages, TournamentListOrLoginWhenTheSessionExpired) {
    std::string page = Call("fetchcomp", WithSession());
    EXPECT_THAT(page, HasSubstr("My Tournaments")) << page;
    EXPECT_THAT(page, HasSubstr("fetch?tournament_4711.zip"));

    TPageRequest expired = WithSession();
    expired.SessionId = "OLD";
    TPageResponse response;
    page = Call("fetchcomp", expired, response);
    EXPECT_THAT(page, HasSubstr("Email and Password")) << page;
    EXPECT_EQ(response.Headers,
              (std::vector<std::string>{"Set-Cookie: SESSIONID=", "Set-Cookie: USERNAME="}));
    EXPECT_THAT(Call("fetchcomp", TPageRequest{}), HasSubstr("id=\"getlogin\""));
}

TEST_F(Pages, FetchMakesACompetitionOfTheTournament) {
    std::string file = Fetched();
    ASSERT_FALSE(file.empty());
    auto sent = service.ReceivedAt("/tmp/tournament_4711.zip");
    ASSERT_EQ(sent.size(), 1u);
    // A fetch sends the session and the VersionControl() value, each followed by "|".
    EXPECT_EQ(sent[0].Query, "S3SSION42|" + VersionControl() + "|");
    TCompRec r = GetCompInfo(file);
    EXPECT_EQ(r.CompName, "Dam Derby");
    EXPECT_EQ(r.TourLink, "4711");
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM TEAM"), "3");
    EXPECT_EQ(Value(file, "SELECT T_TAG FROM TEAM WHERE T_ID = 502"), "B3");
    EXPECT_EQ(Value(file, "SELECT A_INFO FROM ANGLERS WHERE A_NAME = 'Ann'"), "Skipper, 20% lucky");
    EXPECT_EQ(Value(file, "SELECT S_NAME FROM SPECIES WHERE S_ID = 10"), "Carp");
    // The language member is copied into lingo rather than loaded into the competition.
    EXPECT_EQ(dir.Read("lingo/BOAT.lang"), "Team=Boat\n");
    // The downloaded archive and its unpacked members are gone.
    EXPECT_EQ(TmpEntries(), 0u);
}

TEST_F(Pages, FetchRefusesNamesThatAreNoArchiveName) {
    // Each name fails before any request: a path, a separator, another extension, an empty base
    // name and a space.
    for (const char* name : {"../competitions/x.zip", "a/b.zip", "x.exe", ".zip", "a b.zip"}) {
        std::string page = Call("fetch", WithSession(name));
        EXPECT_THAT(page, HasSubstr("Failed to create competition")) << name << ": " << page;
    }
    EXPECT_TRUE(service.Received().empty());
    EXPECT_TRUE(CompetitionFiles().empty());
}

TEST_F(Pages, SyncAppliesTheTagFilterAndRemovesTeamsTheTournamentDropped) {
    std::string file = Fetched();
    ASSERT_FALSE(file.empty());
    UseSettings([](TSettings& s) { s.TAGFILTER = "A"; });
    // The tournament lost Reelers; the filter keeps a12 (Hooked) and drops B3 (Sinkers).
    EditContent([](auto& c) {
        // The new team list drops Reelers (503). Of the two teams left, the filter then removes
        // Sinkers.
        c.Archives["gettournament_4711.zip"] = testkit::ZipBytes(Tournament(
            "gettournament", "501,4711,Hooked,Open,ZA,a12,0\n502,4711,Sinkers,Junior,ZA,B3,0\n"));
    });
    std::string page = Call("synccomp", WithSession(file));
    EXPECT_THAT(page, Not(HasSubstr("Failed"))) << page;
    EXPECT_EQ(Value(file, "SELECT LIST(T_NAME) FROM TEAM"), "Hooked");
    EXPECT_EQ(TmpEntries(), 0u);
}

TEST_F(Pages, SyncFailsWholeWhenADroppedTeamHasWeighIns) {
    std::string file = Fetched();
    ASSERT_FALSE(file.empty());
    // Gives Reelers (503), which the new archive drops, a weigh-in. Removing that team must then
    // fail the whole sync.
    Run(file, "INSERT INTO WEIGHIN (W_COMPGUID, W_TOUR_LINK, W_TEAM_LINK, W_SPECIES_LINK, "
              "W_FISH, W_WEIGHT) SELECT C_COMPGUID, 4711, 503, 9, 1, 2.5 FROM COMPETITION");
    EditContent([](auto& c) {
        c.Archives["gettournament_4711.zip"] = testkit::ZipBytes(
            Tournament("gettournament",
                       "501,4711,Hooked Renamed,Open,ZA,a12,0\n502,4711,Sinkers,Junior,ZA,B3,0\n"));
    });
    std::string page = Call("synccomp", WithSession(file));
    // A page without the updatecomp link is the failed sync.
    EXPECT_THAT(page, Not(HasSubstr("updatecomp?"))) << page;
    // The team script rolled back whole: the rename did not happen and Reelers stays.
    EXPECT_EQ(Value(file, "SELECT T_NAME FROM TEAM WHERE T_ID = 501"), "Hooked");
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM TEAM"), "3");
}

TEST_F(Pages, SyncOfALocalCompetitionAsksForTournamentMinusOne) {
    std::string file = NewCompetition("-1");
    std::string page = Call("synccomp", WithSession(file));
    EXPECT_THAT(page, HasSubstr("Failed to Syncgronise :<tl>Unknown Error</tl> 404")) << page;
    EXPECT_EQ(service.ReceivedAt("/tmp/gettournament_-1.zip").size(), 1u);
    EXPECT_THAT(Call("synccomp", TPageRequest{}), HasSubstr("Email and Password"));
}

TEST_F(Pages, WithoutAnOnlineServiceThePagesSaySo) {
    UseSettings([](TSettings& s) { s.ONLINEURL.clear(); });
    for (const char* name : {"tfnlogin", "fetchcomp", "fetch", "synccomp"}) {
        std::string page = Call(name, WithSession("tournament_4711.zip"));
        EXPECT_THAT(page, HasSubstr(OfflineText)) << name << ": " << page;
    }
    TPageResponse response;
    Call("tfnlogout", WithSession(), response);
    // Logout still clears both cookies when offline, without contacting the service.
    EXPECT_EQ(response.Headers.size(), 2u);
    EXPECT_TRUE(service.Received().empty());
}

TEST_F(Pages, FinalisingWaitsForTheUploadOnlyWhenAServiceCanTakeIt) {
    // The upload page waits only when a service URL is set. Without one, the upload stays queued
    // and the page links back to the competition list.
    std::string page = UploadPage(NewCompetition(), "");
    EXPECT_THAT(page, HasSubstr("Waiting for competition to upload")) << page;
    UseSettings([](TSettings& s) { s.ONLINEURL.clear(); });
    page = UploadPage(NewCompetition(), "");
    EXPECT_THAT(page, Not(HasSubstr("Waiting for competition to upload"))) << page;
    EXPECT_THAT(page, HasSubstr("stays queued")) << page;
    EXPECT_THAT(page, HasSubstr("My Competitions")) << page;
}

TEST_F(Pages, TheCompetitionListShowsTheTournamentsOfTheSession) {
    std::string page = CompetitionListPage("S3SSION42");
    EXPECT_THAT(page, HasSubstr("tournament_4711.zip")) << page;
}

} // namespace
} // namespace ws
