#include "app/station_wiring.h"
#include "competition/station_hooks.h"
#include "testkit/competition_file.h"
#include "testkit/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ws {
namespace {

struct THookState {
    const char* Name;
    bool Filled;
};

// A hook left empty is silently skipped by its caller (a weigh-in that never reaches the
// online service), so every one is checked by name.
std::vector<THookState> Hooks(const TStationHooks& h) {
    return {{"RefreshResultsAndDashboard", bool(h.RefreshResultsAndDashboard)},
            {"FillReportFragments", bool(h.FillReportFragments)},
            {"ResultsMenu", bool(h.ResultsMenu)},
            {"WeighStationPage", bool(h.WeighStationPage)},
            {"ListTournaments", bool(h.ListTournaments)},
            {"FinalSlaveSend", bool(h.FinalSlaveSend)},
            {"SelectionChanged", bool(h.SelectionChanged)},
            {"WriteUploadFile", bool(h.WriteUploadFile)},
            {"FinishUploadFiles", bool(h.FinishUploadFiles)},
            {"RestartServices", bool(h.RestartServices)},
            {"Printers", bool(h.Printers)},
            {"SerialPorts", bool(h.SerialPorts)}};
}

TEST(StationWiring, FillsEveryHookAndTakesThemAwayAgain) {
    testkit::TempDir dir;
    const TStationPaths paths = TStationPaths::At(dir.Path().string());
    int restarts = 0;
    {
        TStationWiring wiring(paths, [&] { ++restarts; });
        auto hooks = StationHooks();
        for (const THookState& hook : Hooks(*hooks))
            EXPECT_TRUE(hook.Filled) << hook.Name << " is not wired";
        hooks->RestartServices();
        EXPECT_EQ(restarts, 1);
    }
    for (const THookState& hook : Hooks(*StationHooks()))
        EXPECT_FALSE(hook.Filled) << hook.Name << " outlived the wiring";
}

// The upload file is written on the wiring's worker, after the weigh-in's answer; the web
// server's last upload scan must find it, so finishing waits for it.
TEST(StationWiring, AQueuedUploadFileIsWrittenBeforeFinishingReturns) {
    testkit::TCompetitionFile comp;
    const std::filesystem::path upload =
        std::filesystem::path(comp.File()).replace_extension(".upl");
    TStationWiring wiring(TStationPaths::At(comp.Dir().Path().string()));
    auto hooks = StationHooks();
    for (int weighIn = 0; weighIn < 3; ++weighIn)
        hooks->WriteUploadFile(comp.File());
    hooks->FinishUploadFiles();
    EXPECT_TRUE(std::filesystem::is_regular_file(upload));
}

} // namespace
} // namespace ws
