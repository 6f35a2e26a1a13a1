// The address a receipt's QR code opens: the published team page while there is one, else the
// station's team page at an address a phone can reach.
#include "weighin/team_address.h"

#include "competition/station_hooks.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/station_addresses.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(ReceiptTeamAddress, PublishedPageElseTheStationsReachableAddress) {
    struct TCase {
        const char* Why;
        std::string Published; // what the publishing hook answers
        std::string Shown;     // the host name's addresses
        std::vector<std::string> Interfaces;
        std::string Expected;
    } cases[] = {
        {"published",
         "https://site.example/results/team-7.html",
         "10.0.0.5",
         {},
         "https://site.example/results/team-7.html"},
        {"not published: the address the station shows",
         "",
         "127.0.1.1,10.0.0.5",
         {"127.0.0.1", "10.0.0.9"},
         "http://10.0.0.5:1081/teampage?7"},
        {"the host name gives only loopback: an interface",
         "",
         "127.0.1.1",
         {"127.0.0.1", "10.0.0.9"},
         "http://10.0.0.9:1081/teampage?7"},
        {"nothing a phone could reach", "", "", {"127.0.0.1"}, ""},
    };
    TSettings settings;
    settings.PORT = "1081";
    PublishSettings(settings);
    for (const auto& c : cases) {
        InstallStationHooks(
            {.PublishedTeamPage = [&c](long long team) { return team == 7 ? c.Published : ""; }});
        SetLocalAddresses(c.Shown);
        SetInterfaceLister([&c] { return c.Interfaces; });
        EXPECT_EQ(ReceiptTeamAddress(7), c.Expected) << c.Why;
    }
    InstallStationHooks({});
    EXPECT_EQ(ReceiptTeamAddress(7), "") << "no hook, no reachable address";
    SetInterfaceLister({});
    SetLocalAddresses("");
    PublishSettings(TSettings{});
}

} // namespace
} // namespace ws
