/*
 * Calls the weigh-in page and data routes directly, without a server. Handlers are looked up by
 * name in WeighInPageRoutes and WeighInDataRoutes and given hand-built requests. The tests then
 * check the returned HTML or text, the fixture competition's database rows, the audit trail, and
 * the shared display and scale state. Before each test the fixture makes the competition current
 * and installs the real refresh hook. After each test it waits for the receipt printer thread to
 * go idle before clearing the hooks. Some tests swap the hooks to record or break the refresh and
 * upload steps that follow a stored weigh-in.
 */
#include "weighin/routes.h"
#include "weighin_fixture.h"

#include "competition/audit_log.h"
#include "competition/refresh_after_change.h"
#include "competition/station_hooks.h"
#include "devices/print_receipt_thread.h"
#include "devices/scale_state.h"
#include "results/dashboard.h"
#include "results/live_pages.h"
#include "results/refresh.h"
#include "scoring/results_lock.h"

#include <stdexcept>
#include <thread>

namespace ws {
namespace {

using testkit::Has;
using testkit::WeighInTest;

// Builds a local POST whose fields are "name=value" strings, the form a browser would submit.
TPageRequest Post(std::vector<std::string> fields) {
    TPageRequest request;
    request.Method = "POST";
    request.IsLocal = true;
    request.PostFields = std::move(fields);
    return request;
}

class WeighInRoutesTest : public WeighInTest {
  protected:
    void SetUp() override {
        WeighInTest::SetUp();
        // The refresh hook is the real one, so a stored weigh-in rebuilds results and the
        // dashboard as it does on the station.
        InstallStationHooks({.RefreshResultsAndDashboard = RefreshResultsAndDashboard});
        MakeCurrent();
        ReleaseStoredResult(); // a result held by an earlier test's weigh-in is process-wide
    }
    void TearDown() override {
        // Receipts printed by the test must finish before the hooks are cleared and the fixture is
        // torn down. A print thread still busy after 30 seconds fails the test.
        EXPECT_TRUE(TPrintReceipt::WaitUntilIdle(std::chrono::seconds(30)));
        InstallStationHooks({});
        WeighInTest::TearDown();
    }
    // Runs the first route with the given name, with a throwaway response, and returns only the
    // handler's body. An unknown name records a failure and returns an empty string, so later
    // checks fail rather than crash.
    static std::string Call(const std::vector<TRoute>& routes, const std::string& name,
                            const TPageRequest& request) {
        for (const auto& route : routes)
            if (route.Name == name) {
                TPageResponse response;
                return route.Handler(request, response);
            }
        ADD_FAILURE() << "no route " << name;
        return "";
    }
    static std::string Page(const std::string& name, const TPageRequest& request) {
        return Call(WeighInPageRoutes(), name, request);
    }
    // Params are positional strings, such as an id followed by a flag.
    static TPageRequest Get(std::vector<std::string> params) {
        TPageRequest request;
        request.Method = "GET";
        request.IsLocal = true;
        request.Params = std::move(params);
        return request;
    }
    static bool IsStationPage(const std::string& page) {
        // Matches the station form's opening tag, so the plain page and a page carrying a banner
        // or message both count.
        return Has(page, "<form name=\"ws\" id=\"weighstation\" action=\"addweight\"");
    }
};

// After Submit the page says what was stored: team, fish, weight with its unit, points, place.
TEST_F(WeighInRoutesTest, TheBannerNamesWhatWasStoredAndTheTeamsPlace) {
    // Points here count fish: two weigh-ins put Anchor Crew ahead.
    for (int i = 0; i < 2; ++i)
        EXPECT_THAT(Page("addweight", Post(Form("2", "1"))),
                    HasSubstr("<span id=\"storedplace\"><tl>place</tl> 1 <tl>of</tl> 2</span>"));
    // Form gives two fish. Anchor Crew's two earlier weigh-ins hold 4 points against Bream Team's
    // 2, so Bream Team is second of two. The comma in 2,5 is read as a decimal point and shown as
    // 2.5 kg.
    std::string banner = Page("addweight", Post(Form("1", "2,5")));
    EXPECT_THAT(banner, HasSubstr("<span id=\"storedteam\">Bream Team</span>")) << banner;
    EXPECT_THAT(banner, HasSubstr("<span id=\"storedfish\">2 <tl>fish</tl></span>"));
    EXPECT_THAT(banner, HasSubstr("<span id=\"storedweight\">2.5 kg</span>"));
    EXPECT_THAT(banner, HasSubstr("<span id=\"storedpoints\">2 <tl>points</tl></span>"));
    EXPECT_THAT(banner, HasSubstr("<tl>place</tl> 2 <tl>of</tl> 2"));
}

// Over the bag limit or a plausibility limit nothing is stored until the weigh master confirms
// on the page; the confirmation and the weigh device go into the audit trail.
TEST_F(WeighInRoutesTest, OverALimitTheWeighMasterConfirmsAndTheTrailSaysSo) {
    // A bag of 2 makes the three fish below one too many.
    comp.SetRules("bagsize=2\r\n");
    MakeCurrent();
    std::vector<std::string> form = Form("1", "40");
    std::erase(form, std::string("scalefish=2"));
    form.push_back("scalefish=3");
    // The remote address and the device name are both set, so the audit entry can be checked for
    // them joined together.
    TPageRequest request = Post(form);
    request.RemoteIP = "127.0.0.2";
    request.WeighDevice = "Device 123456";
    std::string asked = Page("addweight", request);
    EXPECT_THAT(asked, HasSubstr("id=\"confirmweighin\"")) << asked;
    EXPECT_THAT(asked, HasSubstr("<tl>Bag Limit!</tl> 3"));
    // 40 over 3 fish is 13.333 per fish, under the default 15, so only the bag is asked about.
    EXPECT_THAT(asked, Not(HasSubstr("Weight per fish"))) << "13.333 kg a fish is below 15";
    EXPECT_THAT(asked, Not(HasSubstr("Length")));
    EXPECT_THAT(asked, HasSubstr("name=\"confirmed\" value=\"bag\""));
    // Nothing is stored while a confirmation is outstanding.
    EXPECT_EQ(Count(), "0");

    // 15 kg a fish is the default limit: 3 fish of 16 kg ask for both.
    request.PostFields = form;
    std::erase(request.PostFields, std::string("scaleweight=40"));
    // 48 over 3 fish is 16 per fish, above 15. Confirming only the bag therefore earns a second
    // question that lists both keys.
    request.PostFields.push_back("scaleweight=48");
    request.PostFields.push_back("confirmed=bag");
    std::string again = Page("addweight", request);
    EXPECT_THAT(again, HasSubstr("name=\"confirmed\" value=\"weight,bag\"")) << again;
    EXPECT_EQ(Count(), "0");
    // With every needed key confirmed, the weigh-in is stored.
    request.PostFields.back() = "confirmed=weight,bag";
    EXPECT_TRUE(IsStationPage(Page("addweight", request)));
    EXPECT_EQ(Count("W_FISH = 3"), "1");
    auto trail = ReadAudit(comp.File());
    ASSERT_FALSE(trail.empty());
    // The audit address is the remote IP and the weigh device name, separated by a space.
    EXPECT_EQ(trail.back().Address, "127.0.0.2 Device 123456");
    EXPECT_THAT(trail.back().What, HasSubstr("confirmed: Weight per fish 16 is above the limit "
                                             "of 15; Bag Limit! 3 fish today"));
}

TEST_F(WeighInRoutesTest, AStoredWeighInUpdatesResultsDisplaysAndThePage) {
    std::string page = Page("addweight", Post(Form("2", "4")));
    EXPECT_TRUE(IsStationPage(page)) << page;
    // The browser address is replaced with getweighstation, so reloading the page fetches the
    // station again instead of reposting the form.
    EXPECT_THAT(page, HasSubstr("history.replaceState(null, '', 'getweighstation')"));
    EXPECT_EQ(Count("W_TEAM_LINK = 2"), "1");
    auto current = CurrentCompetition();
    // After the store, the current competition record is reloaded and names the new weigh-in.
    EXPECT_EQ(current->CompInfo.LastWeighInID, comp.Value("SELECT MAX(W_ID) FROM WEIGHIN"));
    EXPECT_THAT(current->CompInfo.Fragment(TResultsPage::Overall), HasSubstr("Anchor Crew"))
        << current->CompInfo.Fragment(TResultsPage::Overall);
    EXPECT_THAT(DisplayState()->Dashboard.ScaleInfo, HasSubstr("Anchor Crew"));
    // The discard link carries the weigh-in id and a flag separated by "|". Here 0 asks to
    // discard.
    EXPECT_THAT(page, HasSubstr("scalediscard?" + current->CompInfo.LastWeighInID + "|0"));
}

// The station's Discard acts on the last weigh-in whichever team is selected: its question names
// that weigh-in, it turns into Restore once discarded, and every step is in the audit trail.
TEST_F(WeighInRoutesTest, TheLastWeighInIsNamedDiscardedRestoredAndAudited) {
    TPageRequest post = Post(Form("2", "4"));
    // This address must reappear as the first audit entry's address.
    post.RemoteIP = "127.0.0.2";
    Page("addweight", post);
    std::string id = CurrentCompetition()->CompInfo.LastWeighInID;
    // A GET with no team chosen still names the last weigh-in in the Discard question.
    std::string page = Page("getweighstation", Get({}));
    EXPECT_THAT(page, HasSubstr("data-confirm=\"<tl>Discard the last weigh-in?</tl> Anchor Crew, "))
        << page;
    EXPECT_THAT(page, HasSubstr("scalediscard?" + id + "|0';\"><tl>Discard</tl>"));

    // Flag 0 discards the weigh-in. The page then offers Restore, whose link carries flag 1.
    page = Page("scalediscard", Get({id, "0"}));
    EXPECT_THAT(page, HasSubstr("<tl>Restore the last weigh-in?</tl> Anchor Crew"));
    EXPECT_THAT(page, HasSubstr("scalediscard?" + id + "|1';\"><tl>Restore</tl>"));
    Page("scalediscard", Get({id, "1"}));
    EXPECT_EQ(comp.Value("SELECT W_DISCARD FROM WEIGHIN WHERE W_ID=" + id), "0");

    auto trail = ReadAudit(comp.File());
    // Exactly three entries are written, in order: the weigh-in, its discard and its restore.
    ASSERT_EQ(trail.size(), 3u);
    EXPECT_EQ(trail[0].Kind, "weigh-in");
    EXPECT_EQ(trail[0].Address, "127.0.0.2");
    EXPECT_THAT(trail[0].What, HasSubstr("weigh-in " + id + ": Anchor Crew, ")) << trail[0].What;
    EXPECT_EQ(trail[1].Kind, "discard");
    EXPECT_EQ(trail[2].Kind, "restore");
}

// A hold is refused while the scale moves, keeps its weight when the scale settles elsewhere,
// and ends with the next stored weigh-in (from whichever device stores it).
TEST_F(WeighInRoutesTest, AHeldScaleWeightLastsUntilTheWeighInIsStored) {
    // Data routes answer with plain text, so this helper returns the route's reply for a GET with
    // the given params.
    auto data = [](const std::string& name, std::vector<std::string> params) {
        return Call(WeighInDataRoutes(), name, Get(std::move(params)));
    };
    // Scale state is process-wide, so it is reset before and after this test.
    ResetScaleState();
    EXPECT_EQ(data("scalehold", {"hold=1"}), "moving") << "nothing stable to hold";
    // The scale state is an event-stream reply: a 1000 ms retry and one data line.
    EXPECT_EQ(data("getscalestate", {}), "retry:1000\ndata:moving\n\n");

    PublishScaleStability({true, "4.000"});
    EXPECT_EQ(data("scalehold", {"hold=1"}), "held 4.000");
    // An empty, unstable reading leaves the held weight in place.
    PublishScaleStability({});
    EXPECT_EQ(data("getscalestate", {}), "retry:1000\ndata:held 4.000\n\n");
    // Releasing the hold shows the live state, which is moving after the empty reading.
    EXPECT_EQ(data("scalehold", {"hold=0"}), "moving");
    PublishScaleStability({true, "4.000"});
    EXPECT_EQ(data("scalehold", {"hold=1"}), "held 4.000");

    // A weight of "x" is refused, and the hold survives it.
    TPageRequest bad = Post(Form("1", "x"));
    EXPECT_FALSE(IsStationPage(Page("addweight", bad)));
    EXPECT_EQ(ScaleStateText(), "held 4.000") << "a refused weigh-in keeps the hold";
    // A non-local device at another address stores the weigh-in. This ends the hold, and the last
    // published stable reading shows again.
    TPageRequest device = Post(Form("1", "4"));
    device.IsLocal = false;
    device.RemoteIP = "127.0.0.2";
    EXPECT_TRUE(IsStationPage(Page("addweight", device)));
    EXPECT_EQ(ScaleStateText(), "stable 4.000");
    ResetScaleState();
}

TEST_F(WeighInRoutesTest, AGetOfAddWeightOnlyShowsThePage) {
    // A GET of addweight does not store anything.
    EXPECT_TRUE(IsStationPage(Page("addweight", Get({}))));
    EXPECT_EQ(Count(), "0");
}

TEST_F(WeighInRoutesTest, OpeningTheStationPutsTheLastWeighInOnTheScaleScreens) {
    comp.AddWeighIn({.Team = 2, .Weight = 3});
    // The row is added directly, so RefreshAfterChange is needed to let the current record see it.
    RefreshAfterChange(comp.File());
    // Stale text on the scale screens shows whether opening the station page overwrote it.
    UpdateDisplayState([](TDisplayState& state) { state.Dashboard.ScaleInfo = "stale"; });
    EXPECT_TRUE(IsStationPage(Page("getweighstation", Get({}))));
    std::string onScale = DisplayState()->Dashboard.ScaleInfo;
    EXPECT_THAT(onScale, HasSubstr("Anchor Crew")) << onScale;
    // Scale info is sent as a single event-stream data line, so it must not contain a newline.
    EXPECT_THAT(onScale, Not(HasSubstr("\n")));
}

TEST_F(WeighInRoutesTest, BadInputIsAMessageAndNoRow) {
    // With only team and species posted, the route answers "Missing value" without reaching the
    // database.
    std::string page = Page("addweight", Post({"scaleteam=1", "scalespecies=1"}));
    EXPECT_THAT(page, HasSubstr("<tl>Missing value</tl>")) << page;
    EXPECT_THAT(page, Not(HasSubstr("ERROR With SQL")));
    EXPECT_EQ(Count(), "0");
    // The station goes on serving.
    EXPECT_TRUE(IsStationPage(Page("addweight", Post(Form()))));
    EXPECT_EQ(Count(), "1");
}

// Whatever fails after the commit, the weigh-in is there exactly once.
TEST_F(WeighInRoutesTest, TheWeighInSurvivesAFailingPrinter) {
    // A printer name that does not exist makes the receipt fail after the commit. The page still
    // offers a reprint link.
    UseSettings([](TSettings& s) { s.PRINTER = "no-such-receipt-printer"; });
    std::string page = Page("addweight", Post(Form()));
    EXPECT_TRUE(IsStationPage(page));
    EXPECT_THAT(page, HasSubstr("doreprint"));
    // The print thread is waited out, so the count is read after the print attempt has finished.
    ASSERT_TRUE(TPrintReceipt::WaitUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(Count(), "1");
}

TEST_F(WeighInRoutesTest, TheWeighInSurvivesAFormulaError) {
    // The unbalanced parenthesis makes the points formula fail. The weigh-in is stored with 0
    // points, and the page says so.
    comp.SetRules("expression=numfish * (\r\n");
    MakeCurrent();
    std::string page = Page("addweight", Post(Form()));
    EXPECT_TRUE(IsStationPage(page));
    EXPECT_THAT(page, HasSubstr("<tl>The weigh-in is stored, its points are 0: </tl>")) << page;
    EXPECT_EQ(Count("W_POINTS = 0"), "1");
    EXPECT_EQ(Count(), "1");
}

TEST_F(WeighInRoutesTest, TheWeighInSurvivesARefreshThatCannotTakeTheResultsLock) {
    // The test thread holds the results lock.
    TResultsLockGuard held = TryLockResults();
    ASSERT_TRUE(held.owns_lock());
    std::string page;
    // The route runs on another thread, so its own attempt to take the lock meets a lock held
    // elsewhere. The join comes before the unlock, so this returns only if the route does not wait
    // for the lock.
    std::thread station([&] { page = Page("addweight", Post(Form())); });
    station.join();
    held.unlock();
    EXPECT_TRUE(IsStationPage(page));
    EXPECT_EQ(Count(), "1");
    // The record was reloaded even though the fragments were not rebuilt.
    EXPECT_EQ(CurrentCompetition()->CompInfo.LastWeighInID,
              comp.Value("SELECT MAX(W_ID) FROM WEIGHIN"));
}

// A stored weigh-in asks the station once for its upload file, after the refresh.
TEST_F(WeighInRoutesTest, AStoredWeighInAsksForItsUploadFile) {
    // The recording hooks capture the order of the two steps and the file each one receives.
    std::vector<std::string> steps;
    InstallStationHooks(
        {.RefreshResultsAndDashboard =
             [&](const std::string& file) { steps.push_back("refresh " + file); },
         .WriteUploadFile = [&](const std::string& file) { steps.push_back("upload " + file); }});
    Page("addweight", Post(Form()));
    // Refresh comes first and upload second, each called once with the competition file.
    EXPECT_EQ(steps, (std::vector<std::string>{"refresh " + comp.File(), "upload " + comp.File()}));
    EXPECT_EQ(Count(), "1");
}

TEST_F(WeighInRoutesTest, TheWeighInSurvivesARefreshThatThrows) {
    // A refresh that throws must neither lose the stored row nor stop the page.
    InstallStationHooks({.RefreshResultsAndDashboard = [](const std::string&) {
        throw std::runtime_error("refresh broke");
    }});
    std::string page = Page("addweight", Post(Form()));
    EXPECT_TRUE(IsStationPage(page)) << page;
    EXPECT_EQ(Count(), "1");
}

TEST_F(WeighInRoutesTest, ScaleDiscardTogglesTheFlagAndRefusesNonNumbers) {
    comp.AddWeighIn({.Team = 1, .Weight = 2});
    std::string id = comp.Value("SELECT MAX(W_ID) FROM WEIGHIN");
    // The cases act in order on the same row. Flag 0 discards and flag 1 restores. An id with
    // trailing SQL, a non-number and empty params are all refused and leave the flag at 0, yet
    // each still returns the station page.
    struct Case {
        std::vector<std::string> params;
        std::string expectedDiscard;
    } cases[] = {
        {{id, "0"}, "1"},    {{id, "1"}, "0"}, {{id + " or 1=1", "0"}, "0"},
        {{"abc", "0"}, "0"}, {{}, "0"},
    };
    for (const auto& c : cases) {
        std::string page = Page("scalediscard", Get(c.params));
        EXPECT_TRUE(IsStationPage(page));
        EXPECT_EQ(comp.Value("SELECT W_DISCARD FROM WEIGHIN WHERE W_ID=" + id), c.expectedDiscard)
            << (c.params.empty() ? "none" : c.params[0]);
    }
    EXPECT_THAT(Page("scalediscard", Get({"abc", "0"})), HasSubstr("Not a weigh-in number"));
    // Discarding the team's only weigh-in leaves its weight at 0, so team totals leave out
    // discarded rows.
    Page("scalediscard", Get({id, "0"}));
    EXPECT_EQ(comp.Value("SELECT T_WEIGHT FROM TEAM WHERE T_ID=1"), "0");
}

TEST_F(WeighInRoutesTest, SetTeamAnswersTheSummaryAndFeedsTheOnScaleScreens) {
    // A weigh-in of 3 fish earlier on the weigh-in date feeds the team's daily total.
    comp.AddWeighIn(
        {.Team = 1, .Fish = 3, .Weight = 2, .When = DateText(WeighInDate()) + " 08:00:00"});
    TPageRequest request =
        Get({"ChangedID=scaleteam", "Team=Bream%20Team", "TeamID=1", "Fish=1", "Weight=1.5"});
    std::string answer = Call(WeighInDataRoutes(), "setteam", request);
    // A scaleteam change answers with a JSON object whose teaminfo holds the team summary.
    EXPECT_EQ(answer.rfind("{ \"teaminfo\":\"", 0), 0u) << answer;
    EXPECT_THAT(answer, HasSubstr("Daily Total"));
    EXPECT_THAT(answer, HasSubstr("Team ID</tl> 1\" }"));
    auto state = DisplayState();
    EXPECT_THAT(state->Dashboard.ScaleInfo, HasSubstr("<td>Bream Team</td>"));
    EXPECT_THAT(state->Dashboard.ScaleInfo, HasSubstr("<span class=\"scaleweight\">1.5</span>"));
    EXPECT_THAT(state->Dashboard.TeamDailyTotal, HasSubstr("<right>3</right>"));
    EXPECT_THAT(state->Dashboard.TeamCompetitionTotal, HasSubstr("Bream Team"));

    // A weight-only change answers "ok" and updates just the weight on the scale screens.
    EXPECT_EQ(Call(WeighInDataRoutes(), "setteam",
                   Get({"ChangedID=scaleweight", "TeamID=1", "Weight=7"})),
              "ok");
    EXPECT_THAT(DisplayState()->Dashboard.ScaleInfo,
                HasSubstr("<span class=\"scaleweight\">7</span>"));
}

// After Submit the scale screens show the stored result, not the emptied form the reloaded page
// sends, until the operator starts the next entry; a discard gives the screens back.
TEST_F(WeighInRoutesTest, TheScaleScreensHoldTheStoredResultUntilTheNextEntry) {
    auto scaleInfo = [] { return DisplayState()->Dashboard.ScaleInfo; };
    auto shown = [](const std::string& part) { return HasSubstr(part); };
    // "2,5" is stored and shown as 2.5 kg.
    Page("addweight", Post(Form("1", "2,5")));
    std::string stored = scaleInfo();
    EXPECT_THAT(stored, shown("id=\"storedresult\"")) << stored;
    EXPECT_THAT(stored, shown("<td class=\"storedteam\">Bream Team</td>"));
    EXPECT_THAT(stored, shown("<span class=\"scaleweight\">2.5 kg</span>"));
    EXPECT_THAT(stored, shown("<td class=\"storedplace\">1 <tl>of</tl> 2</td>"));
    EXPECT_EQ(stored.find('\n'), std::string::npos) << "one event-stream data line";
    // While the stored result is shown, the scale event text leaves out the team's daily total.
    EXPECT_EQ(ScaleEventText(DisplayState()->Dashboard).find("Daily Total"), std::string::npos);
    // The stream overlay's line, marked with the weigh-in so it shows a new one only once.
    std::string strip = DisplayState()->LastWeighIn;
    EXPECT_THAT(strip, shown("data-id=\"" + comp.Value("SELECT MAX(W_ID) FROM WEIGHIN") + "\""));
    EXPECT_THAT(strip, shown("<span class=\"lwteam\">Bream Team</span>"));

    // What does not start the next entry: the reloaded page, the scale's own reading, a refresh
    // after another change, opening the weigh station page again.
    struct TKeeps {
        const char* Name;
        std::function<void()> Act;
    } keeps[] = {
        {"page opened",
         [&] {
             Call(WeighInDataRoutes(), "setteam", Get({"ChangedID=opened", "TeamID=1"}));
         }},
        {"scale reading",
         [&] {
             Call(WeighInDataRoutes(), "setteam", Get({"ChangedID=", "Weight=0.3"}));
         }},
        {"refresh", [&] { RefreshAfterChange(comp.File()); }},
        {"station page", [&] { Page("getweighstation", Get({})); }},
    };
    for (const auto& keep : keeps) {
        keep.Act();
        EXPECT_EQ(scaleInfo(), stored) << keep.Name;
        EXPECT_EQ(DisplayState()->LastWeighIn, strip) << keep.Name;
    }
    // The operator chooses a team: the entry goes on the screens again.
    Call(WeighInDataRoutes(), "setteam",
         Get({"ChangedID=scaleteam", "Team=Anchor%20Crew", "TeamID=2", "Fish=1"}));
    EXPECT_THAT(scaleInfo(), AllOf(shown("<td>Anchor Crew</td>"), Not(shown("storedresult"))));
    Call(WeighInDataRoutes(), "setteam", Get({"ChangedID=", "Weight=0.3"}));
    EXPECT_THAT(scaleInfo(), shown("<span class=\"scaleweight\">0.3</span>"));

    // A discard of the weigh-in shown puts the last weigh-in back.
    Page("addweight", Post(Form("2", "4")));
    EXPECT_THAT(scaleInfo(), shown("storedresult"));
    // Discarding the newest weigh-in, the one on the screens, clears the stored result.
    Page("scalediscard", Get({comp.Value("SELECT MAX(W_ID) FROM WEIGHIN"), "0"}));
    EXPECT_THAT(scaleInfo(), AllOf(Not(shown("storedresult")), shown("YES")));
}

TEST_F(WeighInRoutesTest, OnlyATeamSummaryStartsTheProfileTime) {
    // Reads the time the team profile was last started.
    auto profileTime = [] { return DisplayState()->LastProfileUpdate; };
    // The time is set five minutes back, so a new stamp is always different from it.
    UpdateDisplayState([](TDisplayState& state) {
        state.LastProfileUpdate = TDisplayClock::now() - std::chrono::minutes(5);
    });
    // Only a scaleteam change with a real team id stamps the time. An empty id, -1, and other
    // changed fields leave it as it was.
    struct TCase {
        std::vector<std::string> Params;
        bool Stamped;
    } cases[] = {
        {{"ChangedID=scaleteam", "TeamID="}, false}, // the page opened, no team chosen yet
        {{"ChangedID=scaleteam", "TeamID=-1"}, false},  {{"ChangedID=scalefish", "Fish=2"}, false},
        {{"ChangedID=scaleweight", "TeamID=1"}, false}, {{"ChangedID=scaleteam", "TeamID=1"}, true},
    };
    for (const auto& c : cases) {
        auto before = profileTime();
        Call(WeighInDataRoutes(), "setteam", Get(c.Params));
        EXPECT_EQ(profileTime() != before, c.Stamped) << c.Params[0] << " " << c.Params[1];
        // The stamped case is last, so every earlier case still sees the five-minute-old time, and
        // the mini dashboard is shown instead of a profile.
        if (c.Stamped) continue;
        EXPECT_THAT(TeamProfileOrMiniDashboard(*DisplayState(), false, 0, TDisplayClock::now()),
                    HasSubstr("<table id=\"minidashboard\">"))
            << c.Params[1];
    }
}

TEST_F(WeighInRoutesTest, FindTeamByTagAndSelectingACompetitionShowTheStation) {
    // Tag T2 resolves to team 2, answered as JSON with the team's id and name.
    EXPECT_EQ(Call(WeighInDataRoutes(), "findteambytag", Get({"tagno=T2"})),
              "{ \"teamid\":\"2\" , \"teamname\":\"Anchor Crew\" }");
    // The current weigh station page is the station form.
    EXPECT_TRUE(IsStationPage(CurrentWeighStationPage()));
}

} // namespace
} // namespace ws
