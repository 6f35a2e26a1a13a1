// What a hostile device or web site can send to the station, on real sockets: language values
// and cookies, the user-name cookie, and requests for the local pages from other sites or under
// other host names. 127.0.0.1 is the station itself, 127.0.0.2 and 127.0.0.3 other devices.
#include "app/station_wiring.h"
#include "support/settings.h"
#include "support/translate.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace ws {
namespace {
namespace fs = std::filesystem;

using testkit::TRawClient;
using testkit::TRawResponse;

using testkit::Has;

std::string HostName() {
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    return host;
}

class RequestGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("station/lang/AFRIKAANS.lang", "General=Algemeen\r\n");
        base = (dir.Path() / "station").string();
        CreateSharedTranslators(base);
    }
    void TearDown() override {
        web.reset();
        FreeSharedTranslators();
        PublishSettings(TSettings{});
    }
    void Start(TSettings settings = {}) {
        PublishSettings(settings);
        // Bound to every address: reached at 127.0.0.1 and, like a tablet would, 127.0.0.3.
        web = testkit::StartWebServer({.Paths = TStationPaths::At(base), .BindIP = "0.0.0.0"});
        ASSERT_TRUE(web);
        port = std::to_string(web->BoundPort());
    }
    // headers: complete header lines, each ending in CR LF (Host included when wanted).
    TRawResponse Send(const std::string& requestLine, const std::string& headers,
                      const char* from = "127.0.0.1", const char* to = nullptr,
                      const std::string& body = "") {
        TRawClient client(web->BoundPort(), from, to);
        EXPECT_TRUE(client.Connected()) << from;
        std::string length =
            body.empty() ? "" : "Content-Length: " + std::to_string(body.size()) + "\r\n";
        client.Send(requestLine + "\r\n" + headers + length + "Connection: close\r\n\r\n" + body);
        return client.Read();
    }
    TRawResponse Get(const std::string& target, const std::string& headers = "",
                     const char* from = "127.0.0.1") {
        return Send("GET /" + target + " HTTP/1.1", "Host: 127.0.0.1:" + port + "\r\n" + headers,
                    from);
    }
    // Every file below the temporary directory, relative to it.
    std::set<std::string> FilesBelowTheTest() const {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            if (entry.is_regular_file())
                files.insert(fs::relative(entry.path(), dir.Path()).string());
        return files;
    }

    testkit::TempDir dir;
    std::string base;
    std::string port;
    // The hooks of every layer, as the station wires them.
    TStationWiring wiring{*StationPaths()};
    std::unique_ptr<TWebServer> web;
};

TEST_F(RequestGuardTest, SetLanguageTakesOnlyAPlainName) {
    Start();
    struct Case {
        const char* value;
        const char* cookie; // nullptr: no cookie is set
    } cases[] = {
        {"AFRIKAANS", "Set-Cookie: LANG=AFRIKAANS;"},
        {"english_za", "Set-Cookie: LANG=english_za;"},
        {"x%0d%0aX-Injected:%20yes", nullptr},
        {"x%0aX-Injected:%20yes%0d%0a%0d%0a<script>alert(1)</script>", nullptr},
        {"..%2F..%2FPWNED", nullptr},
        {"%3CINPUT%20ONERROR%3Dalert(1)%3E", nullptr},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", nullptr}, // 33 characters
        {"", nullptr},
    };
    for (const auto& c : cases) {
        for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
            TRawResponse answer = Get(std::string("setlanguage?language=") + c.value, "", from);
            std::string label = std::string(c.value) + " from " + from;
            EXPECT_TRUE(answer.Complete) << label;
            EXPECT_THAT(answer.HeaderBlock, Not(HasSubstr("X-Injected"))) << label;
            EXPECT_THAT(answer.Body, Not(HasSubstr("<script>"))) << label;
            if (c.cookie)
                EXPECT_THAT(answer.HeaderBlock, HasSubstr(c.cookie)) << label << answer.HeaderBlock;
            else
                EXPECT_THAT(answer.HeaderBlock, Not(HasSubstr("Set-Cookie")))
                    << label << answer.HeaderBlock;
        }
    }
}

