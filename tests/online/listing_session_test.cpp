// The tournament list keeps the official logged in unless the service itself says that the
// session ended: a failed request (no service listening, a time-out) says nothing about it.
#include "online_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ws {
namespace {

using testkit::OnlineTest;

// A loopback port nothing listens on.
int UnusedPort() {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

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
                s.ONLINEURL = "https://127.0.0.1:" + std::to_string(UnusedPort()) + "/";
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
