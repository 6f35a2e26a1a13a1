// Finalising while other work on the same competition is under way: a slave's final send while
// an earlier send still runs, and the results archive while the upload-file worker writes.
#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "online/lan_archives.h"
#include "online/slave_send.h"
#include "online_fixture.h"
#include "station_ids.h"

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace ws {
namespace {

using testkit::Has;
using testkit::OnlineTest;

class Finalise : public OnlineTest {
  protected:
    void TearDown() override {
        (void)TSendSlaveData::WaitUntilDone(std::chrono::seconds(60));
        OnlineTest::TearDown();
    }
    void As(int mode) {
        UseSettings([&](TSettings& s) {
            s.MODE = mode;
            s.MASTERID = testkit::SlaveId;
            s.SLAVEID = testkit::MasterId;
        });
    }
    std::string Competition() {
        std::string file = NewCompetition("4711");
        Run(file, testkit::InsertTeam({.Id = 501, .Name = "Hooked"}));
        Run(file, testkit::InsertSpecies(9, 1, "Bass"));
        return file;
    }
    void WeighIn(const std::string& file, int id) {
        Run(file, testkit::InsertWeighIn({.Team = 501,
                                          .Species = 9,
                                          .Weight = 1.5,
                                          .Points = 2,
                                          .When = "NOW",
                                          .Id = id,
                                          .TourLink = 4711}));
    }
    bool Received(int weighInId) {
        for (const auto& request : service.ReceivedAt("/updatefromslave"))
            if (Has(request.Query, "W%5FID=" + std::to_string(weighInId) + "&")) return true;
        return false;
    }
    bool WaitUntilReceived(int weighInId) {
        for (int i = 0; i < 6000 && !Received(weighInId); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Received(weighInId);
    }
    std::string ArchiveAction(const std::string& file) {
        TArchiveHeader header;
        return ReadArchiveHeader(WithExtension(file, ".upl"), header) ? header.Action : "<none>";
    }
};

// Weigh-ins entered after the running send began reach the master all the same; the page says
// whether the final send waited for the running one or was queued behind it.
TEST_F(Finalise, ASlavesFinalSendDuringARunningSendIsSentAfterIt) {
    struct Case {
        const char* name;
        std::chrono::milliseconds wait;
        const char* page;
    } cases[] = {
        {"the running send ends within the wait", std::chrono::seconds(30), "after the send"},
        {"the running send outlasts the wait", std::chrono::milliseconds(0), "queued"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        As(3);
        service.ClearRecords();
        EditContent([](auto& content) {
            content.SlowWeighIn = "1";
            content.SlowMilliseconds = 1500;
        });
        std::string file = Competition();
        WeighIn(file, 1);
        WeighIn(file, 2);
        SendToMaster(file, "S3SSION42");
        ASSERT_TRUE(service.WaitFor("/updatefromslave", 1, std::chrono::seconds(60)));
        ASSERT_TRUE(SendRunning());
        WeighIn(file, 3);

        auto hooks = *StationHooks();
        hooks.FinalSlaveSend = [&](const std::string& f, const std::string& session) {
            return SendFinalToMaster(f, session, c.wait);
        };
        InstallStationHooks(hooks);
        std::string page = FinaliseCompetition(file, "S3SSION42");
        EXPECT_THAT(page, HasSubstr(c.page)) << page;
        EXPECT_FALSE(fs::exists(file)) << "archived";
        EXPECT_TRUE(WaitUntilReceived(3));
        ASSERT_TRUE(TSendSlaveData::WaitUntilDone(std::chrono::seconds(60)));
        EXPECT_EQ(SendProgress(), 101);
    }
}

// After the FINAL archive is written, the upload-file worker's UPDATE of the same competition
// (a weigh-in just before finalising) never takes its place.
TEST_F(Finalise, TheFinalArchiveIsNeverReplacedByAnUpdate) {
    As(2);
    std::string file = Competition();
    WeighIn(file, 1);
    std::atomic<bool> finalised{false};
    std::thread writer([&] {
        while (!finalised)
            QueueResultsUpdate(file);
    });
    (void)FinaliseCompetition(file, "");
    finalised = true;
    writer.join();
    EXPECT_EQ(ArchiveAction(file), "FINAL");
    // A weigh-in whose update is written only now.
    QueueResultsUpdate(file);
    EXPECT_EQ(ArchiveAction(file), "FINAL");
}

} // namespace
} // namespace ws
