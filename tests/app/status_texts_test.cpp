// Texts the station shows about itself: the online client's failures in the window, and the
// venue-network service's addresses.
#include "app/station_services.h"
#include "app/window_station.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// Each case pairs a failure text written for the web pages with the plain text the window should
// show: character entities are decoded, tags such as tl and b are dropped with their content kept,
// br and &nbsp; become single spaces, and a bare percent sign passes through unchanged.
TEST(WindowText, FailuresWrittenForThePagesShowAsPlainText) {
    struct Case {
        const char* page;
        const char* window;
    } cases[] = {
        {"Couldn&#39;t connect to server", "Couldn't connect to server"},
        {"<tl>Cannot reach</tl> &quot;a&amp;b&quot; &lt;x&gt;", "Cannot reach \"a&b\" <x>"},
        {"first<br>second", "first second"},
        {"<b>bold</b>&nbsp;text", "bold text"},
        {"100% plain", "100% plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowText(c.page), c.window) << c.page;
}

// Each comma-separated address becomes one https URL with the given port and a trailing slash,
// joined by ", "; an empty address list falls back to 127.0.0.1.
TEST(VenueNetworkLine, OneWellFormedUrlPerAddress) {
    struct Case {
        const char* addresses;
        const char* line;
    } cases[] = {
        {"192.168.1.5,10.0.0.2",
         "Venue network service URL=https://192.168.1.5:1443/, https://10.0.0.2:1443/"},
        {"192.168.1.5", "Venue network service URL=https://192.168.1.5:1443/"},
        {"", "Venue network service URL=https://127.0.0.1:1443/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VenueNetworkLine(c.addresses, 1443), c.line) << c.addresses;
}

} // namespace
} // namespace ws
