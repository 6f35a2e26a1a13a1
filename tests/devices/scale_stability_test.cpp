/*
 * Feeds scale lines through ScaleLineReading into a TStabilityCheck, moving a fake clock forward
 * by a fixed step after each reading. After every reading it checks whether the check reports
 * moving or a stable weight, and it counts how often Add said the state changed. A second test
 * drives Clear with a tiny configuration. A third exercises the shared scale state, where a hold
 * freezes the shown weight until it is released.
 */
#include "devices/scale_stability.h"
#include "devices/scale_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ws {
namespace {

using namespace std::chrono_literals;
using TClock = TStabilityCheck::TClock;

// One reading every step: what the scale sends, and the state the check should report after it.
struct TStep {
    std::string Line;
    std::string After; // "moving" or the stable weight
};

struct TStabilityCase {
    const char* Name;
    const char* Format;
    std::chrono::milliseconds Every;
    std::vector<TStep> Steps;
    // Counts the true returns from Add. Each switch between moving and stable adds one, and so
    // does a new weight while stable. Staying moving from the start adds none.
    int Reports; // how often the check said its state changed
};

// In the first case readings come 200 ms apart, and the agreeing run starts at the third reading,
// at 0.4 s. By the seventh reading the run has five readings but covers only 0.8 s. The eighth, at
// 1.4 s, is the first to cover a full second, so the weight settles there. Later readings within 5
// g keep the same weight and add no report.
const TStabilityCase StabilityCases[] = {
    {"settles after five readings over a second",
     "A12E",
     200ms,
     {{"WN 1.200kg", "moving"},
      {"WN 2.600kg", "moving"},
      {"WN 2.500kg", "moving"},
      {"WN 2.503kg", "moving"},
      {"WN 2.501kg", "moving"},
      {"WN 2.502kg", "moving"},
      {"WN 2.500kg", "moving"}, // five within 5 g, but only 0.8 s so far
      {"WN 2.501kg", "2.501"},
      {"WN 2.502kg", "2.501"},
      {"WN 2.499kg", "2.501"}},
     1},
    {"five readings in under the span are not enough",
     "A12E",
     100ms,
     {{"WN 3kg", "moving"},
      {"WN 3kg", "moving"},
      {"WN 3kg", "moving"},
      {"WN 3kg", "moving"},
      {"WN 3kg", "moving"},
      {"WN 3kg", "moving"}},
     0},
    {"a swinging bag never settles",
     "A12E",
     300ms,
     {{"WN 2.400kg", "moving"},
      {"WN 2.410kg", "moving"},
      {"WN 2.400kg", "moving"},
      {"WN 2.410kg", "moving"},
      {"WN 2.400kg", "moving"},
      {"WN 2.410kg", "moving"},
      {"WN 2.400kg", "moving"},
      {"WN 2.410kg", "moving"}},
     0},
    {"a slow drift moves the window and never settles",
     "GBK_GFK",
     300ms,
     {{"Net 1.000 kg", "moving"},
      {"Net 1.002 kg", "moving"},
      {"Net 1.004 kg", "moving"},
      {"Net 1.006 kg", "moving"},
      {"Net 1.008 kg", "moving"},
      {"Net 1.010 kg", "moving"},
      {"Net 1.012 kg", "moving"}},
     0},
    {"a bump after settling is moving, then settles again",
     "A12E",
     300ms,
     {{"WN 1kg", "moving"},
      {"WN 1kg", "moving"},
      {"WN 1kg", "moving"},
      {"WN 1kg", "moving"},
      {"WN 1kg", "1.000"},
      {"WN 1.5kg", "moving"},
      {"WN 1.5kg", "moving"},
      {"WN 1.5kg", "moving"},
      {"WN 1.5kg", "moving"},
      {"WN 1.5kg", "1.500"}},
     3},
    {"the scale's own flag is believed at once",
     "A12E",
     10ms,
     {{"US,GS,WN 1.300kg", "moving"},
      {"ST,GS,WN 1.250kg", "1.250"},
      {"ST,GS,WN 1.250kg", "1.250"},
      {"ST,GS,WN 1.900kg", "1.900"}, // stable again at another weight
      {"US,GS,WN 1.900kg", "moving"},
      {"OL,GS,WN 9999kg", "moving"}},
     3},
    {"unsteady from the scale outweighs a steady run",
     "A12E",
     400ms,
     {{"US,GS,WN 2kg", "moving"},
      {"US,GS,WN 2kg", "moving"},
      {"US,GS,WN 2kg", "moving"},
      {"US,GS,WN 2kg", "moving"},
      {"US,GS,WN 2kg", "moving"},
      {"US,GS,WN 2kg", "moving"}},
     0},
};

TEST(ScaleStability, ReadingSequences) {
    for (const auto& c : StabilityCases) {
        TStabilityCheck check;
        // The clock starts at the epoch and moves by Every after each reading, so reading i is
        // timed at i times Every.
        TClock::time_point now{};
        int reports = 0;
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            auto reading = ScaleLineReading(c.Steps[i].Line, c.Format);
            ASSERT_TRUE(reading) << c.Name;
            if (check.Add(*reading, now)) ++reports;
            std::string shown = check.Current().Stable ? check.Current().Weight : "moving";
            EXPECT_EQ(shown, c.Steps[i].After) << c.Name << ", reading " << i + 1;
            now += c.Every;
        }
        EXPECT_EQ(reports, c.Reports) << c.Name;
    }
}

TEST(ScaleStability, ClearingAfterAnUnplugStartsOver) {
    // Two readings, a 1 g tolerance and no minimum span make the second identical reading, at the
    // same instant, enough to settle, so Add returns true on it.
    TStabilityCheck check({.Readings = 2, .Tolerance = 0.001, .Span = 0ms});
    TClock::time_point now{};
    auto reading = *ScaleLineReading("WN 4kg", ScaleFormatA12E);
    EXPECT_FALSE(check.Add(reading, now));
    EXPECT_TRUE(check.Add(reading, now));
    // Clear returns true because the check was stable and now is not. The earlier run is
    // forgotten, so the next reading starts a run of one.
    EXPECT_TRUE(check.Clear());
    EXPECT_FALSE(check.Current().Stable);
    EXPECT_FALSE(check.Add(reading, now)) << "one reading after the unplug is not a run";
}

TEST(ScaleState, AHoldIsRefusedWhileMovingAndKeepsItsWeight) {
    // The scale state is shared program-wide, so it is reset first to start from moving.
    ResetScaleState();
    EXPECT_EQ(ScaleStateText(), "moving");
    TResult refused = HoldScaleWeight();
    EXPECT_FALSE(refused.Ok);
    EXPECT_NE(refused.Message.find("moving"), std::string::npos) << refused.Message;

    PublishScaleStability({true, "2.345"});
    EXPECT_EQ(ScaleStateText(), "stable 2.345");
    ASSERT_TRUE(HoldScaleWeight().Ok);
    // An empty stability means moving. The hold must outlast it and the later stable 7.000. A
    // second hold keeps 2.345 rather than taking 7.000.
    PublishScaleStability({});
    PublishScaleStability({true, "7.000"});
    EXPECT_TRUE(HoldScaleWeight().Ok) << "holding again keeps the first hold";
    EXPECT_EQ(ScaleStateText(), "held 2.345");

    // Releasing shows the latest published state, 7.000, not the held weight.
    ReleaseScaleHold();
    EXPECT_EQ(ScaleStateText(), "stable 7.000");
    ResetScaleState();
    EXPECT_EQ(ScaleStateText(), "moving");
}

} // namespace
} // namespace ws