TEST_F(RequestGuardTest, ALanguageCookieNeverCreatesALanguageFile) {
    Start();
    std::set<std::string> before = FilesBelowTheTest();
    struct Case {
        const char* cookie;
        const char* shown; // the menu heading "General" in the language used
    } cases[] = {
        {"LANG=AFRIKAANS", ">Algemeen<"},
        {"LANG=afrikaans", ">Algemeen<"},
        {"LANG=KLINGON", ">General<"},
        {"LANG=../../PWNED", ">General<"},
        {"LANG=..%2F..%2FPWNED", ">General<"},
        {"LANG=<INPUT ONERROR=alert(1)>", ">General<"},
        {"LANG=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", ">General<"},
    };
    for (const auto& c : cases) {
        TRawResponse page = Get("home", std::string("Cookie: ") + c.cookie + "\r\n", "127.0.0.2");
        EXPECT_EQ(page.StatusCode, 200) << c.cookie;
        EXPECT_THAT(page.Body, HasSubstr(c.shown)) << c.cookie;
        EXPECT_THAT(page.Body, Not(HasSubstr("<INPUT ONERROR"))) << c.cookie;
        EXPECT_THAT(page.Body, Not(HasSubstr("PWNED"))) << c.cookie;
    }
    // Phrases learned while serving reach the files at the next refresh.
    LanguageTranslator()->Refresh();
    TermSetTranslator()->Refresh();
    std::set<std::string> after = FilesBelowTheTest();
    std::set<std::string> added;
    for (const auto& file : after)
        if (!before.contains(file)) added.insert(file);
    EXPECT_EQ(added, std::set<std::string>{"station/lang/ENGLISH_ZA.lang"})
        << "only the default language's file is created";

    // A restarted station offers no planted name either.
    web.reset();
    FreeSharedTranslators();
    dir.Write("station/lang/<IMG SRC=X ONERROR=alert(1)>.lang", "General=x\r\n");
    CreateSharedTranslators(base);
    Start();
    std::string page = Get("home").Body;
    EXPECT_THAT(page, Not(HasSubstr("<IMG"))) << page;
    EXPECT_THAT(page, HasSubstr("<option value=\"AFRIKAANS\">Afrikaans</option>")) << page;
    EXPECT_THAT(page,
                HasSubstr("<option value=\"ENGLISH_ZA\" selected>English (South Africa)</option>"));
}

TEST_F(RequestGuardTest, TheSelectorOffersTheDefaultLanguageOnAFirstStart) {
    fs::remove(dir.Path() / "station/lang/AFRIKAANS.lang");
    FreeSharedTranslators();
    CreateSharedTranslators(base);
    Start();
    std::string page = Get("home").Body;
    EXPECT_THAT(page,
                HasSubstr("<option value=\"ENGLISH_ZA\" selected>English (South Africa)</option>"))
        << page;
}

TEST_F(RequestGuardTest, TheUserNameCookieIsShownAsText) {
    Start();
    for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
        std::string page =
            Get("home", "Cookie: USERNAME=<script>alert(document.cookie)</script>\r\n", from).Body;
        EXPECT_THAT(page, Not(HasSubstr("<SCRIPT>ALERT"))) << from;
        EXPECT_THAT(page, HasSubstr("&lt;SCRIPT&gt;ALERT(DOCUMENT.COOKIE)&lt;/SCRIPT&gt;")) << from;
    }
}

TEST_F(RequestGuardTest, OnlyTheLocalTranslationEditorMakesANewLanguage) {
    Start();
    Get("home"); // the station has shown its menu: its phrases are known
    struct Case {
        const char* name;
        const char* from;
        std::string extraHeaders;
        const char* file; // nullptr: no file is made
    } cases[] = {
        {"ZULU", "127.0.0.1", "", "station/lang/ZULU.lang"},
        {"xhosa", "127.0.0.1", "", "station/lang/XHOSA.lang"},
        {"..%2F..%2FPWNED", "127.0.0.1", "", nullptr},
        {"%3Cb%3EX", "127.0.0.1", "", nullptr},
        {"SOTHO", "127.0.0.2", "", nullptr},
        {"VENDA", "127.0.0.1", "Origin: http://evil.example\r\n", nullptr},
    };
    for (const auto& c : cases) {
        std::set<std::string> before = FilesBelowTheTest();
        std::string body = std::string("newlanguage=") + c.name;
        TRawResponse answer =
            Send("POST /editlang HTTP/1.1",
                 "Host: 127.0.0.1:" + port +
                     "\r\nContent-Type: application/x-www-form-urlencoded\r\n" + c.extraHeaders,
                 c.from, nullptr, body);
        EXPECT_EQ(answer.StatusCode, 200) << c.name;
        std::set<std::string> added;
        for (const auto& file : FilesBelowTheTest())
            if (!before.contains(file) && file != "station/lang/ENGLISH_ZA.lang")
                added.insert(file);
        if (c.file)
            EXPECT_EQ(added, std::set<std::string>{c.file}) << c.name;
        else
            EXPECT_TRUE(added.empty()) << c.name << ": " << *added.begin();
    }
    // The new language is offered and can be chosen at once, and starts with every known phrase.
    std::string page = Get("home", "Cookie: LANG=ZULU\r\n", "127.0.0.2").Body;
    EXPECT_THAT(page, HasSubstr("<option value=\"ZULU\" selected>isiZulu</option>")) << page;
    EXPECT_THAT(dir.Read("station/lang/ZULU.lang"), HasSubstr("General=\r\n"));
}

