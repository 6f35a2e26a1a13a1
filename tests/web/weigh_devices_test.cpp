// Pairing weigh devices on real sockets: 127.0.0.1 is the station itself, 127.0.0.2 and
// 127.0.0.3 devices on the venue network. A device waits with a short code until the station
// allows it, then holds a long random cookie the station keeps only hashed.
#include "support/password_hash.h"
#include "support/settings.h"
#include "support/weigh_device_store.h"
#include "testkit/competition_file.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace ws {
namespace {

using testkit::TRawClient;
using testkit::TRawResponse;

const char* const Station = "127.0.0.1";
const char* const Tablet = "127.0.0.2";
const char* const Phone = "127.0.0.3";
const char* const WeighForm = "id=\"weighstation\"";
const char* const PairingCode = "id=\"paircode\"";

class WeighDevicesTest : public ::testing::Test {
  protected:
    void TearDown() override {
        web.reset();
        PublishSettings(TSettings{});
    }
    void Start(bool pairDevices, const std::string& password = {}) {
        TSettings settings;
        settings.MANYDEVICES = true;
        settings.PAIRDEVICES = pairDevices;
        settings.LANPASSWORD = password.empty() ? "" : HashPassword(password);
        PublishSettings(settings);
        base = (dir.Path() / "station").string();
        std::filesystem::create_directories(base);
        // A named competition: its menus, the weigh menu among them, are shown.
        comp.Exec("UPDATE COMPETITION SET C_NAME = 'Cup'");
        web = testkit::StartWebServer({.CompFile = comp.File(), .Paths = TStationPaths::At(base)});
        ASSERT_TRUE(web);
    }
    TRawResponse Send(const std::string& method, const std::string& target, const char* from,
                      const std::string& cookies = {}, const std::string& body = {}) {
        TRawClient client(web->BoundPort(), from);
        EXPECT_TRUE(client.Connected()) << from;
        std::string request = method + " /" + target +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(web->BoundPort()) +
                              "\r\nUser-Agent: TESTTABLET/1.0\r\n";
        if (!cookies.empty()) request += "Cookie: " + cookies + "\r\n";
        // Every page here comes from the station, so its forms post with the station's origin.
        if (method == "POST")
            request += "Origin: http://127.0.0.1:" + std::to_string(web->BoundPort()) + "\r\n";
        if (method == "POST")
            request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
        client.Send(request + "Connection: close\r\n\r\n" + body);
        return client.Read();
    }
    TRawResponse Get(const std::string& target, const char* from, const std::string& cookies = {}) {
        return Send("GET", target, from, cookies);
    }
    // The cookie the answer sets with that name, its attributes checked.
    static std::string SetCookie(const TRawResponse& answer, const std::string& name) {
        std::smatch match;
        std::regex line("Set-Cookie: " + name +
                            "=([0-9A-F]*); Path=/; Max-Age=[0-9]+; "
                            "HttpOnly; SameSite=Strict",
                        std::regex::icase);
        return std::regex_search(answer.HeaderBlock, match, line) ? match[1].str() : "";
    }
    static std::string Code(const TRawResponse& answer) {
        std::smatch match;
        std::regex code("id=\"paircode\"[^>]*><b>([0-9]{6})</b>");
        return std::regex_search(answer.Body, match, code) ? match[1].str() : "";
    }
    // A device that opened the weigh station page: its ticket cookie and code.
    std::pair<std::string, std::string> StartWaiting(const char* from) {
        TRawResponse page = Get("getweighstation", from);
        EXPECT_THAT(page.Body, HasSubstr(PairingCode));
        EXPECT_THAT(page.Body, Not(HasSubstr(WeighForm)));
        return {SetCookie(page, "WEIGHPAIR"), Code(page)};
    }

