#pragma once
// The one place the station is wired: every hook through which a lower layer calls a higher
// one (competition/station_hooks.h) is filled in station_wiring.cpp, and results refreshes run
// on the worker this object owns. The station services build it once at start-up; tests that
// run a whole web application build it the same way.
#include "support/settings.h"
#include "support/station_paths.h"

#include <functional>
#include <memory>

namespace ws {

class TRefreshWorker;
class TSitePublisher;
struct TPublisherSlot;

class TStationWiring {
  public:
    // The setup page saves paths' settings file and then calls restartServices (empty: the
    // settings take effect at the next start); the selected competition is kept beside it.
    explicit TStationWiring(const TStationPaths& paths, std::function<void()> restartServices = {});
    // Takes every hook away; a refresh already running finishes.
    ~TStationWiring();
    TStationWiring(const TStationWiring&) = delete;
    TStationWiring& operator=(const TStationWiring&) = delete;

    // The results site publisher of the settings (none when publishing is off), told of every
    // results refresh from now; replaces the one running.
    void StartPublisher(const TSettings& settings);
    void StopPublisher();

  private:
    TStationPaths paths_;
    // Shared with the refresh worker's function, which tells the publisher of each refresh.
    std::shared_ptr<TPublisherSlot> publisher_;
    // Shared with the installed hook, so a request that took the hooks just before they went
    // away still finds it.
    std::shared_ptr<TRefreshWorker> refreshWorker_;
};

} // namespace ws
