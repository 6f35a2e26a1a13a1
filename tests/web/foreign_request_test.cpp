// Which requests name another site: the one reading of Origin and Referer addresses both the
// local-rights check and the station-page sign use.
#include "web/request_context.h"
#include "web/request_guard.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(AuthorityOf, GivesTheHostAndPortOfAnAbsoluteAddressOnly) {
    struct Case {
        const char* address;
        std::optional<std::string> authority;
    } cases[] = {
        {"HTTP://127.0.0.1:8080/RESULTS?X=1", "127.0.0.1:8080"},
        {"HTTP://STATION:80/", "STATION"},
        {"HTTPS://STATION:443#TOP", "STATION"},
        {"HTTP://STATION:443/", "STATION:443"},
        {"HTTP://EVIL.EXAMPLE@127.0.0.1:8080/", std::nullopt},
        {"HTTP://USER:PW@STATION/", std::nullopt},
        {"NULL", std::nullopt},
        {"/RESULTS", std::nullopt},
        {"HTTP:///RESULTS", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthorityOf(c.address), c.authority) << c.address;
}

TEST(ForeignRequest, AnAddressWithUserInformationIsAnotherSite) {
    struct Case {
        const char* header;
        bool foreign;
    } cases[] = {
        {"ORIGIN=HTTP://127.0.0.1:8080", false},
        {"REFERER=HTTP://127.0.0.1:8080/RESULTS", false},
        {"ORIGIN=HTTP://EVIL.EXAMPLE", true},
        {"REFERER=HTTP://EVIL.EXAMPLE/", true},
        {"ORIGIN=NULL", true},
        {"ORIGIN=HTTP://X@127.0.0.1:8080", true},
        {"REFERER=HTTP://X@127.0.0.1:8080/RESULTS", true},
        {"REFERER=HTTP://127.0.0.1:8080@EVIL.EXAMPLE/", true},
    };
    for (const auto& c : cases) {
        http::TRequestInfo request;
        request.LocalIP = "127.0.0.1";
        request.Headers = {"HOST=127.0.0.1:8080", c.header};
        EXPECT_EQ(IsForeignRequest(request), c.foreign) << c.header;
    }
}

} // namespace
} // namespace ws
