// What a hostile device or web site can send to the station, on real sockets: language values
// and cookies, the user-name cookie, and requests for the local pages from other sites or under
// other host names. 127.0.0.1 is the station itself, 127.0.0.2 and 127.0.0.3 other devices.
#include "app/station_wiring.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/translate.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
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
    const std::string own = "Origin: http://127.0.0.1:" + port + "\r\n";
    struct Case {
        const char* name;
        const char* from;
        std::string extraHeaders;
        const char* file; // nullptr: no file is made
    } cases[] = {
        {"ZULU", "127.0.0.1", own, "station/lang/ZULU.lang"},
        {"xhosa", "127.0.0.1", own, "station/lang/XHOSA.lang"},
        {"..%2F..%2FPWNED", "127.0.0.1", own, nullptr},
        {"%3Cb%3EX", "127.0.0.1", own, nullptr},
        {"SOTHO", "127.0.0.2", own, nullptr},
        {"VENDA", "127.0.0.1", "Origin: http://evil.example\r\n", nullptr},
        {"TSONGA", "127.0.0.1", "", nullptr}, // no sign of a station page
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
        {"delete link without a referer", "deletecomp?none.FDB", host, "127.0.0.1", nullptr, false},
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
    // Public pages stay public, whoever links them, but show what only the station may see
    // only to the station under its own name.
    struct Public {
        const char* label;
        std::string headers;
        const char* from;
        bool stationView;
    } publicCases[] = {
        {"station", host, "127.0.0.1", true},
        {"other device", host, "127.0.0.2", false},
        {"rebinding host name", "Host: rebind.attacker.example\r\n", "127.0.0.1", false},
        {"cross-site", host + "Sec-Fetch-Site: cross-site\r\n", "127.0.0.1", false},
        {"rebinding from a device", "Host: evil.example\r\n", "127.0.0.2", false},
    };
    ::setenv("WS_GUARD_TEST_MARK", "visible-to-the-station", 1);
    for (const auto& c : publicCases) {
        TRawResponse licence = Send("GET /license HTTP/1.1", c.headers, c.from);
        EXPECT_THAT(licence.Body, HasSubstr("Short License")) << c.label;
        EXPECT_EQ(Has(licence.Body, "visible-to-the-station"), c.stationView) << c.label;
        TRawResponse home = Send("GET /home HTTP/1.1", c.headers, c.from);
        EXPECT_EQ(Has(home.Body, "href=\"setup\""), c.stationView) << c.label;
    }
    ::unsetenv("WS_GUARD_TEST_MARK");
}

// The cookie the station's pages set, as "NAME=VALUE".
std::string PageCookie(const TRawResponse& answer) {
    std::string block = answer.HeaderBlock;
    auto at = block.find("Set-Cookie: WSPAGE");
    if (at == std::string::npos) return {};
    at += std::string("Set-Cookie: ").size();
    return block.substr(at, block.find(';', at) - at);
}

