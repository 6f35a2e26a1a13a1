/*
 * Checks when ServiceSetUp counts the results service as set up: a non-blank online address is
 * enough in any mode, while without one only mode 2 with LANSERVICE on and a LANPASSWORD that
 * passes as a hash made by HashPassword qualifies.
 */
#include "support/password_hash.h"
#include "support/service_setup.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(ServiceSetUp, OnlineAddressOrAMastersOwnVenueService) {
    // One real hash is made up front, so the case storing the clear word venue shows that a
    // password not yet hashed does not count.
    const std::string hash = HashPassword("venue");
    struct TCase {
        const char* Name;
        std::string OnlineUrl;
        int Mode;
        bool LanService;
        std::string LanPassword;
        bool Expected;
    };
    const TCase cases[] = {
        {"nothing set", "", 0, false, "", false},
        {"blank online address", "   ", 0, false, "", false},
        {"online address", "https://results.example/", 0, false, "", true},
        {"slave with its master's address", "https://127.0.0.2:1443/", 3, false, "", true},
        {"master with its own service", "", 2, true, hash, true},
        {"master, service on, no password", "", 2, true, "", false},
        {"master, service on, password not yet hashed", "", 2, true, "venue", false},
        {"master, service off", "", 2, false, hash, false},
        {"standalone with the service box ticked", "", 0, true, hash, false},
        {"slave with the service box ticked", "", 3, true, hash, false},
    };
    for (const auto& c : cases) {
        // Each case starts from default settings and sets only these four fields.
        TSettings s;
        s.ONLINEURL = c.OnlineUrl;
        s.MODE = c.Mode;
        s.LANSERVICE = c.LanService;
        s.LANPASSWORD = c.LanPassword;
        EXPECT_EQ(ServiceSetUp(s), c.Expected) << c.Name;
    }
}

} // namespace
} // namespace ws
