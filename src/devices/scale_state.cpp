/*
 * Keeps the station's single scale state in a function-local static guarded by one mutex. The
 * reader thread publishes each stability change, and requests hold or release the stable weight.
 * ScaleState reports a hold first, then a stable reading, otherwise moving. ResetScaleState clears
 * both the reading and the hold.
 */
#include "devices/scale_state.h"

#include <mutex>

namespace ws {
namespace {

struct TShared {
    std::mutex Mutex;
    TStability Reading;
    std::string HeldWeight; // empty without a hold
};

TShared& Shared() {
    // Built on first use and shared by every caller in the process.
    static TShared shared;
    return shared;
}

} // namespace

void PublishScaleStability(const TStability& stability) {
    auto& shared = Shared();
    std::lock_guard lock(shared.Mutex);
    shared.Reading = stability;
}

TResult HoldScaleWeight() {
    auto& shared = Shared();
    std::lock_guard lock(shared.Mutex);
    // An existing hold wins: it succeeds without taking the newer weight.
    if (!shared.HeldWeight.empty()) return TResult::Success();
    if (!shared.Reading.Stable)
        return TResult::Failure(TErrorKind::Scale,
                                "The scale is moving: wait for a stable reading");
    shared.HeldWeight = shared.Reading.Weight;
    return TResult::Success();
}

void ReleaseScaleHold() {
    auto& shared = Shared();
    std::lock_guard lock(shared.Mutex);
    shared.HeldWeight.clear();
}

void ResetScaleState() {
    auto& shared = Shared();
    std::lock_guard lock(shared.Mutex);
    shared.Reading = {};
    shared.HeldWeight.clear();
}

TScaleStateView ScaleState() {
    auto& shared = Shared();
    std::lock_guard lock(shared.Mutex);
    // A hold hides whatever the reader published after it.
    if (!shared.HeldWeight.empty()) return {TScaleState::Held, shared.HeldWeight};
    if (shared.Reading.Stable) return {TScaleState::Stable, shared.Reading.Weight};
    return {};
}

std::string ScaleStateText() {
    TScaleStateView view = ScaleState();
    switch (view.State) {
    case TScaleState::Held:
        return "held " + view.Weight;
    case TScaleState::Stable:
        return "stable " + view.Weight;
    case TScaleState::Moving:
        break;
    }
    // Moving, and any value outside the enum, ends here.
    return "moving";
}

} // namespace ws