TEST_F(RequestGuardTest, ChangesNeedTheSignOfAStationPage) {
    TSettings settings;
    settings.MANYDEVICES = true;
    settings.PRINTER = "NoSuchQueue";
    Start(settings);
    const std::string station = "127.0.0.1:" + port;
    const std::string host = "Host: " + station + "\r\n";
    TRawResponse home = Get("home");
    const std::string cookie = PageCookie(home);
    ASSERT_THAT(cookie, testing::MatchesRegex("WSPAGE[0-9]+=[0-9A-F]{32}")) << home.HeaderBlock;
    EXPECT_THAT(home.HeaderBlock, HasSubstr(cookie + "; Path=/; SameSite=Strict; HttpOnly"));
    EXPECT_EQ(cookie.substr(0, cookie.find('=')), "WSPAGE" + port) << "one cookie per station";
    std::string otherValue = cookie;
    otherValue.back() = otherValue.back() == 'A' ? 'B' : 'A';
    const std::string otherPort =
        "WSPAGE" + std::to_string(web->BoundPort() + 1) + cookie.substr(cookie.find('='));

    struct Proof {
        const char* label;
        std::string headers;
        bool shown;
    } proofs[] = {
        {"link of a station page", host + "Referer: http://" + station + "/listdiscard\r\n", true},
        {"script of a station page", host + "Origin: http://" + station + "\r\n", true},
        {"same-origin fetch", host + "Sec-Fetch-Site: same-origin\r\n", true},
        {"the station pages' cookie", host + "Cookie: LANG=X; " + cookie + "\r\n", true},
        {"nothing (an image with no-referrer)", host, false},
        {"typed or bookmarked address", host + "Sec-Fetch-Site: none\r\n", false},
        {"same-site, other origin", host + "Sec-Fetch-Site: same-site\r\n", false},
        {"a cookie with another value", host + "Cookie: " + otherValue + "\r\n", false},
        {"the cookie of another station", host + "Cookie: " + otherPort + "\r\n", false},
        {"referer of another station's port",
         host + "Referer: http://127.0.0.1:" + std::to_string(web->BoundPort() + 1) + "/\r\n",
         false},
        {"referer of another host",
         "Host: " + HostName() + ":" + port + "\r\nReferer: http://" + station + "/\r\n", false},
        {"opaque origin", host + "Origin: null\r\n", false},
    };
    // Every route that changes something on a GET; a refused one is answered as an unknown name.
    const char* changes[] = {"discard?1|0",
                             "scalediscard?1|0",
                             "deleteteam?compfile=none.FDB&teamid=1",
                             "deletespecies?compfile=none.FDB&speciesid=1",
                             "deletecomp?none.FDB",
                             "setasdefault?none.FDB",
                             "upload?none.FDB",
                             "reprint?wid=1",
                             "setteam?ChangedID=x",
                             "uploadresults",
                             "fetchresults",
                             "tfnlogout",
                             "fetch?1",
                             "synccomp?none.FDB"};
    for (const auto& proof : proofs)
        for (const char* target : changes) {
            TRawResponse answer =
                Send("GET /" + std::string(target) + " HTTP/1.1", proof.headers, "127.0.0.1");
            bool refused = Has(answer.Body, "id=\"currenttime\"");
            EXPECT_NE(refused, proof.shown) << target << " with " << proof.label;
        }
    // The pages that only show something need no sign: a typed address works.
    for (const char* view : {"selectcomp", "listdiscard", "getweighstation", "setup"})
        EXPECT_FALSE(Has(Get(view).Body, "id=\"currenttime\"")) << view;
}

TEST_F(RequestGuardTest, APostWithTheStationsRightsNeedsTheSignOfAStationPage) {
    Start();
    const std::string host = "Host: 127.0.0.1:" + port + "\r\n";
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    struct Case {
        const char* label;
        std::string headers;
        const char* from;
        bool shown;
    } cases[] = {
        {"form of a station page", "Origin: http://127.0.0.1:" + port + "\r\n", "127.0.0.1", true},
        {"no sign", "", "127.0.0.1", false},
        {"another site's form", "Origin: http://evil.example\r\n", "127.0.0.1", false},
    };
    for (const auto& c : cases) {
        TRawResponse answer = Send("POST /setupcalc HTTP/1.1", host + form + c.headers, c.from,
                                   nullptr, "expression=1");
        EXPECT_NE(Has(answer.Body, "id=\"currenttime\""), c.shown) << c.label;
    }
}

TEST_F(RequestGuardTest, OnlyAStationPageMakesAHelpFile) {
    Start();
    const std::string origin = "Origin: http://127.0.0.1:" + port + "\r\n";
    struct Case {
        const char* topic;
        std::string headers;
        const char* from;
        bool made;
    } cases[] = {
        {"guardtopicone", origin, "127.0.0.1", true},
        {"guardtopictwo", "", "127.0.0.1", false},
        {"guardtopicthree", "Referer: http://evil.example/\r\n", "127.0.0.1", false},
        {"guardtopicfour", origin, "127.0.0.2", false},
    };
    for (const auto& c : cases) {
        std::string file = StationPaths()->Help() + c.topic + ".txt";
        fs::remove(file);
        Get(std::string("gethelp?") + c.topic, c.headers, c.from);
        EXPECT_EQ(fs::exists(file), c.made) << c.topic;
        fs::remove(file);
    }
}

TEST_F(RequestGuardTest, GeneratedAnswersForbidSniffingAndFraming) {
    dir.Write("station/html/guard.js", "var x = 1;");
    Start();
    struct Case {
        const char* target;
        bool generated;
    } cases[] = {
        {"home", true},                // a framed page
        {"getcompdate", true},         // data
        {"getoverallposistion", true}, // an event stream
        {"nosuchpage", true},          // the clock page
        {"html/guard.js", false},      // a static file keeps its plain answer
    };
    for (const auto& c : cases) {
        TRawResponse answer = Get(c.target, "", "127.0.0.2");
        EXPECT_EQ(answer.StatusCode, 200) << c.target;
        EXPECT_EQ(answer.Header("x-content-type-options") == "nosniff", c.generated) << c.target;
        EXPECT_EQ(answer.Header("content-security-policy") == "frame-ancestors 'self'", c.generated)
            << c.target;
        EXPECT_EQ(answer.Header("x-frame-options") == "SAMEORIGIN", c.generated) << c.target;
    }
}

} // namespace
} // namespace ws
