/*
 * Keeps the installed hooks in one snapshot: InstallStationHooks publishes a whole record and
 * StationHooks returns the current one as a shared pointer.
 */
#include "competition/station_hooks.h"

#include "support/snapshot.h"

namespace ws {
namespace {
TSnapshot<TStationHooks>& Installed() {
    static TSnapshot<TStationHooks> hooks;
    return hooks;
}
} // namespace

void InstallStationHooks(TStationHooks hooks) {
    Installed().Publish(std::move(hooks));
}

std::shared_ptr<const TStationHooks> StationHooks() {
    return Installed().Get();
}

} // namespace ws
