/*
 * Tests TStationServices over a temporary station directory: starting and restarting in the
 * background with reread settings, recording and reopening the selected competition through the
 * state file, keeping a hand-set weigh-in date across restarts, and reopening a competition that
 * survives only as a backup. The published competition, the weigh-in date and the settings are
 * shared by the whole process, so TearDown resets all three after each test to keep tests from
 * affecting each other.
 */
#include "app/station_services.h"
#include "competition/backups.h"
#include "competition/comp_files.h"
#include "competition/current_competition.h"
#include "competition/station_hooks.h"
#include "support/program_state.h"
#include "support/reopen_state.h"
#include "support/settings.h"
#include "testkit/competition_file.h"
#include "testkit/station_dir.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace ws {
namespace {

using testkit::TempDir;

// 32 hexadecimal characters used as the competition file's stem; the state file records this stem.
constexpr const char* Guid = "0123456789abcdef0123456789abcdef";

class StationServicesTest : public ::testing::Test {
  protected:
    void TearDown() override {
        PublishCurrentCompetition(TCurrentCompetition{});
        FollowCalendarForWeighInDate();
        PublishSettings(TSettings{});
    }
    TempDir dir;
};

TEST_F(StationServicesTest, ARestartInTheBackgroundStartsAgainWithTheSavedSettings) {
    // PORT=0 leaves the choice of a free port to the system, so the tests check BoundPort only for
    // being positive.
    dir.Write("weighstation.ini", "[SETTINGS]\nPORT=0\n");
    TStationServices services(TStationPaths::At(dir.Path().string()));
    std::mutex mutex;
    std::condition_variable restarted;
    std::vector<std::string> lines;
    // The listener is called on the services' thread, so the lines are guarded by the mutex and
    // their arrival is signalled.
    services.SetRestartListener([&](const std::vector<std::string>& fresh) {
        std::lock_guard guard(mutex);
        lines = fresh;
        restarted.notify_all();
    });
    std::vector<std::string> first = services.StartServices();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "KFS Webserver Succesfully started!");
    EXPECT_GT(services.BoundPort(), 0);

    dir.Write("weighstation.ini", "[SETTINGS]\nPORT=0\nUNITS=1\nTAGFILTER=Zone A*\n");
    services.RestartInBackground();
    services.RestartInBackground(); // asked twice while settling: one restart
    {
        std::unique_lock lock(mutex);
        // Waits at most 10 seconds. The predicate covers a notify that came before the wait as
        // well as spurious wakeups.
        ASSERT_TRUE(
            restarted.wait_for(lock, std::chrono::seconds(10), [&] { return !lines.empty(); }));
    }
    EXPECT_EQ(lines.front(), "KFS Webserver Succesfully started!");
    // The Tag Filter line and UNITS=1 show that the restart reread the rewritten settings file.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Tag Filter=Zone A*"), lines.end());
    EXPECT_EQ(Settings()->UNITS, 1);
    EXPECT_GT(services.BoundPort(), 0);
}

TEST_F(StationServicesTest, TheSelectedCompetitionIsRecordedAndReopenedAfterARestart) {
    dir.Write(std::string("competitions/") + Guid + ".FDB", "database");
    const std::string file = dir.File(std::string("competitions/") + Guid + ".FDB");
    {
        TStationServices services(TStationPaths::At(dir.Path().string()));
        EXPECT_EQ(services.CompetitionToOpen(), "") << "nothing was selected before";
        // Selecting a competition writes its stem to the state file straight away, without a
        // start.
        StationHooks()->SelectionChanged(file);
    }
    // The state file holds the stem and a newline, not the path.
    EXPECT_EQ(dir.Read("weighstation.state"), std::string(Guid) + "\n");

    // A new process: no competition is current yet.
    {
        TStationServices services(TStationPaths::At(dir.Path().string()));
        // A new TStationServices turns the recorded stem back into the file's path among the
        // competitions.
        EXPECT_EQ(services.CompetitionToOpen(), file);
        // An empty selection clears the record, so the next instance has nothing to open.
        StationHooks()->SelectionChanged("");
    }
    TStationServices services(TStationPaths::At(dir.Path().string()));
    EXPECT_EQ(services.CompetitionToOpen(), "");
}

// A restart of the services keeps the competition in use, whatever the state file recorded.
TEST_F(StationServicesTest, ARestartOpensTheCurrentCompetition) {
    dir.Write(std::string("competitions/") + Guid + ".FDB", "database");
    dir.Write("weighstation.state", std::string(Guid) + "\n");
    TStationServices services(TStationPaths::At(dir.Path().string()));
    const std::string current = dir.File("competitions/other.FDB");
    // The published current competition comes before what the state file recorded.
    PublishCurrentCompetition(TCurrentCompetition{.CompFile = current});
    EXPECT_EQ(services.CompetitionToOpen(), current);
}

TEST_F(StationServicesTest, AHandSetWeighInDateSurvivesARestartOnTheSameDay) {
    dir.Write("weighstation.ini", "[SETTINGS]\nPORT=0\n");
    // Tomorrow, so the hand-set date differs from the calendar's.
    const TDate dayTwo{std::chrono::sys_days(Today()) + std::chrono::days(1)};
    {
        TStationServices services(TStationPaths::At(dir.Path().string()));
        SetWeighInDateByHand(dayTwo);
    }
    FollowCalendarForWeighInDate(); // as in a new process
    {
        TStationServices services(TStationPaths::At(dir.Path().string()));
        EXPECT_EQ(WeighInDate(), dayTwo);
        std::vector<std::string> lines = services.StartServices();
        // The last status line gives the date and says it was set by hand.
        EXPECT_EQ(lines.back(), "Weigh In Date=" + DateText(dayTwo) + " (set by hand)");
        FollowCalendarForWeighInDate(); // handed back to the calendar: kept so too
    }
    // Setting the date by hand with no services alive leaves nothing recorded, so the next
    // instance follows the calendar again.
    SetWeighInDateByHand(dayTwo); // no station running: nothing records it
    FollowCalendarForWeighInDate();
    TStationServices services(TStationPaths::At(dir.Path().string()));
    EXPECT_EQ(WeighInDate(), Today());
    EXPECT_FALSE(WeighInDateSetByHand());
}

TEST_F(StationServicesTest, ACompetitionCompletedWhileSelectedComesBackReadOnlyAfterARestart) {
    // Resets the shared test station to an empty one.
    testkit::EmptyStation();
    const TStationPaths paths = TStationPaths::At(testkit::Station().Path().string());
    std::string file = testkit::NewCompetitionFile(paths.Competitions());
    const std::string guid = std::filesystem::path(file).stem().string();
    // The backup is a zip named after the competition's stem in the backup folder.
    ASSERT_TRUE(ZipFiles(std::vector<std::string>{file}, paths.Backup() + guid + ".zip"));
    std::filesystem::remove(file); // completed: only its backup is left
    // The state file records a path that no longer exists.
    ASSERT_TRUE(SaveSelectedCompetition(ReopenStatePath(paths.SettingsFile()), file));

    TStationServices services(paths);
    const std::string reopened = services.CompetitionToOpen();
    // What reopens is a final copy taken from the backup, with the same stem as the original.
    EXPECT_TRUE(IsFinalCopy(reopened)) << reopened;
    EXPECT_EQ(std::filesystem::path(reopened).stem().string(), guid);
    EXPECT_FALSE(std::filesystem::exists(file)) << "never back among the competitions";
}

} // namespace
} // namespace ws