TEST_F(RequestGuardTest, LocalPagesRefuseOtherSitesAndOtherHostNames) {
    TSettings settings;
    settings.MANYDEVICES = true;
    Start(settings);
    const std::string station = "127.0.0.1:" + port;
    const std::string host = "Host: " + station + "\r\n";
    struct Case {
        const char* label;
        std::string target, headers;
        const char *from, *to;
        bool allowed;
    } cases[] = {
        {"own link", "selectcomp", host + "Referer: http://" + station + "/home\r\n", "127.0.0.1",
         nullptr, true},
        {"own form", "selectcomp",
         host + "Origin: http://" + station + "\r\nSec-Fetch-Site: same-origin\r\n", "127.0.0.1",
         nullptr, true},
        {"typed address", "selectcomp", host + "Sec-Fetch-Site: none\r\n", "127.0.0.1", nullptr,
         true},
        {"localhost", "selectcomp", "Host: localhost:" + port + "\r\n", "127.0.0.1", nullptr, true},
        {"localhost without port", "selectcomp", "Host: LocalHost\r\n", "127.0.0.1", nullptr, true},
        {"host name", "selectcomp", "Host: " + HostName() + ":" + port + "\r\n", "127.0.0.1",
         nullptr, true},
        {"no Host at all", "selectcomp", "", "127.0.0.1", nullptr, true},
        {"cross-site fetch", "selectcomp", host + "Sec-Fetch-Site: cross-site\r\n", "127.0.0.1",
         nullptr, false},
        {"other origin", "selectcomp", host + "Origin: http://evil.example\r\n", "127.0.0.1",
         nullptr, false},
        {"other port of the station", "selectcomp",
         host + "Origin: http://127.0.0.1:" + std::to_string(web->BoundPort() + 1) + "\r\n",
         "127.0.0.1", nullptr, false},
        {"opaque origin", "selectcomp", host + "Origin: null\r\n", "127.0.0.1", nullptr, false},
        {"other referer", "selectcomp", host + "Referer: https://evil.example/x?y\r\n", "127.0.0.1",
         nullptr, false},
        {"rebinding host name", "selectcomp", "Host: evil.example:" + port + "\r\n", "127.0.0.1",
         nullptr, false},
        {"rebinding without port", "selectcomp", "Host: evil.example\r\n", "127.0.0.1", nullptr,
         false},
        {"port that is no number", "selectcomp", "Host: 127.0.0.1:x\r\n", "127.0.0.1", nullptr,
         false},
        {"delete link from another site", "deletecomp?none.FDB",
         host + "Referer: http://evil.example/\r\n", "127.0.0.1", nullptr, false},
        {"delete link of the station", "deletecomp?none.FDB",
         host + "Referer: http://" + station + "/selectcomp\r\n", "127.0.0.1", nullptr, true},
        {"editor from another site", "editlang", host + "Sec-Fetch-Site: cross-site\r\n",
         "127.0.0.1", nullptr, false},
        {"tablet at the station's address", "getweighstation",
         "Host: 127.0.0.3:" + port + "\r\nOrigin: http://127.0.0.3:" + port + "\r\n", "127.0.0.2",
         "127.0.0.3", true},
        {"tablet through a rebinding name", "getweighstation",
         "Host: evil.example:" + port + "\r\n", "127.0.0.2", "127.0.0.3", false},
        {"tablet naming another address", "getweighstation", "Host: 127.0.0.9:" + port + "\r\n",
         "127.0.0.2", "127.0.0.3", false},
    };
    const std::map<std::string, std::string> allowedMarks = {
        {"selectcomp", "My Competitions"},
        {"deletecomp?none.FDB", "This is not a competition file"},
        {"editlang", "Choose a Language"},
        {"getweighstation", "<div id=\"body\">"},
    };
    for (const auto& c : cases) {
        TRawResponse answer = Send("GET /" + c.target + " HTTP/1.1", c.headers, c.from, c.to);
        EXPECT_EQ(answer.StatusCode, 200) << c.label;
        bool clock = Has(answer.Body, "id=\"currenttime\"");
        if (c.allowed) {
            EXPECT_FALSE(clock) << c.label;
            EXPECT_THAT(answer.Body, HasSubstr(allowedMarks.at(c.target))) << c.label;
        } else {
            EXPECT_TRUE(clock) << c.label << ": answered as without the access class";
            EXPECT_FALSE(Has(answer.Body, allowedMarks.at(c.target)) &&
                         c.target != "getweighstation")
                << c.label;
        }
    }
    // Public pages stay public, whoever links them.
    TRawResponse licence =
        Send("GET /license HTTP/1.1", "Host: evil.example\r\nSec-Fetch-Site: cross-site\r\n",
             "127.0.0.2");
    EXPECT_THAT(licence.Body, HasSubstr("Short License"));
}

} // namespace
} // namespace ws
