#pragma once
// The master's venue-network service for a test, served over HTTPS on loopback from a free port.
#include "online/lan_certificate.h"
#include "online/lan_service.h"
#include "online/limits.h"
#include "station_ids.h"
#include "support/password_hash.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ws::testkit {

// The started service in the station's LAN directory; null, with a test failure, when it
// could not start.
inline std::unique_ptr<TLanService>
StartMasterService(const std::string& password,
                   long long maxWeighInsPerSlave = online_limits::MaxLanWeighInsPerSlave) {
    TLanServiceOptions options;
    options.MaxWeighInsPerSlave = maxWeighInsPerSlave;
    options.Port = 0;
    options.BindIP = "127.0.0.1";
    options.StationId = MasterId;
    options.PasswordHash = HashPassword(password);
    options.Directory = LanDirectory();
    options.Names = {"127.0.0.1", "localhost"};
    auto lan = std::make_unique<TLanService>(options);
    if (TResult started = lan->Start(); !started) {
        ADD_FAILURE() << started.Message;
        return nullptr;
    }
    return lan;
}

// "https://127.0.0.1:<port>/"
inline std::string ServiceBase(const TLanService& lan) {
    return "https://127.0.0.1:" + std::to_string(lan.BoundPort()) + "/";
}

} // namespace ws::testkit
