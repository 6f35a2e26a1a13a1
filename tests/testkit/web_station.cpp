/*
 * Starts the station's web application for a test on a port the system picks (Port 0). A failed
 * start records a non-fatal test failure and returns null.
 */
#include "testkit/web_station.h"

#include <gtest/gtest.h>

namespace ws::testkit {

std::unique_ptr<TWebServer> StartWebServer(const TWebStation& station) {
    TWebServerOptions options;
    options.Port = 0;
    options.BindIP = station.BindIP;
    options.CompFile = station.CompFile;
    if (station.Paths) options.Paths = *station.Paths;
    auto web = std::make_unique<TWebServer>(options);
    TResult started = web->Start();
    if (started) return web;
    ADD_FAILURE() << "the web application did not start: " << started.Message;
    return nullptr;
}

} // namespace ws::testkit
