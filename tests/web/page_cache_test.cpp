#include "app/station_wiring.h"
#include "competition/current_competition.h"
#include "results/dashboard.h"
#include "results/refresh.h"
#include "results/standings_hold.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/translate.h"
#include "testkit/competition_file.h"
#include "testkit/gunzip.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

using testkit::Gunzip;
using testkit::TRawClient;
using testkit::TRawResponse;

// The body as the browser reads it.
std::string Decoded(const TRawResponse& answer) {
    return answer.Header("content-encoding") == "gzip" ? Gunzip(answer.Body) : answer.Body;
}

struct TReader {
    const char* From;
    const char* Cookie;
};

// Every kind of reader: the station itself and another device, in the default language, a
// translated one and an unknown one (which reads as the default).
const TReader Readers[] = {
    {"127.0.0.1", ""},
    {"127.0.0.2", ""},
    {"127.0.0.1", "Cookie: LANG=AFRIKAANS\r\n"},
    {"127.0.0.2", "Cookie: LANG=AFRIKAANS\r\n"},
    {"127.0.0.2", "Cookie: LANG=NO_SUCH_LANGUAGE\r\n"},
};
const char* const FramedPages[] = {"results", "onscale"};
const char* const DataAnswers[] = {"rawresults", "rawweighed", "getoverallposistion",
                                   "geteverybody"};
constexpr const char* TakesGzip = "Accept-Encoding: gzip\r\n";

class PageCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("lang/AFRIKAANS.lang", "Overall Standings=Algehele Stand\r\n");
        CreateSharedTranslators(dir.Path().string());
        file = testkit::NewCompetitionFile(dir.File("competitions/"));
        Exec("UPDATE COMPETITION SET C_NAME = 'Cache Cup', C_VENUE = 'Lake'");
        Exec(testkit::InsertSpecies(1, 1, "BASS"));
        for (int team = 1; team <= 40; ++team) {
            Exec(testkit::InsertTeam({.Id = team,
                                      .Name = "Team " + std::to_string(team),
                                      .Category = "ADULT",
                                      .Division = "North"}));
            double amount = team % 7 + 1;
            Exec(testkit::InsertWeighIn({.Team = team, .Weight = amount, .Points = amount}));
        }
        TSettings settings;
        settings.MODE = 2;
        PublishSettings(settings);
        web = testkit::StartWebServer({.CompFile = file});
        ASSERT_TRUE(web);
    }
    void TearDown() override {
        web.reset();
        SetOnlineConnected(false);
        PublishCurrentCompetition({});
        FreeSharedTranslators();
        PublishSettings(TSettings{});
    }
    void Exec(const std::string& statement) { testkit::Exec(file, statement); }
    TRawResponse Get(const std::string& target, const TReader& reader,
                     const std::string& headers = "") {
        TRawClient client(web->BoundPort(), reader.From);
        client.Send("GET /" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + reader.Cookie +
                    headers + "\r\n");
        return client.Read();
    }

    // The page as built without the cache, then twice with it (built, then kept) and once
    // compressed: the same bytes every time.
    void ExpectSameAsUncached(const std::string& target, const TReader& reader) {
        std::string label = target + " from " + reader.From + " " + reader.Cookie;
        web->SetPageCaching(false);
        TRawResponse uncached = Get(target, reader);
        ASSERT_EQ(uncached.StatusCode, 200) << label;
        EXPECT_EQ(Decoded(Get(target, reader, TakesGzip)), uncached.Body) << label;
        web->SetPageCaching(true);
        TRawResponse built = Get(target, reader);
        TRawResponse kept = Get(target, reader);
        TRawResponse packed = Get(target, reader, TakesGzip);
        EXPECT_EQ(built.Body, uncached.Body) << label;
        EXPECT_EQ(kept.Body, uncached.Body) << label;
        EXPECT_EQ(kept.Header("content-type"), uncached.Header("content-type")) << label;
        EXPECT_EQ(kept.Header("cache-control"), uncached.Header("cache-control")) << label;
        EXPECT_FALSE(kept.Header("etag").empty()) << label;
        EXPECT_EQ(Decoded(packed), uncached.Body) << label;
    }

    testkit::TempDir dir;
    std::string file;
    // The hooks of every layer, as the station wires them.
    TStationWiring wiring{*StationPaths()};
    std::unique_ptr<TWebServer> web;
};

TEST_F(PageCacheTest, EachKindOfReaderGetsTheBytesTheUncachedPathBuilds) {
    for (const TReader& reader : Readers) {
        for (const char* page : FramedPages)
            ExpectSameAsUncached(page, reader);
        for (const char* answer : DataAnswers)
            ExpectSameAsUncached(answer, reader);
    }
    // The framed pages per language and reader kind (the unknown language reads as the
    // default), the data answers once for the station and once for the public (held standings
    // differ between them).
    EXPECT_EQ(web->PageCache().Count(),
              std::size(FramedPages) * 2 * 2 + std::size(DataAnswers) * 2);
    EXPECT_THAT(Get("results", Readers[2]).Body, HasSubstr("Algehele Stand"));
    EXPECT_GT(Get("results", Readers[0], TakesGzip).Header("content-encoding").size(), 0u);
}

// A kiosk screen and a phone read the same page: each gets its own frame, kept apart.
TEST_F(PageCacheTest, AKioskScreenGetsThePageWithoutItsFrameAndAVariantOfItsOwn) {
    const TReader network = Readers[3];
    auto framed = [](const TRawResponse& page) {
        return page.Body.find("<header>") != std::string::npos &&
               page.Body.find("<footer") != std::string::npos;
    };
    for (int round = 0; round < 2; ++round) {
        TRawResponse phone = Get("results", network);
        TRawResponse kiosk = Get("results?kiosk=1", network);
        EXPECT_TRUE(framed(phone)) << round;
        EXPECT_FALSE(framed(kiosk)) << round;
        EXPECT_THAT(kiosk.Body, HasSubstr("<div id=\"kioskscreen\" hidden></div>"));
        EXPECT_THAT(kiosk.Body, HasSubstr("Overall Team Results"));
        EXPECT_THAT(kiosk.Body, HasSubstr("html/weighstation.js"));
    }
    ExpectSameAsUncached("results?kiosk=1&scroll=0", network);
}

