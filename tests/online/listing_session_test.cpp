// The tournament list keeps the official logged in unless the service itself says that the
// session ended: a failed request (no service listening, a time-out) says nothing about it.
#include "online_fixture.h"
#include "station_process.h"

namespace ws {
namespace {

using testkit::OnlineTest;

class TournamentListing : public OnlineTest {};

TEST_F(TournamentListing, OnlyTheServiceSayingSoEndsTheSession) {
    const std::string cleared[] = {"Set-Cookie: SESSIONID=", "Set-Cookie: USERNAME="};
    struct Case {
        const char* name;
        std::string session;
        bool serviceReachable;
        bool loggedOut;
        const char* shows;
    } cases[] = {
        {"the list", "S3SSION42", true, false, "fetch?tournament_4711.zip"},
        {"the service says the session ended", "OLD", true, true, "Email and Password"},
        {"no service listening", "S3SSION42", false, false, "could not be fetched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseSettings([&](TSettings& s) {
            if (!c.serviceReachable)
                s.ONLINEURL = "https://127.0.0.1:" + std::to_string(testkit::FreePort()) + "/";
        });
        TPageRequest request;
        request.SessionId = c.session;
        request.UserName = "Ann";
        TPageResponse response;
        std::string page = Call("fetchcomp", request, response);
        EXPECT_THAT(page, HasSubstr(c.shows)) << page;
        if (c.loggedOut)
            EXPECT_EQ(response.Headers,
                      std::vector<std::string>(std::begin(cleared), std::end(cleared)));
        else
            EXPECT_TRUE(response.Headers.empty()) << response.Headers.front();
    }
}

} // namespace
} // namespace ws
