/*
 * Drives the setup page end to end over raw HTTP against a web server on a temporary station
 * folder. The settings file there holds a master ID and a LAN password, and hooks count service
 * restarts and supply fixed printer and serial-port lists. Requests come from the station's own
 * address or another one, and checks read both the returned HTML and the saved file: who reaches
 * the page, what it shows, how posted fields are stored, which posts are refused, the weigh-in
 * date and the calculator. TearDown restores the global settings, hooks, translators, date source
 * and station paths so later tests do not see this fixture's state.
 */
#include "competition/station_hooks.h"
#include "support/password_hash.h"
#include "support/program_state.h"
#include "support/setting_fields.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/translate.h"
#include "support/url_coding.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"
#include "testkit/web_station.h"
#include "web/setup_page.h"
#include "web/web_application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace ws {
namespace {

using testkit::TRawClient;
using testkit::TRawResponse;

class SetupPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Translators exist before the server renders any page.
        CreateSharedTranslators(dir.Path().string());
        dir.Write("weighstation.ini", "[SETTINGS]\nMASTERID=123-456-789\nLANPASSWORD=hunter2\n");
        TSettings settings = LoadSettings(dir.File("weighstation.ini"));
        // PRINTER is set only in the published settings, not the file, so the page shows Kitchen
        // selected.
        settings.PRINTER = "Kitchen";
        PublishSettings(settings);
        // The page saves into the station's settings file.
        SetStationPaths(TStationPaths::At(dir.Path().string()));
        // RestartServices only counts calls, letting tests tell a save that restarts from a
        // refused one.
        InstallStationHooks(
            {.RestartServices = [this] { ++restarts; },
             .Printers =
                 [] {
                     return std::vector<std::string>{"Receipts", "Kitchen"};
                 },
             .SerialPorts = [] { return std::vector<std::string>{"/dev/ttyUSB0"}; }});
        web = testkit::StartWebServer({.Paths = TStationPaths::At(dir.Path().string())});
        // Aborts the test if the server did not start, since every test sends requests to it.
        ASSERT_TRUE(web);
    }
    void TearDown() override {
        // The server goes first so no request is handled while the globals below are reset.
        web.reset();
        InstallStationHooks({});
        FreeSharedTranslators();
        PublishSettings(TSettings{});
        // Undoes a weigh-in date set by hand, as TheWeighInDateChangesWithoutARestart does.
        FollowCalendarForWeighInDate();
        SetStationPaths(previous);
    }
    TRawResponse Get(const std::string& target, const char* from = "127.0.0.1") {
        TRawClient client(web->BoundPort(), from);
        client.Send("GET /" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return client.Read();
    }
    TRawResponse Post(const std::string& body, const char* from = "127.0.0.1") {
        TRawClient client(web->BoundPort(), from);
        // Origin matches Host, and Content-Length is the body's byte count.
        client.Send("POST /setup HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n"
                    "Content-Type: "
                    "application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
        return client.Read();
    }
    // A save as the page's form posts it; the first of two fields with one name counts, so
    // the changes come first.
    std::string Form(const std::string& changes) {
        // SetupFormToken supplies the currently valid token, and the fixed tail keeps every other
        // field at an ordinary value.
        return changes + "&action=save&token=" + SetupFormToken() +
               "&PORT=1080&SCROLLDELAY=200&PRINTERWIDTH=40&PRINTERCOPIES=1&PRINTER=Kitchen"
               "&UNITS=0&MODE=0&USECKEDITOR=1&LANPORT=1443";
    }
    std::string Saved() { return dir.Read("weighstation.ini"); }

    testkit::TempDir dir;
    // Member initializers run before SetUp, so this holds the paths in effect before
    // SetStationPaths replaced them.
    TStationPaths previous = *StationPaths();
    std::unique_ptr<TWebServer> web;
    std::atomic<int> restarts{0};
};

// Remote requests to setup or the calculator get the default page with currenttime instead. A
// remote save writes nothing, restarts nothing, and only the station's home page links to setup.
TEST_F(SetupPageTest, OnlyTheStationItselfReachesThePage) {
    TRawResponse local = Get("setup");
    EXPECT_THAT(local.Body, HasSubstr("name=\"PORT\"")) << local.Body;
    for (const char* target : {"setup", "setupcalc?expression=1"}) {
        TRawResponse other = Get(target, "127.0.0.2");
        EXPECT_THAT(other.Body, Not(HasSubstr("name=\"PORT\""))) << target;
        EXPECT_THAT(other.Body, Not(HasSubstr("<--- "))) << target;
        EXPECT_THAT(other.Body, HasSubstr("id=\"currenttime\"")) << target;
    }
    TRawResponse posted = Post(Form("UNITS=1"), "127.0.0.2");
    EXPECT_THAT(posted.Body, HasSubstr("id=\"currenttime\""));
    EXPECT_THAT(Saved(), Not(HasSubstr("UNITS"))) << "a device cannot save";
    EXPECT_EQ(restarts, 0);
    EXPECT_THAT(Get("home").Body, HasSubstr("href=\"setup\""));
    EXPECT_THAT(Get("home", "127.0.0.2").Body, Not(HasSubstr("href=\"setup\"")));
}

TEST_F(SetupPageTest, ThePageShowsTheSettingsButNeverThePassword) {
    std::string page = Get("setup").Body;
    // Printer options come from the hook plus a DO NOT PRINT entry, with the published PRINTER
    // selected; ports come from the SerialPorts hook.
    EXPECT_THAT(page, HasSubstr("<option value=\"Kitchen\" selected>Kitchen</option>"));
    EXPECT_THAT(page, HasSubstr("<option value=\"DO NOT PRINT\">"));
    EXPECT_THAT(page, HasSubstr("<option value=\"/dev/ttyUSB0\">"));
    EXPECT_THAT(page, HasSubstr("value=\"" + DateText(WeighInDate()) + "\""));
    // The password box shows only a placeholder; neither the stored password nor MASTERID reaches
    // the HTML.
    EXPECT_THAT(page, HasSubstr("placeholder=\"unchanged\""));
    EXPECT_THAT(page, Not(HasSubstr("hunter2")));
    EXPECT_THAT(page, Not(HasSubstr("123-456-789"))) << "the station's own id is not shown";
}

TEST_F(SetupPageTest, SavingWritesTheFileAndRestartsTheServices) {
    // SCALEPORT decodes to "/dev/ttyUSB0 = FTDI" and is stored as "/dev/ttyUSB0", the text before
    // " = ".
    TRawResponse answer =
        Post(Form("PORT=2080&UNITS=1&ASKFORTAG=1&TAGFILTER=Zone+A*&SCALEPORT=%2Fdev%2FttyUSB0+%3D+"
                  "FTDI&ONLINEURL=https%3A%2F%2Fservice.test%2F&LANPASSWORD=&SLAVEID=987-654-321"));
    // The reply carries the new port 2080 in data-port.
    EXPECT_THAT(answer.Body, HasSubstr("id=\"restarting\" data-port=\"2080\"")) << answer.Body;
    EXPECT_EQ(restarts, 1);
    TSettings back = LoadSettings(dir.File("weighstation.ini"));
    EXPECT_EQ(back.PORT, "2080");
    EXPECT_EQ(back.UNITS, 1);
    EXPECT_TRUE(back.ASKFORTAG);
    EXPECT_EQ(back.TAGFILTER, "Zone A*");
    EXPECT_EQ(back.SCALEPORT, "/dev/ttyUSB0");
    EXPECT_EQ(back.PRINTER, "Kitchen");
    // MASTERID is not on the form, so it survives from the file, and the empty LANPASSWORD keeps
    // the stored one.
    EXPECT_EQ(back.MASTERID, "123-456-789");
    EXPECT_EQ(back.ONLINEURL, "https://service.test/");
    EXPECT_EQ(back.SLAVEID, "987-654-321");
    EXPECT_EQ(back.LANPASSWORD, "hunter2") << "a blank password box keeps the stored one";
    EXPECT_TRUE(Saved().find("PORT=") < Saved().find("TAGFILTER=")) << Saved();
}

// Every row of the settings table is on the form under its key and saved as posted.
TEST_F(SetupPageTest, EverySettingIsOnTheFormAndSavedAsPosted) {
    std::string page = Get("setup").Body;
    std::string changes;
    std::map<std::string, std::string> expected;
    // Each visible field gets a value chosen by its kind, and expected records what the file
    // should then hold; Hidden fields must be absent from the form.
    for (const TSettingField& field : SettingFields()) {
        if (field.Kind == TSettingKind::Hidden) {
            EXPECT_THAT(page, Not(HasSubstr(std::string("name=\"") + field.Key + "\"")));
            continue;
        }
        EXPECT_THAT(page, HasSubstr(std::string("name=\"") + field.Key + "\"")) << field.Key;
        EXPECT_THAT(page, HasSubstr(field.Label)) << field.Key;
        std::string posted;
        switch (field.Kind) {
        case TSettingKind::Flag:
            posted = expected[field.Key] = "1";
            break;
        case TSettingKind::Digits:
            posted = "4x321";
            // Non-digits are dropped, so "4x321" is stored as "4321".
            expected[field.Key] = "4321";
            break;
        case TSettingKind::Choice:
            // Posts the last valid index, e.g. 2 for three choices.
            posted = expected[field.Key] = std::to_string(field.Choices.size() - 1);
            break;
        case TSettingKind::PrinterName:
            posted = expected[field.Key] = "Receipts";
            break;
        case TSettingKind::ScalePort:
            posted = "/dev/ttyS9 = COM";
            expected[field.Key] = "/dev/ttyS9";
            break;
        case TSettingKind::Password:
            // No expected entry, because the password is stored hashed and checked with
            // VerifyPassword below.
            posted = "a long station password";
            break;
        default:
            // Blanks around a value are not kept: the file's reader trims them.
            posted = std::string(" x-") + field.Key + " ";
            expected[field.Key] = posted.substr(1, posted.size() - 2);
        }
        // SLAVEID needs three digit groups, or the whole save is refused.
        if (std::string_view(field.Key) == "SLAVEID") posted = expected[field.Key] = "111-222-333";
        // Values are URL-encoded; the trailing '&' joins them to Form's fixed tail.
        changes += std::string(field.Key) + "=" + UrlEncode(posted) + "&";
    }
    TRawResponse answer = Post(Form(changes));
    EXPECT_THAT(answer.Body, HasSubstr("id=\"restarting\"")) << answer.Body;
    TSettings back = LoadSettings(dir.File("weighstation.ini"));
    for (const TSettingField& field : SettingFields())
        if (expected.contains(field.Key)) {
            // SettingText renders the loaded field as the text it was posted as.
            EXPECT_EQ(SettingText(back, field), expected[field.Key]) << field.Key;
        }
    EXPECT_TRUE(VerifyPassword("a long station password", back.LANPASSWORD));
    EXPECT_EQ(back.MASTERID, "123-456-789");
}

TEST_F(SetupPageTest, RefusedPostsChangeNothing) {
    struct TCase {
        std::string body, expected;
    };
    // Each body fails one check: a blank or malformed slave ID (even a four-group one under
    // MODE=0), a LAN password under 10 characters with LANSERVICE on, a forged or missing token,
    // or the impossible date Feb 30.
    const TCase cases[] = {
        {Form("MODE=3&SLAVEID=+++"), "needs the ID of its master"},
        {Form("LANSERVICE=1&LANPASSWORD=short+pw1"), "at least 10 characters"},
        {Form("MODE=3&SLAVEID=%3Cimg+src%3Dx+onerror%3Dalert(1)%3E"), "three groups"},
        {Form("MODE=3&SLAVEID=123-456-78a"), "three groups"},
        {Form("MODE=3&SLAVEID=1234-56-789"), "three groups"},
        {Form("MODE=0&SLAVEID=123-456-789-0"), "three groups"},
        {"action=save&token=forged&UNITS=1", "The form has expired"},
        {"action=save&UNITS=1", "The form has expired"},
        {"action=date&token=" + SetupFormToken() + "&weighindate=2031-02-30", "not a date"},
    };
    for (const auto& c : cases) {
        TRawResponse answer = Post(c.body);
        EXPECT_THAT(answer.Body, HasSubstr(c.expected)) << c.body << "\n" << answer.Body;
        EXPECT_THAT(Saved(), Not(HasSubstr("UNITS"))) << c.body;
    }
    EXPECT_EQ(restarts, 0);
    // The refused date leaves the weigh-in date at today.
    EXPECT_EQ(WeighInDate(), Today());
    // The refused slave comes back with its field red.
    TRawResponse slave = Post(Form("MODE=3"));
    EXPECT_THAT(slave.Body, HasSubstr("name=\"SLAVEID\" value=\"\" style=\"background : red\""));
}

TEST_F(SetupPageTest, TheWeighInDateChangesWithoutARestart) {
    // action=date sets only the weigh-in date and marks it set by hand, with no restart;
    // 2031-02-28 is valid where 02-30 was not.
    TRawResponse answer = Post("action=date&token=" + SetupFormToken() + "&weighindate=2031-02-28");
    EXPECT_EQ(DateText(WeighInDate()), "2031-02-28");
    EXPECT_TRUE(WeighInDateSetByHand());
    EXPECT_THAT(answer.Body, HasSubstr("value=\"2031-02-28\""));
    EXPECT_EQ(restarts, 0);
}

TEST_F(SetupPageTest, TheCalculatorAnswersOneLine) {
    // Variables arrive as their own query fields, so 3 * 2 + 2.5 = 8.5, printed with four decimals
    // before "<---" and the expression.
    std::string query =
        "setupcalc?expression=" + UrlEncode("numfish * 2 + valweight") + "&numfish=3&valweight=2.5";
    EXPECT_TRUE(Get(query).Body.starts_with(" 8.5000 <--- numfish * 2 + valweight"));
    // "1/(" is unbalanced, so the answer is an error line instead of a value.
    EXPECT_TRUE(Get("setupcalc?expression=1%2F(").Body.starts_with("ERROR With Expression:"));
}

} // namespace
} // namespace ws
