/*
 * Runs the scale reader against a pseudo-terminal scale and checks what it hands on. The weight
 * handler gets each changed weight once, with three decimals and thousands separators, and the
 * stability handler gets each switch between moving and a stable weight. Handlers run on the
 * reader's thread, so the logs guard their vectors with a mutex and hand out copies. Lines are
 * resent, or followed by a marker line, until seen, because the reader may open the port late and
 * lose what came before. Later tests go through StartScaleReader, which drives the shared weight
 * and state texts and must survive the port vanishing and coming back.
 */
#include "devices/scale_format.h"
#include "devices/scale_state.h"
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
#include <thread>
#include <vector>

namespace ws {
namespace {

using testkit::WaitFor;

// The weights a reader hands on, in order.
class TWeightLog {
  public:
    // The handler runs on the reader's thread while the test calls Weights(), so every access
    // takes the mutex. The lambda captures this, so the log must outlive any reader given the
    // handler.
    TWeightHandler Handler() {
        return [this](const std::string& weight) {
            std::lock_guard lock(mutex_);
            weights_.push_back(weight);
        };
    }
    // Returns a copy so callers can search it without holding the lock.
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

// What the stability check reported, in order: "moving" or the stable weight.
class TStabilityLog {
  public:
    TStabilityHandler Handler() {
        return [this](const TStability& stability) {
            std::lock_guard lock(mutex_);
            reports_.push_back(stability.Stable ? stability.Weight : "moving");
        };
    }
    std::vector<std::string> Reports() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> reports_;
};

// Members are built in order, and Dir comes before Scale because Scale's constructor needs
// Dir.Path(). Readers are locals inside each test, so they stop before the logs their handlers
// point to are destroyed.
class ScalePtyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Scale.Start(error)) << error;
    }

    // The reader may open the port a moment after the test starts writing, and what was sent
    // before it opened is flushed: repeat a reading until it comes through.
    bool SendUntilSeen(const std::string& line, const std::string& weight) {
        // Each attempt writes the line again, so the reader may receive it several times. The
        // expected lists rely on a repeated unchanged weight being handed on only once.
        return WaitFor([&] {
            Scale.Write(line);
            return Weights.Has(weight);
        });
    }
    bool AwaitCount(std::size_t count) {
        return WaitFor([&] { return Weights.Weights().size() >= count; });
    }

    // Sends the lines one after the other, a pause apart, as a scale does.
    void SendPaced(const std::vector<std::string>& lines, std::chrono::milliseconds pause) {
        for (const auto& line : lines) {
            Scale.Write(line);
            std::this_thread::sleep_for(pause);
        }
    }

    testkit::TempDir Dir;
    testkit::TScalePty Scale{Dir.Path()};
    TWeightLog Weights;
    TStabilityLog Stability;
};

TEST_F(ScalePtyTest, A12EReadingsArePassedOnOncePerChange) {
    TScaleThread reader(Scale.ReaderPath(), ScaleFormatA12E, Weights.Handler());
    // Once this weight is seen the port is open and later writes arrive in order. The repeated
    // 12.345 is expected once, and the unsteady -0.005 is still passed on. 1234.5 becomes
    // 1,234.500, and the line split across two writes is joined into 7.250.
    ASSERT_TRUE(SendUntilSeen("ST,GS,WN   0.001kg\r\n", "0.001"));
    Scale.Write("ST,GS,WN   12.345kg\r\nST,GS,WN   12.345kg\r\n");
    Scale.Write("US,GS,WN  -0.005kg\r\n");
    Scale.Write("ST,GS,WN 1234.5kg\r\n");
    Scale.Write("ST,GS,WN 7.");
    Scale.Write("250kg\r\n\r\n");
    // The blank line and the garbage line together account for the single 0.000 expected between
    // 7.250 and 1,234,567.000.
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
    // Text after the unit is ignored and the repeat of 0.500 is dropped. -2.5 and 10000 come out
    // as -2.500 and 10,000.000.
    Scale.Write("Net 0.500 kg more text\r\nNet 0.500 kg\r\n");
    Scale.Write("Net -2.5 kg\r\n");
    Scale.Write("Net 10000 kg\r\n");
    std::vector<std::string> expected = {"0.001", "0.500", "-2.500", "10,000.000"};
    ASSERT_TRUE(AwaitCount(expected.size()));
    EXPECT_EQ(Weights.Weights(), expected);
}

