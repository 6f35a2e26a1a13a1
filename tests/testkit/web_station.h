#pragma once
// The station's web application started for a test on a free port.
#include "support/station_paths.h"
#include "web/web_application.h"

#include <memory>
#include <optional>
#include <string>

namespace ws::testkit {

struct TWebStation {
    std::string CompFile;               // the competition to open; none when empty
    std::optional<TStationPaths> Paths; // the test's station directory when not given
    std::string BindIP = "127.0.0.1";
};

// The started application; empty, with a test failure, when it does not start.
std::unique_ptr<TWebServer> StartWebServer(const TWebStation& station = {});

} // namespace ws::testkit
