#include "online/master_results.h"
#include "online/slave_send.h"
#include "online/station_pages.h"
#include "online_fixture.h"
#include "station_ids.h"

#include <thread>

namespace ws {
namespace {

using testkit::Has;
using testkit::OnlineTest;

using testkit::MasterId;
using testkit::SlaveId;

class MultiStation : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // Tests that also need a master switch with AsMaster once the slave part is done.
        AsSlave();
    }
    void TearDown() override {
        // Waiting first keeps a send thread from running on after the base tear-down has replaced
        // the settings and hooks it reads.
        WaitUntilSent();
        OnlineTest::TearDown();
    }
    // MASTERID holds the station's own id and SLAVEID the id it follows. An empty followed id
    // gives the case where nothing may be sent.
    void AsSlave(const std::string& followed = MasterId) {
        UseSettings([&](TSettings& s) {
            s.MODE = 3;
            s.MASTERID = SlaveId;
            s.SLAVEID = followed;
        });
    }
    void AsMaster() {
        UseSettings([](TSettings& s) {
            s.MODE = 2;
            s.MASTERID = MasterId;
        });
    }
    // A competition of tournament 4711 with the service's team and species ids.
    std::string Competition(const std::string& tourLink = "4711") {
        std::string file = NewCompetition(tourLink);
        Run(file, testkit::InsertTeam({.Id = 501, .Name = "Hooked"}));
        Run(file, testkit::InsertTeam({.Id = 502, .Name = "Sinkers"}));
        Run(file, testkit::InsertSpecies(9, 1, "Bass"));
        return file;
    }
    // Ids run from 1 to count. Odd ids go to team 501 and even ids to team 502, so six weigh-ins
    // give three to each team.
    void WeighIns(const std::string& file, int count) {
        for (int id = 1; id <= count; ++id)
            Run(file, testkit::InsertWeighIn({.Team = id % 2 ? 501 : 502,
                                              .Species = 9,
                                              .Weight = 1.5,
                                              .Points = 2,
                                              .When = "NOW",
                                              .Id = id,
                                              .TourLink = 4711}));
    }
    bool WaitUntilSent() {
        // Polls every 10 ms, up to 3000 times (about 30 s), and returns whether the send has
        // finished.
        for (int i = 0; i < 3000 && SendRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !SendRunning();
    }
    // The progress while the slow weigh-in waits for its answer. The wait is generous: under
    // the sanitizers on a busy machine the first 39 sends alone can take many seconds.
    int ProgressAtSlowWeighIn() {
        std::string slow = service.Get().SlowWeighIn;
        for (int i = 0; i < 12000; ++i) {
            for (const auto& request : service.ReceivedAt("/updatefromslave"))
                if (Has(request.Query, "W%5FID=" + slow + "&")) return SendProgress();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    // Runs the getprogress handler directly rather than through the router, and passes its HTTP
    // status back through status.
    std::string Progress(int& status) {
        TPageResponse response;
        for (const auto& route : MultiStationDataRoutes())
            if (route.Name == "getprogress") {
                std::string answer = route.Handler(TPageRequest{}, response);
                status = response.StatusCode;
                return answer;
            }
        return "<no route>";
    }
};

// Weigh-ins 37 to 39 are refused before the slow 40th is sent. The 90 expected while it waits
// equals the 36 accepted out of 40.
TEST_F(MultiStation, FortyWeighInsOfWhichFourAreRefusedEndAtNinetyThenFinished) {
    std::string file = Competition();
    WeighIns(file, 40);
    EditContent([](auto& c) {
        c.RefusedWeighIns = {"37", "38", "39", "40"};
        c.SlowWeighIn = "40";
    });
    std::string page = SendToMaster(file, "S3SSION42");
    EXPECT_THAT(page, HasSubstr("<progress id=\"progressbar\" value=\"0\" max=\"100\">")) << page;
    EXPECT_THAT(page, HasSubstr("url        : \"getprogress?sendtomaster&\","));
    EXPECT_EQ(ProgressAtSlowWeighIn(), 90);
    int status = 0;
    EXPECT_EQ(Progress(status), "90");
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(WaitUntilSent());
    // When finished, the internal progress is 101, while the route reports "100" with status 401
    // instead of 200.
    EXPECT_EQ(SendProgress(), 101);
    EXPECT_EQ(Progress(status), "100");
    EXPECT_EQ(status, 401);

    auto sent = service.ReceivedAt("/updatefromslave");
    ASSERT_EQ(sent.size(), 40u);
    // The line as encoded: "=" and "&" kept, "_" and "|" escaped.
    EXPECT_TRUE(sent[0].Query.starts_with("sessionid=S3SSION42&W%5FID=")) << sent[0].Query;
    EXPECT_THAT(sent[0].Query, HasSubstr("&w%5Fmasterid=222-222-222&w%5Fslaveid=111-111-111&"));
    // Only the 36 accepted weigh-ins get a posted link above zero. The refused weigh-in 40 ends at
    // -1.
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM WEIGHIN WHERE W_POSTED_LINK > 0"), "36");
    EXPECT_EQ(Value(file, "SELECT W_POSTED_LINK FROM WEIGHIN WHERE W_ID = 40"), "-1");
}

TEST_F(MultiStation, ASecondSendStartsAtZeroAndNoTwoSendsRunAtOnce) {
    std::string file = Competition();
    WeighIns(file, 3);
    SendToMaster(file, "S3SSION42");
    ASSERT_TRUE(WaitUntilSent());
    ASSERT_EQ(SendProgress(), 101);
    std::string first = Value(file, "SELECT W_POSTED_LINK FROM WEIGHIN WHERE W_ID = 1");

    // Making weigh-in 1 slow keeps the second send running long enough for the third request to
    // meet it.
    EditContent([](auto& c) { c.SlowWeighIn = "1"; });
    service.ClearRecords();
    SendToMaster(file, "S3SSION42");
    // A new send restarts at 0 instead of keeping the 101 left by the first.
    EXPECT_EQ(SendProgress(), 0);
    std::string refused = SendToMaster(file, "S3SSION42");
    EXPECT_THAT(refused, HasSubstr("still running")) << refused;
    ASSERT_TRUE(WaitUntilSent());
    EXPECT_EQ(service.ReceivedAt("/updatefromslave").size(), 3u);
    // Sent again, the weigh-in keeps the id the service gave it.
    EXPECT_EQ(Value(file, "SELECT W_POSTED_LINK FROM WEIGHIN WHERE W_ID = 1"), first);
}

// With an empty followed id, the message ends right after "SlaveID=" and no request is made.
TEST_F(MultiStation, WithoutTheFollowedMasterNothingIsSent) {
    AsSlave("");
    std::string file = Competition();
    WeighIns(file, 2);
    EXPECT_EQ(SendToMaster(file, "S3SSION42"),
              std::string("Nothing updated for MasterID=") + SlaveId + " SlaveID=");
    EXPECT_TRUE(service.Received().empty());
}

TEST_F(MultiStation, ADatabaseErrorIsShownAsTextAndNothingIsSent) {
    // The database's message names the file, whose name may hold markup.
    std::string page = SendToMaster(dir.File("no<b>such</b>.fdb"), "S3SSION42");
    EXPECT_THAT(page, HasSubstr("Nothing updated for MasterID=")) << page;
    EXPECT_THAT(page, HasSubstr("no&lt;b&gt;such")) << page;
    EXPECT_THAT(page, Not(HasSubstr("<b>"))) << page;
    EXPECT_TRUE(service.Received().empty());
}

// Fetching twice must still leave six rows, so a repeated fetch updates rows instead of adding
// them.
TEST_F(MultiStation, TheMasterMergesItsSlavesWeighInsOnceHoweverOftenItFetches) {
    std::string slave = Competition();
    WeighIns(slave, 6);
    SendToMaster(slave, "S3SSION42");
    ASSERT_TRUE(WaitUntilSent());

    AsMaster();
    std::string master = Competition();
    for (int round = 0; round < 2; ++round) {
        std::string page = FetchResultsPage("S3SSION42", master);
        EXPECT_THAT(page, Not(HasSubstr("Could not Process File"))) << page;
        EXPECT_EQ(Value(master, "SELECT COUNT(*) FROM WEIGHIN"), "6") << round;
    }
    ASSERT_EQ(service.ReceivedAt("/tmp/getmasterresults_111-111-111_4711.zip").size(), 2u);
    // Team 501 has weigh-ins 1, 3 and 5, giving 3 fish. Team 502 has 2, 4 and 6 at 1.5 each,
    // giving 4.5.
    EXPECT_EQ(Value(master, "SELECT T_FISH FROM TEAM WHERE T_ID = 501"), "3");
    EXPECT_EQ(Value(master, "SELECT T_WEIGHT FROM TEAM WHERE T_ID = 502"), "4.5");
    EXPECT_EQ(Value(master, "SELECT COUNT(*) FROM WEIGHIN WHERE W_SPECIES_LINK = 9 AND "
                            "W_POSTED_LINK > 5000"),
              "6");
    std::string script = dir.Read("tmp/addweight.sql");
    // The generated merge script matches rows on W_POSTED_LINK, the id the service gave each slave
    // weigh-in.
    EXPECT_THAT(script, HasSubstr("matching (W_POSTED_LINK);")) << script;
}

// Tournament -1 is still asked for. A station id holding a path, or one with two digits in its
// first group, is refused before any request is sent.
TEST_F(MultiStation, IdentifiersThatWouldBeFileNamesAreChecked) {
    struct Case {
        const char* name;
        std::string masterId;
        std::string tourLink;
        bool asked;
    } cases[] = {{"tournament -1", MasterId, "-1", true},
                 {"station id with a path", "../1-111-111", "4711", false},
                 {"short station id", "11-111-111", "4711", false}};
    for (const auto& c : cases) {
        service.ClearRecords();
        UseSettings([&](TSettings& s) { s.MASTERID = c.masterId; });
        TCompRec record;
        record.TourLink = c.tourLink;
        (void)GetMasterResults("S3SSION42", record);
        EXPECT_EQ(!service.Received().empty(), c.asked) << c.name;
    }
    // "-1" counts as a tour link, while a bare "-" or a number followed by letters does not.
    EXPECT_FALSE(IsTourLink("12a"));
    EXPECT_FALSE(IsTourLink("-"));
    EXPECT_TRUE(IsTourLink("-1"));
}

TEST_F(MultiStation, AMergeThatFailsChangesNothingAndKeepsTheArchive) {
    std::string slave = Competition();
    WeighIns(slave, 2);
    SendToMaster(slave, "S3SSION42");
    ASSERT_TRUE(WaitUntilSent());
    AsMaster();
    // The master has no team 502: the second weigh-in cannot be merged, so neither is.
    std::string master = NewCompetition("4711");
    Run(master, testkit::InsertTeam({.Id = 501, .Name = "Hooked"}));
    Run(master, testkit::InsertSpecies(9, 1, "Bass"));
    std::string page = FetchResultsPage("S3SSION42", master);
    EXPECT_THAT(page, HasSubstr("Could not Process File")) << page;
    // No row was merged, not even the one for team 501, so the merge applies all rows or none.
    EXPECT_EQ(Value(master, "SELECT COUNT(*) FROM WEIGHIN"), "0");
    bool archiveKept = false;
    // The archive is searched for under its saved name, resultsfor_…, not the getmasterresults_…
    // name it was requested by, and in any subdirectory of tmp.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(StationPaths()->Tmp()))
        archiveKept |= entry.path().filename() == "resultsfor_111-111-111_4711.zip";
    EXPECT_TRUE(archiveKept);
}

} // namespace
} // namespace ws
