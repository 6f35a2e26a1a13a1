#include "devices/scale_format.h"
#include "devices/scale_thread.h"
#include "scale_pty.h"
#include "support/program_state.h"
#include "testkit/event_capture.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ws {
namespace {

using testkit::WaitFor;

// The weights a reader hands on, in order.
class TWeightLog {
  public:
    TWeightHandler Handler() {
        return [this](const std::string& weight) {
            std::lock_guard lock(mutex_);
            weights_.push_back(weight);
        };
    }
    std::vector<std::string> Weights() const {
        std::lock_guard lock(mutex_);
        return weights_;
    }
    bool Has(const std::string& weight) const {
        auto all = Weights();
        return std::find(all.begin(), all.end(), weight) != all.end();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> weights_;
};

class ScalePtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Scale.Start(error)) << error;
    }

    // The reader may open the port a moment after the test starts writing, and what was sent
    // before it opened is flushed: repeat a reading until it comes through.
    bool SendUntilSeen(const std::string& line, const std::string& weight) {
        return WaitFor([&] {
            Scale.Write(line);
            return Weights.Has(weight);
        });
    }
    bool AwaitCount(std::size_t count) {
        return WaitFor([&] { return Weights.Weights().size() >= count; });
    }

    testkit::TempDir Dir;
    testkit::TScalePty Scale{Dir.Path()};
    TWeightLog Weights;
};

TEST_F(ScalePtyTest, A12EReadingsArePassedOnOncePerChange) {
    TScaleThread reader(Scale.ReaderPath(), ScaleFormatA12E, Weights.Handler());
    ASSERT_TRUE(SendUntilSeen("ST,GS,WN   0.001kg\r\n", "0.001"));
    Scale.Write("ST,GS,WN   12.345kg\r\nST,GS,WN   12.345kg\r\n");
    Scale.Write("US,GS,WN  -0.005kg\r\n");
    Scale.Write("ST,GS,WN 1234.5kg\r\n");
    Scale.Write("ST,GS,WN 7.");
    Scale.Write("250kg\r\n\r\n");
    Scale.Write("garbage\r\n");
    Scale.Write("ST,GS,WN 1234567kg\r\n");
    std::vector<std::string> expected = {"0.001", "12.345", "-0.005",       "1,234.500",
                                         "7.250", "0.000",  "1,234,567.000"};
    ASSERT_TRUE(AwaitCount(expected.size()));
    EXPECT_EQ(Weights.Weights(), expected);
}

TEST_F(ScalePtyTest, GbkGfkReadingsArePassedOnOncePerChange) {
    TScaleThread reader(Scale.ReaderPath(), ScaleFormatGbkGfk, Weights.Handler());
    ASSERT_TRUE(SendUntilSeen("Net 0.001 kg\r\n", "0.001"));
    Scale.Write("Net 0.500 kg more text\r\nNet 0.500 kg\r\n");
    Scale.Write("Net -2.5 kg\r\n");
    Scale.Write("Net 10000 kg\r\n");
    std::vector<std::string> expected = {"0.001", "0.500", "-2.500", "10,000.000"};
    ASSERT_TRUE(AwaitCount(expected.size()));
    EXPECT_EQ(Weights.Weights(), expected);
}

TEST_F(ScalePtyTest, StationReaderKeepsScaleWeightTextAndSurvivesAnUnplug) {
    testkit::TEventCapture events;
    SetScaleWeightText(NoScaleWeight);
    TSettings settings;
    settings.SCALEACTIVE = true;
    settings.SCALEPORT = Scale.ReaderPath();
    auto reader = StartScaleReader(settings, Weights.Handler());
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(SendUntilSeen("ST,GS,WN 1.000kg\r\n", "1.000"));
    EXPECT_EQ(ScaleWeightText(), "1.000");

    Scale.Stop(); // the scale's cable is pulled
    ASSERT_TRUE(WaitFor([&] { return events.Contains("closed"); })) << events.All();
    EXPECT_EQ(ScaleWeightText(), "1.000") << "the last reading stays";

    std::string error;
    ASSERT_TRUE(Scale.Start(error)) << error; // and plugged in again
    ASSERT_TRUE(SendUntilSeen("ST,GS,WN 2.000kg\r\n", "2.000")) << events.All();
    EXPECT_EQ(ScaleWeightText(), "2.000");
    reader.reset(); // stops and joins
}

TEST(ScaleReader, PortThatAppearsLaterIsPickedUp) {
    testkit::TempDir dir;
    testkit::TEventCapture events;
    TWeightLog weights;
    testkit::TScalePty scale(dir.Path());
    TScaleThread reader(scale.ReaderPath(), ScaleFormatA12E, weights.Handler());
    ASSERT_TRUE(WaitFor([&] { return events.Contains("Cannot open"); })) << events.All();
    EXPECT_TRUE(weights.Weights().empty());

    std::string error;
    ASSERT_TRUE(scale.Start(error)) << error;
    EXPECT_TRUE(WaitFor([&] {
        scale.Write("WN 3.000kg\n");
        return weights.Has("3.000");
    }));
}

TEST(ScaleReader, WithoutAnActiveScaleTheWeightIsZero) {
    SetScaleWeightText("5.000");
    TSettings settings;
    settings.SCALEACTIVE = false;
    settings.SCALEPORT = "/dev/ttyS0";
    EXPECT_EQ(StartScaleReader(settings), nullptr);
    EXPECT_EQ(ScaleWeightText(), "0.000");

    settings.SCALEACTIVE = true;
    settings.SCALEPORT.clear();
    EXPECT_EQ(StartScaleReader(settings), nullptr) << "no port, no reader";
}

} // namespace
} // namespace ws
