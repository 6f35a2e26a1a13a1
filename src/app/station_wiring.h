#pragma once
// The one place the station is wired: every hook through which a lower layer calls a higher
// one (competition/station_hooks.h) is filled in station_wiring.cpp, and results refreshes run
// on the worker this object owns. The station services build it once at start-up; tests that
// run a whole web application build it the same way.
#include "support/station_paths.h"

#include <functional>
#include <memory>

namespace ws {

class TRefreshWorker;

class TStationWiring {
  public:
    // The setup page saves paths' settings file and then calls restartServices (empty: the
    // settings take effect at the next start); the selected competition is kept beside it.
    explicit TStationWiring(const TStationPaths& paths, std::function<void()> restartServices = {});
    // Takes every hook away; a refresh already running finishes.
    ~TStationWiring();
    TStationWiring(const TStationWiring&) = delete;
    TStationWiring& operator=(const TStationWiring&) = delete;

  private:
    // Shared with the installed hook, so a request that took the hooks just before they went
    // away still finds it.
    std::shared_ptr<TRefreshWorker> refreshWorker_;
    // Writes the online service's upload file after weigh-ins.
    std::shared_ptr<TRefreshWorker> uploadWorker_;
};

} // namespace ws
