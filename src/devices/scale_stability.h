#pragma once
// Whether the scale has settled: a fish moving in the bag swings the reading, and a weight taken
// then is disputed. Pure, with the time passed in, so a sequence of readings can be checked
// without a port.
#include "devices/limits.h"
#include "devices/scale_format.h"

#include <chrono>
#include <deque>
#include <string>

namespace ws {

// The weight a stable reading settled at; empty while the scale moves.
struct TStability {
    bool Stable = false;
    std::string Weight;
    bool operator==(const TStability&) const = default;
};

struct TStabilityRule {
    std::size_t Readings = devices_limits::ScaleStableReadings;
    double Tolerance = devices_limits::ScaleStableToleranceKg;
    std::chrono::milliseconds Span = devices_limits::ScaleStableSpan;
};

class TStabilityCheck {
  public:
    using TClock = std::chrono::steady_clock;

    explicit TStabilityCheck(TStabilityRule rule = {}) : rule_(rule) {}

    // Takes every reading, changed or not; true when Current() changed. A stable scale reports
    // once, with the reading it settled at, until it moves again or settles at another weight.
    bool Add(const TScaleReading& reading, TClock::time_point now);
    const TStability& Current() const { return current_; }
    // Forgets the readings so far (the port went away): moving. True when Current() changed.
    bool Clear();

  private:
    struct TTimedValue {
        double Value;
        TClock::time_point At;
    };
    bool RunHasSettled(TClock::time_point now) const;
    bool Report(TStability next);

    TStabilityRule rule_;
    std::deque<TTimedValue> run_;
    TStability current_;
    double stableValue_ = 0;
};

} // namespace ws
