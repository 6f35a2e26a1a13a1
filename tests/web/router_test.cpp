/*
 * Checks the web layer's routing and request helpers through what they return. A sample TRouter
 * with one route per access class is probed with requests that vary locality, device settings and
 * parameters. Each lookup either yields a route whose handler returns a known label, or returns
 * null so the caller falls through to its default page. Further tests cover local-address
 * detection, form-field decoding, choosing a language from cookies against a temporary translation
 * folder, and the system pages' environment and version tables.
 */
#include "support/translate.h"
#include "testkit/temp_dir.h"
#include "web/request_context.h"
#include "web/router.h"
#include "web/system_pages.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// Returns its argument unchanged, so each handler's result is the label it was built with, which
// the cases compare against.
std::string Answer(const std::string& text) {
    return text;
}

TRouter SampleRouter() {
    TRouter router;
    // Each handler captures a string-literal pointer, which lives for the whole program, so it
    // stays valid after SampleRouter returns.
    auto page = [](const char* text) {
        return [text](const TPageRequest&, TPageResponse&) { return Answer(text); };
    };
    // The trailing true on deletecomp means, going by the cases below, that the route is found
    // only when the request carries a parameter.
    router.AddPageRoutes({{"results", TAccess::Any, page("results")},
                          {"selectcomp", TAccess::Local, page("list")},
                          {"getweighstation", TAccess::LocalOrDevices, page("station")},
                          {"deletecomp", TAccess::Local, page("deleted"), true}});
    // setteam is registered only as a data route, so FindPage never returns it for that name.
    router.AddDataRoutes({{"setteam", TAccess::Local, page("team")}});
    return router;
}

// Example: selectcomp from a remote device with MANYDEVICES yields null because Local admits only
// the station, while getweighstation's LocalOrDevices admits it. Names match exactly, so "Results"
// and "results.cvx" both miss.
TEST(Router, AccessClassesDecideWhoReachesANameAndOthersFallThrough) {
    struct Case {
        const char* document;
        bool local, manyDevices, withParam;
        const char* page; // nullptr: falls through to the default page
    } cases[] = {
        {"results", false, false, false, "results"},
        {"selectcomp", true, false, false, "list"},
        {"selectcomp", false, true, false, nullptr},
        {"getweighstation", false, false, false, nullptr},
        {"getweighstation", false, true, false, "station"},
        {"getweighstation", true, false, false, "station"},
        {"deletecomp", true, false, false, nullptr},
        {"deletecomp", true, false, true, "deleted"},
        {"Results", false, false, false, nullptr},
        {"results.cvx", false, false, false, nullptr},
    };
    TRouter router = SampleRouter();
    for (const auto& c : cases) {
        TPageRequest request;
        request.Document = c.document;
        request.IsLocal = c.local;
        // One parameter is enough for deletecomp; the same local request without it gets null.
        if (c.withParam) request.Params = {"x.FDB"};
        TSettings settings;
        settings.MANYDEVICES = c.manyDevices;
        settings.PAIRDEVICES = false; // as before pairing: any device with MANYDEVICES
        const TRoute* route = router.FindPage(request, settings);
        // The label identifies the failing row, since every case runs through this one loop.
        std::string label = std::string(c.document) + (c.local ? " local" : " remote") +
                            (c.manyDevices ? " many" : "");
        if (!c.page) {
            EXPECT_EQ(route, nullptr) << label;
            continue;
        }
        // ASSERT stops this test before a null route would be dereferenced.
        ASSERT_NE(route, nullptr) << label;
        TPageResponse response;
        EXPECT_EQ(route->Handler(request, response), c.page) << label;
    }
}

// With pairing on (the default) only the station and the devices it paired reach the weigh
// pages; a waiting device is refused like any other.
TEST(Router, WithPairingOnlyPairedDevicesReachTheWeighPages) {
    // Rows trace the pairing rule. With pairing on, a remote MANYDEVICES request is refused
    // without a device name but reached as "Device 123456". A named device without MANYDEVICES is
    // still refused. With PAIRDEVICES off, MANYDEVICES alone admits it, and local requests pass
    // either way.
    struct Case {
        bool local, manyDevices, pairDevices;
        const char* device; // the paired device's name, empty for none
        bool reached;
    } cases[] = {
        {true, false, true, "", true},           {true, true, true, "", true},
        {false, true, true, "", false},          {false, true, true, "Device 123456", true},
        {false, false, true, "Device 1", false}, {false, true, false, "", true},
    };
    TRouter router = SampleRouter();
    for (const auto& c : cases) {
        TPageRequest request;
        request.Document = "getweighstation";
        request.IsLocal = c.local;
        request.WeighDevice = c.device;
        TSettings settings;
        settings.MANYDEVICES = c.manyDevices;
        settings.PAIRDEVICES = c.pairDevices;
        // Only null versus non-null is checked; the streamed flags print as 0 or 1 to identify the
        // row.
        EXPECT_EQ(router.FindPage(request, settings) != nullptr, c.reached)
            << c.local << c.manyDevices << c.pairDevices << " '" << c.device << "'";
    }
}

