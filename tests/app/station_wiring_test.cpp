#include "app/station_wiring.h"
#include "competition/station_hooks.h"
#include "testkit/temp_dir.h"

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
            {"SettingsPath", !h.SettingsPath.empty()},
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
        EXPECT_EQ(hooks->SettingsPath, paths.SettingsFile());
        hooks->RestartServices();
        EXPECT_EQ(restarts, 1);
    }
    for (const THookState& hook : Hooks(*StationHooks()))
        EXPECT_FALSE(hook.Filled) << hook.Name << " outlived the wiring";
}

} // namespace
} // namespace ws
