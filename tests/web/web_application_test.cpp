/*
 * Drives the web server over real sockets and checks what each client address, cookie and setting
 * makes it answer. SetUp writes one Afrikaans translation file and loads the shared translators
 * before any server starts. Start publishes the settings and only then starts the server, and Get
 * opens a raw client from a chosen source address to send a bare HTTP/1.1 request. TearDown stops
 * the server before freeing the translators and restores default settings for the next test.
 */
#include "app/station_wiring.h"
#include "support/program_state.h"
#include "support/settings.h"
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

class WebApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A single translated key, so a page in Afrikaans shows "Algemeen" where the English page
        // shows "General".
        dir.Write("lang/AFRIKAANS.lang", "General=Algemeen\r\n");
        CreateSharedTranslators(dir.Path().string());
    }
    void TearDown() override {
        // The server goes first, while the translators it may still use exist.
        web.reset();
        FreeSharedTranslators();
        PublishSettings(TSettings{});
    }
    void Start(TSettings settings = {}) {
        PublishSettings(settings);
        web = testkit::StartWebServer();
        ASSERT_TRUE(web);
    }
    TRawResponse Get(const std::string& target, const char* from = nullptr,
                     const std::string& headers = "") {
        TRawClient client(web->BoundPort(), from);
        // The failure label names the source address, or "default" when none was given.
        EXPECT_TRUE(client.Connected()) << (from ? from : "default");
        // Each extra header must end in CRLF; the last CRLF closes the header block.
        client.Send("GET /" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
        return client.Read();
    }

    testkit::TempDir dir;
    // The hooks of every layer, as the station wires them.
    TStationWiring wiring{*StationPaths()};
    std::unique_ptr<TWebServer> web;
};

TEST_F(WebApplicationTest, TheStationItselfReachesLocalPagesOtherDevicesGetTheClock) {
    Start();
    struct Case {
        const char *target, *from, *expected, *absent;
    } cases[] = {
        {"selectcomp", "127.0.0.1", "<legend>My Competitions</legend>", "id=\"currenttime\""},
        {"selectcomp", "127.0.0.2", "id=\"currenttime\"", "My Competitions"},
        {"editlang", "127.0.0.2", "id=\"currenttime\"", "Choose a Language"},
        {"editlang", "127.0.0.1", "Choose a Language", "id=\"currenttime\""},
        {"no-such-page", "127.0.0.1", "id=\"currenttime\"", "You should write"},
        {"Results", "127.0.0.1", "id=\"currenttime\"", "My Competitions"},
    };
    for (const auto& c : cases) {
        TRawResponse answer = Get(c.target, c.from);
        std::string label = std::string(c.target) + " from " + c.from;
        EXPECT_EQ(answer.StatusCode, 200) << label;
        EXPECT_THAT(answer.Body, HasSubstr("<div id=\"body\">")) << label;
        EXPECT_THAT(answer.Body, HasSubstr(c.expected)) << label;
        EXPECT_THAT(answer.Body, Not(HasSubstr(c.absent))) << label;
    }
    EXPECT_THAT(Get("home", "127.0.0.1").Body,
                HasSubstr("<a href=\"selectcomp\">Competitions</a>"));
    EXPECT_THAT(Get("home", "127.0.0.2").Body, Not(HasSubstr("selectcomp")));
}

TEST_F(WebApplicationTest, LanguageCookieSelectsTheTranslation) {
    Start();
    TRawResponse set = Get("setlanguage?language=AFRIKAANS");
    // The language cookie is set even though the answer has no body.
    EXPECT_EQ(set.StatusCode, 404) << "an empty answer is the not-found page";
    EXPECT_THAT(set.HeaderBlock, HasSubstr("Set-Cookie: LANG=AFRIKAANS;")) << set.HeaderBlock;

    // The cookie name and value in lower case still select the translation; without the cookie the
    // page is in English.
    EXPECT_THAT(Get("home", nullptr, "Cookie: lang=afrikaans\r\n").Body, HasSubstr(">Algemeen<"));
    EXPECT_THAT(Get("home").Body, HasSubstr(">General<"));
}

TEST_F(WebApplicationTest, DataAnswersAreSentAsTheyAre) {
    Start();
    TRawResponse date = Get("getcompdate");
    // The answer is the bare fragment, without the page wrapper the other tests look for.
    EXPECT_EQ(date.Body, "<red><b><tl>Actual Weigh in Date</tl>&nbsp;" + DateText(WeighInDate()) +
                             "</b></red>\r\n");
    TRawResponse weight = Get("getweightonscale");
    EXPECT_EQ(weight.Header("content-type"), "text/event-stream");
    EXPECT_THAT(weight.Body, HasSubstr("data:")) << weight.Body;
}

TEST_F(WebApplicationTest, AThirdFooterColourForTestMode) {
    TSettings testMode;
    // MODE 1 is test mode, which colours the footer blue.
    testMode.MODE = 1;
    Start(testMode);
    EXPECT_THAT(Get("home").Body, HasSubstr("<footer style=\"background : blue\">"));
}

} // namespace
} // namespace ws
