#pragma once
// The station's services: the scale reader and the web application, started and stopped as a
// whole. The desktop window and the headless runner both drive the station through this.
#include "support/result.h"
#include "support/station_paths.h"

#include <memory>
#include <string>
#include <vector>

namespace ws {

class TScaleThread;
class TWebServer;

class TStationServices {
  public:
    explicit TStationServices(TStationPaths paths);
    ~TStationServices();

    // Reads the settings, starts the scale reader (when one is set up) and the web application,
    // and returns the status lines for the window or the console.
    std::vector<std::string> StartServices();
    void StopServices();

    // Creates the web application on databaseFile; its status message.
    std::string StartWebServer(const std::string& databaseFile);
    // The competition file in use, for the next start.
    std::string StopWebServer();

    int BoundPort() const;
    const std::string& SettingsPath() const { return settingsPath_; }

  private:
    TStationPaths paths_;
    std::string settingsPath_;
    std::unique_ptr<TScaleThread> scale_;
    std::unique_ptr<TWebServer> web_;
};

// The lines the station shows about itself after a start.
std::vector<std::string> StatusLines(const std::string& statusMessage);

} // namespace ws
