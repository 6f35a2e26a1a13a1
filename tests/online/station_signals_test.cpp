// A station with its window, on the offscreen platform, ended by SIGTERM (a computer shutting
// down) or SIGINT (Ctrl+C) while a competition is open: it stops in an orderly way, and the
// next start asks nothing about another instance (a dialog would keep its pages from starting).
#include "station_process.h"
#include "support/instance_lock.h"
#include "support/reopen_state.h"
#include "testkit/competition_file.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"

#include <gtest/gtest.h>

#include <csignal>

namespace ws {
namespace {

using testkit::Exec;
using testkit::TStationProcess;

constexpr int Rounds = 10;
constexpr auto StopWithin = std::chrono::seconds(5);

class WindowStationEnd : public ::testing::TestWithParam<int> {};

TEST_P(WindowStationEnd, StopsPromptlyWithACompetitionOpenAndTheNextStartAsksNothing) {
    testkit::TempDir root;
    TStationProcess station(root.Path().string() + "/station");
    // The offscreen platform draws nowhere; a named display only makes the station choose its
    // window.
    station.AddEnvironment({{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":offscreen"}});
    std::string file = testkit::NewCompetitionFile(station.File("competitions/"));
    Exec(file, "UPDATE COMPETITION SET C_NAME='Signal Cup'");
    ASSERT_TRUE(SaveSelectedCompetition(ReopenStatePath(station.File("weighstation.ini")), file));

    for (int round = 0; round < Rounds; ++round) {
        ASSERT_TRUE(station.Start({})) << "round " << round << "\n" << station.Output();
        ASSERT_THAT(station.Get("").Body, HasSubstr("Signal Cup")) << "round " << round;
        ASSERT_TRUE(station.EndBy(GetParam(), StopWithin)) << "round " << round << " did not stop\n"
                                                           << station.Output();
        // A lock left behind would make the next start ask about another instance.
        ASSERT_EQ(TInstanceLock(station.Dir()).State(), TLockState::Free) << "round " << round;
    }
    ASSERT_TRUE(station.Start({})) << station.Output();
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowStationEnd, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

} // namespace
} // namespace ws