TEST(Router, DataNamesAreSeparateFromPageNames) {
    TRouter router = SampleRouter();
    TPageRequest request;
    request.Document = "setteam";
    request.IsLocal = false;
    TSettings many;
    many.MANYDEVICES = true;
    // Even with MANYDEVICES, a remote request gets no data route, because setteam was registered
    // as Local.
    EXPECT_EQ(router.FindData(request, many), nullptr) << "setteam stays with the station";
    request.IsLocal = true;
    EXPECT_NE(router.FindData(request, many), nullptr);
    // The same local request finds nothing among the pages, so the two tables are looked up
    // separately.
    EXPECT_EQ(router.FindPage(request, many), nullptr);
}

TEST(RequestContext, LocalityPostDecodingAndCookies) {
    // Only the exact loopback address counts as local here; another 127.x address and the empty
    // string do not.
    EXPECT_TRUE(IsLocalAddress("127.0.0.1"));
    EXPECT_FALSE(IsLocalAddress("127.0.0.2"));
    EXPECT_FALSE(IsLocalAddress(""));

    // Both name and value are decoded, with '+' becoming a space and %XX its byte. "a=A%2BB+C"
    // gives "a=A+B C", and a decoded '=' inside a value stays. A field without '=' passes through
    // as is.
    auto posted = DecodePostedFields({"a=A%2BB+C", "pct=50%25", "my+name=x%3Dy", "flag"});
    EXPECT_EQ(posted, (std::vector<std::string>{"a=A+B C", "pct=50%", "my name=x=y", "flag"}));

    testkit::TempDir dir;
    // The empty AFRIKAANS.lang file makes AFRIKAANS the one known language besides the fallback
    // ENGLISH_ZA.
    dir.Write("lang/AFRIKAANS.lang", "");
    CreateSharedTranslators(dir.Path().string());
    // A LANG cookie must name an existing language file, matched regardless of case. An empty,
    // unknown, path-like or markup value leaves ENGLISH_ZA, and other cookies are ignored.
    struct Case {
        std::vector<std::string> cookies;
        const char* language;
    } cases[] = {
        {{}, "ENGLISH_ZA"},
        {{"LANG=", "SESSIONID=AB12"}, "ENGLISH_ZA"},
        {{"LANG=AFRIKAANS"}, "AFRIKAANS"},
        {{"LANG=afrikaans"}, "AFRIKAANS"},
        {{"LANG=KLINGON"}, "ENGLISH_ZA"},
        {{"LANG=../../PWNED"}, "ENGLISH_ZA"},
        {{"LANG=<INPUT ONERROR=X>"}, "ENGLISH_ZA"},
    };
    for (const auto& c : cases) {
        http::TRequestInfo request;
        request.Cookies = c.cookies;
        EXPECT_EQ(LanguageOf(request), c.language) << (c.cookies.empty() ? "" : c.cookies[0]);
    }
    // Only the file's language is listed after all lookups, so no cookie value added a language.
    std::vector<std::string> names;
    LanguageTranslator()->LanguageNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"AFRIKAANS"}) << "no cookie made a language";
    // Frees the translators created above so they do not carry into other tests.
    FreeSharedTranslators();
}

TEST(SystemPages, EnvironmentShowsEachVariableOnceWithSecretsMasked) {
    // Writable char arrays plus a final nullptr give the char** shape of a process environment.
    char a[] = "PATH=/usr/bin", b[] = "DB_PASSWORD=hunter2", c[] = "NOTE=<b>&";
    char* environment[] = {a, b, c, nullptr};
    std::string table = EnvironmentTable(environment);
    EXPECT_NE(table.find("<tr><td>PATH=/usr/bin</td></tr>"), std::string::npos);
    // A secret-looking variable keeps its name, but its value becomes asterisks and must appear
    // nowhere in the table.
    EXPECT_NE(table.find("<tr><td>DB_PASSWORD=********</td></tr>"), std::string::npos);
    EXPECT_EQ(table.find("hunter2"), std::string::npos);
    // '<' and '&' are escaped in the row, while '>' is left as is.
    EXPECT_NE(table.find("<tr><td>NOTE=&lt;b>&amp;</td></tr>"), std::string::npos);
    // Counting "<tr>" occurrences must give exactly three rows for three variables, so none is
    // listed twice.
    std::size_t rows = 0;
    for (auto pos = table.find("<tr>"); pos != std::string::npos; pos = table.find("<tr>", pos + 1))
        ++rows;
    EXPECT_EQ(rows, 3u);
    // "session_id" and "Auth" show the match ignores case; HOME does not match.
    for (const char* name : {"API_KEY", "GITHUB_TOKEN", "session_id", "Auth"})
        EXPECT_TRUE(LooksSecret(name)) << name;
    EXPECT_FALSE(LooksSecret("HOME"));
}

TEST(SystemPages, VersionTableHasEveryLabel) {
    // Each label must start a row, wrapped in <tl> inside the first cell.
    std::string table = VersionTable();
    for (const char* label :
         {"Company", "File description", "File version", "Internal name", "Legal copyright",
          "Original filename", "Product name", "Product version"})
        EXPECT_NE(table.find(std::string("<tr><td><tl>") + label + "</tl></td><td>"),
                  std::string::npos)
            << label;
}

} // namespace
} // namespace ws