    testkit::TCompetitionFile comp;
    testkit::TempDir dir;
    std::string base;
    std::unique_ptr<TWebServer> web;
};

TEST_F(WeighDevicesTest, TheStationAllowsADeviceByItsCodeAndRevokesIt) {
    Start(true);
    // The station itself weighs without pairing and sees the Weigh devices page in its menu.
    EXPECT_THAT(Get("getweighstation", Station).Body, HasSubstr(WeighForm));
    EXPECT_THAT(Get("home", Station).Body, HasSubstr("href=\"weighdevices\""));

    auto [ticket, code] = StartWaiting(Tablet);
    ASSERT_EQ(ticket.size(), 32u);
    ASSERT_EQ(code.size(), 6u);
    // Neither the weigh menu nor a weigh-in for a waiting device.
    EXPECT_THAT(Get("home", Tablet).Body, Not(HasSubstr("getweighstation")));
    EXPECT_THAT(Send("POST", "addweight", Tablet, "WEIGHPAIR=" + ticket, "scaleteam=1").Body,
                Not(HasSubstr("Missing value")));

    // The station lists it with its address and browser; only the station may decide.
    std::string list = Get("weighdevices", Station).Body;
    EXPECT_THAT(list, HasSubstr("<b>" + code + "</b>"));
    EXPECT_THAT(list, HasSubstr("127.0.0.2"));
    EXPECT_THAT(list, HasSubstr("TESTTABLET/1.0"));
    Send("POST", "weighdevices", Phone, "", "allow=" + code);
    Send("POST", "weighdevices", Tablet, "WEIGHPAIR=" + ticket, "allow=" + code);
    EXPECT_THAT(Get("pairdevice", Tablet, "WEIGHPAIR=" + ticket).Body, HasSubstr(PairingCode));

    Send("POST", "weighdevices", Station, "", "allow=" + code);
    TRawResponse paired = Get("pairdevice", Tablet, "WEIGHPAIR=" + ticket);
    std::string token = SetCookie(paired, "WEIGHDEVICE");
    ASSERT_EQ(token.size(), 64u) << paired.HeaderBlock;
    EXPECT_THAT(paired.Body, HasSubstr("Device " + code));
    // The token is handed out once, and the station keeps only its hash.
    EXPECT_TRUE(SetCookie(Get("pairdevice", Tablet, "WEIGHPAIR=" + ticket), "WEIGHDEVICE").empty());
    std::string stored = dir.Read("station/weighdevices.txt");
    EXPECT_THAT(stored, Not(HasSubstr(token)));
    EXPECT_THAT(stored, HasSubstr(Sha256Hex(token)));

    // The paired device weighs; the same cookie works from another address, a guessed one
    // nowhere.
    std::string cookie = "WEIGHDEVICE=" + token;
    EXPECT_THAT(Get("getweighstation", Tablet, cookie).Body, HasSubstr(WeighForm));
    EXPECT_THAT(Get("home", Tablet, cookie).Body, HasSubstr("getweighstation"));
    EXPECT_THAT(Send("POST", "addweight", Tablet, cookie, "scaleteam=1").Body,
                HasSubstr("Missing value"));
    std::string guessed = "WEIGHDEVICE=" + std::string(64, 'A');
    EXPECT_THAT(Get("getweighstation", Phone, guessed).Body, Not(HasSubstr(WeighForm)));
    EXPECT_THAT(Get("weighdevices", Station).Body, HasSubstr("Device " + code));

    // Revoked: back to waiting for a code.
    Send("POST", "weighdevices", Station, "", "revoke=Device+" + code);
    EXPECT_THAT(Get("getweighstation", Tablet, cookie).Body, HasSubstr(PairingCode));
    EXPECT_THAT(dir.Read("station/weighdevices.txt"), Not(HasSubstr(Sha256Hex(token))));
}

TEST_F(WeighDevicesTest, ARefusedDeviceGetsNothingAndMayAskAgain) {
    Start(true);
    auto [ticket, code] = StartWaiting(Phone);
    Send("POST", "weighdevices", Station, "", "refuse=" + code);
    TRawResponse refused = Get("pairdevice", Phone, "WEIGHPAIR=" + ticket);
    EXPECT_THAT(refused.Body, HasSubstr("id=\"refused\""));
    EXPECT_TRUE(SetCookie(refused, "WEIGHDEVICE").empty());
    TRawResponse again = Send("POST", "pairdevice", Phone, "WEIGHPAIR=" + ticket, "again=1");
    EXPECT_FALSE(SetCookie(again, "WEIGHPAIR").empty());
    EXPECT_NE(Code(again), "");
}

TEST_F(WeighDevicesTest, AStationWithoutAScreenIsAllowedByItsPasswordTypedOnTheDevice) {
    Start(true, "venue secret");
    auto [ticket, code] = StartWaiting(Tablet);
    TRawResponse wrong =
        Send("POST", "pairdevice", Tablet, "WEIGHPAIR=" + ticket, "password=guess");
    EXPECT_THAT(wrong.Body, HasSubstr("Wrong password"));
    EXPECT_TRUE(SetCookie(wrong, "WEIGHDEVICE").empty());
    TRawResponse right =
        Send("POST", "pairdevice", Tablet, "WEIGHPAIR=" + ticket, "password=venue+secret");
    std::string token = SetCookie(right, "WEIGHDEVICE");
    ASSERT_EQ(token.size(), 64u) << right.Body;
    EXPECT_THAT(Get("getweighstation", Tablet, "WEIGHDEVICE=" + token).Body, HasSubstr(WeighForm));

    // Ten wrong passwords from one address lock it out, even for the right one.
    auto [ticket2, code2] = StartWaiting(Phone);
    for (int i = 0; i < 10; ++i)
        Send("POST", "pairdevice", Phone, "WEIGHPAIR=" + ticket2, "password=guess");
    TRawResponse locked =
        Send("POST", "pairdevice", Phone, "WEIGHPAIR=" + ticket2, "password=venue+secret");
    EXPECT_THAT(locked.Body, HasSubstr("Too many wrong passwords"));
    EXPECT_TRUE(SetCookie(locked, "WEIGHDEVICE").empty());
}

TEST_F(WeighDevicesTest, WithPairingOffEveryDeviceWeighsAsBefore) {
    Start(false);
    EXPECT_THAT(Get("getweighstation", Tablet).Body, HasSubstr(WeighForm));
    EXPECT_THAT(Get("home", Phone).Body, HasSubstr("getweighstation"));
    EXPECT_THAT(Get("home", Station).Body, Not(HasSubstr("href=\"weighdevices\"")));
}

} // namespace
} // namespace ws
