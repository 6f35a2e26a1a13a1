// Local rights come from the connection alone: a name server that answers the station's host
// name with another device's address gives that device nothing. 127.0.0.1 is the station,
// 127.0.0.2 and 127.0.0.3 other devices.
#include "support/program_state.h"
#include "support/settings.h"
#include "support/station_addresses.h"
#include "support/translate.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

using testkit::TRawClient;
using testkit::TRawResponse;

class LocalRightsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateSharedTranslators(dir.Path().string());
        // The venue's name server says the station's host name is the device at 127.0.0.2.
        SetHostResolver([](const std::string&) { return std::vector<std::string>{"127.0.0.2"}; });
    }
    void TearDown() override {
        web.reset();
        SetHostResolver({});
        SetInterfaceLister({});
        FreeSharedTranslators();
        PublishSettings(TSettings{});
    }
    void Start() {
        web = testkit::StartWebServer(
            {.Paths = TStationPaths::At(dir.Path().string()), .BindIP = "0.0.0.0"});
        ASSERT_TRUE(web);
    }
    TRawResponse Get(const std::string& target, const char* from) {
        TRawClient client(web->BoundPort(), from);
        client.Send("GET /" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return client.Read();
    }

    testkit::TempDir dir;
    std::unique_ptr<TWebServer> web;
};

TEST_F(LocalRightsTest, ALookedUpHostAddressIsNotTheStation) {
    Start();
    // The status lines show the looked-up address as they always have.
    EXPECT_EQ(LocalAddresses(), "127.0.0.2");
    struct Case {
        const char* From;
        bool Local;
    } cases[] = {{"127.0.0.1", true}, {"127.0.0.2", false}, {"127.0.0.3", false}};
    for (const auto& c : cases) {
        TRawResponse setup = Get("setup", c.From);
        EXPECT_EQ(setup.Body.find("name=\"PORT\"") != std::string::npos, c.Local) << c.From;
        TRawResponse home = Get("home", c.From);
        EXPECT_EQ(home.Body.find("href=\"setup\"") != std::string::npos, c.Local) << c.From;
    }
}

TEST_F(LocalRightsTest, AnAddressOfTheStationsOwnInterfacesIsTheStation) {
    SetInterfaceLister([] { return std::vector<std::string>{"127.0.0.1", "127.0.0.3"}; });
    Start();
    EXPECT_THAT(Get("setup", "127.0.0.3").Body, HasSubstr("name=\"PORT\""));
    EXPECT_THAT(Get("setup", "127.0.0.2").Body, Not(HasSubstr("name=\"PORT\"")));
}

} // namespace
} // namespace ws