TEST_F(ScalePtyTest, ASettlingBagBecomesStableOnceAndASwingingOneNever) {
    using namespace std::chrono_literals;
    TScaleThread reader(Scale.ReaderPath(), ScaleFormatGbkGfk, Weights.Handler(),
                        Stability.Handler());
    ASSERT_TRUE(SendUntilSeen("Net 0.100 kg\r\n", "0.100"));
    // Swinging by 20 g for two seconds: the same two weights over and over.
    std::vector<std::string> swinging;
    // Readings 20 g apart every 100 ms never agree, so no stability report is expected.
    for (int i = 0; i < 20; ++i)
        swinging.push_back(i % 2 ? "Net 2.420 kg\r\n" : "Net 2.400 kg\r\n");
    SendPaced(swinging, 100ms);
    // The reader takes lines in order, so once 2.000 is seen every swinging line has been read and
    // the empty report list is final.
    ASSERT_TRUE(SendUntilSeen("Net 2.000 kg\r\n", "2.000"));
    EXPECT_TRUE(Stability.Reports().empty()) << "a swinging bag is never stable";

    // Settling for two seconds within a gram: the weight shown never changes, so only the
    // stability check sees these readings.
    std::vector<std::string> settling;
    for (int i = 0; i < 20; ++i)
        settling.push_back(i % 2 ? "Net 2.4152 kg\r\n" : "Net 2.4148 kg\r\n");
    SendPaced(settling, 100ms);
    ASSERT_TRUE(WaitFor([&] { return !Stability.Reports().empty(); }));
    EXPECT_EQ(Stability.Reports(), std::vector<std::string>{"2.415"});
    std::vector<std::string> weights = Weights.Weights();
    EXPECT_EQ(std::count(weights.begin(), weights.end(), "2.415"), 1)
        << "the reading event still tells each changed weight once";
}

TEST_F(ScalePtyTest, TheScalesOwnFlagSettlesAtOnce) {
    TScaleThread reader(Scale.ReaderPath(), ScaleFormatA12E, Weights.Handler(),
                        Stability.Handler());
    ASSERT_TRUE(SendUntilSeen("US,GS,WN 1.700kg\r\n", "1.700"));
    // US lines stay moving. The first ST line reports 1.640 at once, without waiting for a run.
    // The repeat and the 1.641 line add no report, and the US 0.300 line reports moving.
    Scale.Write("US,GS,WN 1.650kg\r\nST,GS,WN 1.640kg\r\nST,GS,WN 1.640kg\r\n");
    Scale.Write("ST,GS,WN 1.641kg\r\nUS,GS,WN 0.300kg\r\n");
    ASSERT_TRUE(WaitFor([&] { return Stability.Reports().size() >= 2; }));
    EXPECT_EQ(Stability.Reports(), (std::vector<std::string>{"1.640", "moving"}));
}

TEST_F(ScalePtyTest, AHoldSurvivesNewReadingsUntilReleased) {
    TSettings settings;
    settings.SCALEACTIVE = true;
    settings.SCALEPORT = Scale.ReaderPath();
    // StartScaleReader feeds the shared texts that ScaleStateText and ScaleWeightText return.
    auto reader = StartScaleReader(settings);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        Scale.Write("ST,GS,WN 3.210kg\r\n");
        return ScaleStateText() == "stable 3.210";
    })) << ScaleStateText();
    ASSERT_TRUE(HoldScaleWeight().Ok);

    Scale.Write("US,GS,WN 0.500kg\r\nST,GS,WN 0.800kg\r\n");
    // The weight text follows each new reading while the state text stays held at 3.210.
    ASSERT_TRUE(WaitFor([&] { return ScaleWeightText() == "0.800"; }));
    // The reader tells the stability after the weight: one more reading makes sure it has.
    Scale.Write("ST,GS,WN 0.801kg\r\n");
    ASSERT_TRUE(WaitFor([&] { return ScaleWeightText() == "0.801"; }));
    EXPECT_EQ(ScaleStateText(), "held 3.210");

    ReleaseScaleHold();
    EXPECT_EQ(ScaleStateText(), "stable 0.800") << "the scale's own state shows again";
    // Destroying the reader and then asking for one with no scale set leaves the shared state at
    // moving.
    reader.reset();
    EXPECT_EQ(StartScaleReader(TSettings{}), nullptr);
    EXPECT_EQ(ScaleStateText(), "moving") << "no scale, nothing stable";
}

TEST_F(ScalePtyTest, StationReaderKeepsScaleWeightTextAndSurvivesAnUnplug) {
    testkit::TEventCapture events;
    // The weight text is shared between tests, so it is reset before this reader starts.
    SetScaleWeightText(NoScaleWeight);
    TSettings settings;
    settings.SCALEACTIVE = true;
    settings.SCALEPORT = Scale.ReaderPath();
    auto reader = StartScaleReader(settings, Weights.Handler());
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(SendUntilSeen("ST,GS,WN 1.000kg\r\n", "1.000"));
    EXPECT_EQ(ScaleWeightText(), "1.000");

    Scale.Stop(); // the scale's cable is pulled
    // Stopping socat closes the reader's end. The reader logs an event containing closed and keeps
    // the last weight text.
    ASSERT_TRUE(WaitFor([&] { return events.Contains("closed"); })) << events.All();
    EXPECT_EQ(ScaleWeightText(), "1.000") << "the last reading stays";

    std::string error;
    ASSERT_TRUE(Scale.Start(error)) << error; // and plugged in again
    // The reader opens the same path again once socat recreates it, and the test does not restart
    // it.
    ASSERT_TRUE(SendUntilSeen("ST,GS,WN 2.000kg\r\n", "2.000")) << events.All();
    EXPECT_EQ(ScaleWeightText(), "2.000");
    reader.reset(); // stops and joins
}

// The reader starts before the port exists, logs Cannot open, and is expected to pick the port up
// once socat makes it. The later line has no status field and ends in a bare newline.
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
    // 5.000 is set first to show that refusing an inactive scale sets the weight text to 0.000. An
    // active scale with an empty port is refused as well.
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
