#pragma once
// The station's services: the scale reader, the venue-network service and the web application,
// started and stopped as a whole. The desktop window and the headless runner both drive the
// station through this.
#include "app/station_wiring.h"
#include "support/result.h"
#include "support/settings.h"
#include "support/station_paths.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ws {

class TLanService;
class TScaleThread;
class TWebServer;

using TStatusListener = std::function<void(const std::vector<std::string>& lines)>;

class TStationServices {
  public:
    explicit TStationServices(TStationPaths paths);
    ~TStationServices();
    TStationServices(const TStationServices&) = delete;
    TStationServices& operator=(const TStationServices&) = delete;

    // Reads the settings, starts the scale reader (when one is set up) and the web application,
    // and returns the status lines for the window or the console.
    std::vector<std::string> StartServices();
    void StopServices();
    // Stops and starts again on the services' own thread, after a short pause so the request
    // that asked for it is answered first; the new status lines go to the restart listener.
    void RestartInBackground();

    // Creates the web application on databaseFile; its status message.
    std::string StartWebServer(const std::string& databaseFile);
    // The competition file in use.
    std::string StopWebServer();
    // The competition the next start opens: the current one, or after a power cut or an update
    // the one the state file records (one completed while selected: from its backup, final).
    std::string CompetitionToOpen() const;

    // Every new scale reading, on the reader's thread (set before starting).
    void SetWeightListener(std::function<void(const std::string&)> listener);
    // The status lines of each restart in the background, on the services' thread.
    void SetRestartListener(TStatusListener listener);

    int BoundPort() const;

  private:
    std::vector<std::string> StartLocked();
    void StopLocked();
    // The venue-network service when the settings want it; why it is not running, empty when it
    // runs or is not wanted.
    std::string StartLanService(const TSettings& settings);
    void RestartLoop(std::stop_token stop);

    TStationPaths paths_;
    std::string statePath_;
    std::function<void(const std::string&)> weightListener_;
    TStatusListener restartListener_;
    std::unique_ptr<TScaleThread> scale_;
    std::unique_ptr<TLanService> lan_;
    std::unique_ptr<TWebServer> web_;
    std::mutex servicesMutex_; // one start or stop at a time

    std::mutex restartMutex_;
    std::condition_variable_any restartWanted_;
    bool restartPending_ = false;
    // Declared after the members its restart hook uses, so the hooks go before they do.
    TStationWiring wiring_;
    std::jthread restarter_; // last: stopped and joined first
};

// The lines the station shows about itself after a start.
std::vector<std::string> StatusLines(const std::string& statusMessage);
// The venue-network service's line: one URL per local address (the comma-separated list),
// separated by ", ".
std::string VenueNetworkLine(const std::string& addresses, int port);

} // namespace ws