TEST_F(PageCacheTest, AVariantIsRebuiltWhenItsStateChanges) {
    const TReader local = Readers[2];
    for (const char* target : {"results", "rawresults", "getoverallposistion"})
        ExpectSameAsUncached(target, local);
    struct TChange {
        const char* Name;
        std::function<void()> Apply;
        const char* Target;
        const char* Shows;
    };
    const TChange changes[] = {
        {"a weigh-in refreshes the results",
         [&] {
             Exec(testkit::InsertWeighIn(
                 {.Team = 3, .Weight = 77.5, .Points = 77.5, .When = "2026-06-01 11:00:00"}));
             ASSERT_TRUE(RefreshResultsAndDashboard(file));
         },
         "rawresults", "77.500"},
        {"a translation is edited",
         [] {
             ASSERT_TRUE(LanguageTranslator()->SetTranslation("AFRIKAANS", "Overall Standings",
                                                              "Totale Stand"));
         },
         "results", "Totale Stand"},
        {"the station goes online", [] { SetOnlineConnected(true); }, "results",
         "Fetch results from Slaves"},
        {"the display state changes",
         [] {
             UpdateDisplayState(
                 [](TDisplayState& state) { state.Dashboard.OverallPositions = "<b>new</b>"; });
         },
         "getoverallposistion", "<b>new</b>"},
    };
    for (const TChange& change : changes) {
        change.Apply();
        TRawResponse cached = Get(change.Target, local);
        EXPECT_THAT(cached.Body, HasSubstr(change.Shows)) << change.Name;
        ExpectSameAsUncached(change.Target, local);
    }
}

// A results page's script asks for its fragment with the tag of the copy it holds: while the
// results stay the same (other state may change) the answer is a bodiless 304, plain or
// compressed; a weigh-in brings a new tag and the new table.
TEST_F(PageCacheTest, AFollowedFragmentIsAnswered304UntilTheResultsChange) {
    const TReader phone = Readers[1];
    const TRawResponse page = Get("results", phone);
    EXPECT_THAT(page.Body, HasSubstr("data-follow=\"fragresults\""));
    for (const std::string encoding : {"", TakesGzip}) {
        TRawResponse first = Get("fragresults", phone, encoding);
        ASSERT_EQ(first.StatusCode, 200) << encoding;
        EXPECT_THAT(Decoded(first), HasSubstr("Team 17")) << encoding;
        EXPECT_THAT(Decoded(first), Not(HasSubstr("<header>"))) << "the bare fragment";
        std::string tag = first.Header("etag");
        ASSERT_FALSE(tag.empty()) << encoding;
        const std::string asks = encoding + "If-None-Match: " + tag + "\r\n";
        TRawResponse same = Get("fragresults", phone, asks);
        EXPECT_EQ(same.StatusCode, 304) << encoding;
        EXPECT_EQ(same.Body, "") << encoding;
        // Another state changes: the variant is built again, its tag is the same.
        UpdateDisplayState([](TDisplayState& state) { state.Dashboard.ScaleInfo += "x"; });
        EXPECT_EQ(Get("fragresults", phone, asks).StatusCode, 304) << encoding;
    }
    TRawResponse before = Get("fragresults", phone);
    Exec("INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK, W_FISH, W_WEIGHT, W_POINTS, W_WHEN) "
         "VALUES (5, 1, 1, 66.5, 66.5, '2026-06-01 11:00:00')");
    ASSERT_TRUE(RefreshResultsAndDashboard(file));
    TRawResponse changed =
        Get("fragresults", phone, "If-None-Match: " + before.Header("etag") + "\r\n");
    EXPECT_EQ(changed.StatusCode, 200);
    EXPECT_THAT(changed.Body, HasSubstr("72.500")); // Team 5 had 6 kg
    EXPECT_NE(changed.Header("etag"), before.Header("etag"));
}

// While the standings are held back, the station's live answer and the public's held one are
// different variants: whichever is built first, neither is served to the other reader.
TEST_F(PageCacheTest, HeldStandingsAreNeverAnsweredWithTheStationsLiveCopy) {
    const TReader station = Readers[0];
    const TReader phone = Readers[1];
    const auto now = TDisplayClock::now();
    HoldStandings(TStandingsMode::Hidden, file, now, now);
    for (const char* target : {"fragresults", "rawresults"}) {
        EXPECT_THAT(Get(target, station).Body, HasSubstr("Team 17")) << target;
        EXPECT_THAT(Get(target, phone).Body, Not(HasSubstr("Team 17"))) << target;
        EXPECT_THAT(Get(target, station).Body, HasSubstr("Team 17")) << target;
    }
    LiftStandingsHold();
}

TEST_F(PageCacheTest, PagesOfASignedInReaderAreNotKept) {
    const TReader signedIn{"127.0.0.1", "Cookie: USERNAME=ANNA\r\n"};
    std::size_t before = web->PageCache().Count();
    TRawResponse page = Get("results", signedIn);
    EXPECT_THAT(page.Body, HasSubstr("ANNA")) << page.Body;
    EXPECT_EQ(web->PageCache().Count(), before);
    EXPECT_THAT(Get("results", Readers[0]).Body, Not(HasSubstr("ANNA")));
}

} // namespace
} // namespace ws
