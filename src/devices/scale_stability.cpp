#include "devices/scale_stability.h"

#include <algorithm>
#include <cmath>

namespace ws {

bool TStabilityCheck::Add(const TScaleReading& reading, TClock::time_point now) {
    run_.push_back({reading.Value, now});
    if (run_.size() > devices_limits::ScaleStableWindowMax) run_.pop_front();
    // The run is the latest readings that lie within the tolerance of each other.
    while (run_.size() > 1) {
        auto [low, high] = std::minmax_element(run_.begin(), run_.end(),
                                               [](auto& a, auto& b) { return a.Value < b.Value; });
        if (high->Value - low->Value <= rule_.Tolerance) break;
        run_.pop_front();
    }

    bool stable = reading.Flag == TScaleFlag::Stable ||
                  (reading.Flag == TScaleFlag::None && RunHasSettled(now));
    if (!stable) return Report({});
    // Still settled at the weight reported: within the tolerance it is the same weight.
    if (current_.Stable && std::fabs(stableValue_ - reading.Value) <= rule_.Tolerance) return false;
    stableValue_ = reading.Value;
    return Report({true, reading.Text});
}

bool TStabilityCheck::RunHasSettled(TClock::time_point now) const {
    return run_.size() >= rule_.Readings && now - run_.front().At >= rule_.Span;
}

bool TStabilityCheck::Report(TStability next) {
    if (next == current_) return false;
    current_ = std::move(next);
    return true;
}

bool TStabilityCheck::Clear() {
    run_.clear();
    return Report({});
}

} // namespace ws
