/*
 * Covers holding back standings. HoldStandings freezes or hides the standings of one competition
 * file while the published competition and dashboard keep changing underneath. Handlers then
 * answer by reader: the station and a paired weigh device see the live standings, while a phone or
 * another site's page see the held ones. Further tests cover a hold that starts at a later time
 * through ApplyScheduledHold, keeping a hold in a file across restarts with KeepStandingsHoldIn,
 * the hold's text format, and TimeOfToday. The fixture lifts any hold and clears the competition
 * in TearDown, so no hold carries over into another test.
 */
#include "results/standings_hold.h"

#include "competition/current_competition.h"
#include "results/prize_pages.h"
#include "results/routes.h"
#include "results/standings_hold_file.h"
#include "testkit/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace ws {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Holds are matched by this file's name without its directory or extension, as the coverage test
// shows.
const std::string File = "/tmp/competitions/6F9619FF-8B86-D011-B42D-00C04FC964FF.FDB";

// Publishes the current competition with the given overall standings and dashboard text.
void Publish(const std::string& file, const std::string& standings) {
    TCurrentCompetition current;
    current.CompFile = file;
    current.CompInfo.CompName = "Hold Cup";
    current.CompInfo.Fragment(TResultsPage::Overall) = standings;
    PublishCurrentCompetition(current);
    UpdateDisplayState([&](TDisplayState& s) { s.Dashboard.OverallPositions = standings; });
}

// A kind of reader as the request fields describe it; seesLive is what the tests expect it to see.
struct TReader {
    const char* name;
    bool isLocal;
    const char* device;
    bool foreign;
    bool seesLive;
};
// Being local alone is not enough: the foreign page in the station's browser is local yet sees the
// held standings.
const TReader Readers[] = {
    {"station", true, "", false, true},
    {"paired weigh device", false, "Device 123456", false, true},
    {"phone", false, "", false, false},
    {"another site's page in the station's browser", true, "", true, false},
};

TPageRequest RequestOf(const TReader& reader, const std::string& document) {
    TPageRequest request;
    request.Document = document;
    request.IsLocal = reader.isLocal;
    request.WeighDevice = reader.device;
    request.Foreign = reader.foreign;
    return request;
}

std::string Answer(const std::vector<TRoute>& routes, const TPageRequest& request) {
    for (const auto& route : routes)
        if (route.Name == request.Document) {
            TPageResponse response;
            return route.Handler(request, response);
        }
    ADD_FAILURE() << "no route " << request.Document;
    return {};
}

class StandingsHoldTest : public ::testing::Test {
  protected:
    void SetUp() override { Publish(File, "<td>Hooked</td>"); }
    void TearDown() override {
        LiftStandingsHold();
        PublishCurrentCompetition({});
    }
};

TEST_F(StandingsHoldTest, AFreezeShowsThePublicTheStandingsOfItsMomentAndTheStationTheLiveOnes) {
    auto now = TDisplayClock::now();
    // The hold starts at now, so its snapshot is taken at once, before the next weigh-in adds
    // Sinkers.
    HoldStandings(TStandingsMode::Frozen, File, now, now);
    Publish(File, "<td>Hooked</td><td>Sinkers</td>"); // a weigh-in after the freeze
    for (const auto& reader : Readers) {
        for (const char* page : {"rawresults", "getoverallposistion"}) {
            std::string answer = Answer(ResultsDataRoutes(), RequestOf(reader, page));
            EXPECT_THAT(answer, HasSubstr("Hooked")) << reader.name << " " << page;
            if (reader.seesLive) {
                EXPECT_THAT(answer, HasSubstr("Sinkers")) << reader.name << " " << page;
                EXPECT_THAT(answer, Not(HasSubstr("frozen at"))) << reader.name << " " << page;
            } else {
                EXPECT_THAT(answer, Not(HasSubstr("Sinkers"))) << reader.name << " " << page;
                EXPECT_THAT(answer, HasSubstr("frozen at")) << reader.name << " " << page;
            }
        }
        std::string results = Answer(ResultsPageRoutes(), RequestOf(reader, "results"));
        // The results page follows the same rule as the raw data routes.
        EXPECT_EQ(results.find("Sinkers") != std::string::npos, reader.seesLive) << reader.name;
    }
    LiftStandingsHold();
    // Once lifted, even the phone sees the live standings.
    EXPECT_THAT(Answer(ResultsDataRoutes(), RequestOf(Readers[2], "rawresults")),
                HasSubstr("Sinkers"));
}

TEST_F(StandingsHoldTest, HiddenStandingsShowThePublicNoTeamAndNoTeamPage) {
    auto now = TDisplayClock::now();
    // Hidden shows the public no team at all: the overall, weighed, dashboard and scale answers,
    // and even a team's own profile, carry only the hidden notice.
    HoldStandings(TStandingsMode::Hidden, File, now, now);
    const TReader& phone = Readers[2];
    for (const char* page : {"rawresults", "rawweighed", "getoverallposistion", "getscale"}) {
        std::string answer = Answer(ResultsDataRoutes(), RequestOf(phone, page));
        EXPECT_THAT(answer, Not(HasSubstr("Hooked"))) << page;
        EXPECT_THAT(answer, HasSubstr("hidden until the prize-giving")) << page;
    }
    TPageRequest team = RequestOf(phone, "teamprofile");
    team.Params = {"teamid=1"};
    EXPECT_THAT(Answer(ResultsPageRoutes(), team), HasSubstr("hidden until the prize-giving"));
}

TEST_F(StandingsHoldTest, AHoldCoversOnlyItsCompetitionAndItsOtherCopies) {
    auto now = TDisplayClock::now();
    HoldStandings(TStandingsMode::Frozen, File, now, now);
    EXPECT_TRUE(StandingsHeldBack(File));
    // Its results archive and its completed copy carry the same name.
    EXPECT_TRUE(StandingsHeldBack("/tmp/competitions/6F9619FF-8B86-D011-B42D-00C04FC964FF.upl"));
    EXPECT_TRUE(StandingsHeldBack("/tmp/backup/open/6F9619FF-8B86-D011-B42D-00C04FC964FF.FDB"));
    EXPECT_FALSE(StandingsHeldBack("/tmp/competitions/11111111-8B86-D011-B42D-00C04FC964FF.FDB"));
    Publish("/tmp/competitions/11111111-8B86-D011-B42D-00C04FC964FF.FDB", "<td>Other</td>");
    // PublicCompRecord is what the public is shown; another competition published during the hold
    // carries no frozen mark.
    EXPECT_THAT(PublicCompRecord()->Fragment(TResultsPage::Overall), Not(HasSubstr("frozen at")));
}

TEST_F(StandingsHoldTest, AHoldFromATimeTakesItsSnapshotWhenThatTimeComes) {
    auto now = TDisplayClock::now();
    auto later = now + std::chrono::minutes(30);
    // The hold is set to start 30 minutes from now, so nothing is held yet.
    HoldStandings(TStandingsMode::Frozen, File, later, now);
    EXPECT_FALSE(StandingsHeldBack(File));
    Publish(File, "<td>Hooked</td><td>Sinkers</td>");
    // One second before the start nothing happens; at the start the snapshot is taken, so it holds
    // Sinkers, published before that moment, but not Reelers, published after.
    ApplyScheduledHold(later - std::chrono::seconds(1));
    EXPECT_FALSE(StandingsHeldBack(File));
    ApplyScheduledHold(later);
    ASSERT_TRUE(StandingsHeldBack(File));
    Publish(File, "<td>Hooked</td><td>Sinkers</td><td>Reelers</td>");
    std::string shown = PublicCompRecord()->Fragment(TResultsPage::Overall);
    EXPECT_THAT(shown, HasSubstr("Sinkers"));
    EXPECT_THAT(shown, Not(HasSubstr("Reelers")));
    // The frozen mark shows the scheduled start as local HH:MM, not the time the hold was set.
    std::time_t at = TDisplayClock::to_time_t(later);
    std::tm local{};
    localtime_r(&at, &local);
    char hhmm[8];
    std::strftime(hhmm, sizeof hhmm, "%H:%M", &local);
    EXPECT_THAT(shown, HasSubstr(std::string("frozen at</tl> ") + hhmm));
}

TEST_F(StandingsHoldTest, AFreezeOutlivesARestartOfTheStationUntilItIsLifted) {
    testkit::TempDir dir;
    const std::string path = dir.File("weighstation.hold");
    const TReader& phone = Readers[2];
    auto shown = [&phone] { return Answer(ResultsDataRoutes(), RequestOf(phone, "rawresults")); };
    // With a path set, holds are written to that file.
    KeepStandingsHoldIn(path);
    auto now = TDisplayClock::now();
    HoldStandings(TStandingsMode::Frozen, File, now, now);
    Publish(File, "<td>Hooked</td><td>Sinkers</td>"); // a weigh-in after the freeze
    ASSERT_TRUE(std::filesystem::exists(path));

    // The station stops: the hold in memory is gone, its file stays.
    KeepStandingsHoldIn("");
    LiftStandingsHold();
    ASSERT_THAT(shown(), HasSubstr("Sinkers"));
    // Started again: the public sees the standings of the freeze, not the weigh-in after it.
    KeepStandingsHoldIn(path);
    EXPECT_THAT(shown(), HasSubstr("Hooked"));
    EXPECT_THAT(shown(), HasSubstr("frozen at</tl> " + HourMinute(now)));
    EXPECT_THAT(shown(), Not(HasSubstr("Sinkers")));

    // Lifted, it stays lifted after the next restart.
    LiftStandingsHold();
    // Lifting while a path is set removes the file, so the next start finds no hold.
    EXPECT_FALSE(std::filesystem::exists(path));
    KeepStandingsHoldIn(path);
    EXPECT_THAT(shown(), HasSubstr("Sinkers"));
    // Detaches the file so later tests do not write to it.
    KeepStandingsHoldIn("");
}

// A hold written as text and parsed back must write the same text again. Fields are
// length-prefixed, for example "mode 6\nfrozen\n" and "file 3\nabc\n", so a value containing
// newlines or a line that looks like a length header survives.
TEST(StandingsHoldFile, KeepsEveryTextAndTheTimeOfAHold) {
    TStandingsHold hold;
    hold.Mode = TStandingsMode::Hidden;
    hold.CompFile = File;
    hold.Since = TDisplayClock::time_point(std::chrono::seconds(1'800'000'000));
    hold.Scheduled = true;
    hold.Mark = "<p>hidden</p>";
    hold.Record.CompName = "Hold Cup";
    hold.Record.Fragment(TResultsPage::Weighed) = "a 12\nb\r\n 7\n"; // looks like a length line
    hold.Dashboard.EverybodyDetail = "<td>Hooked</td>";
    std::optional<TStandingsHold> back = ParseStandingsHold(StandingsHoldText(hold));
    ASSERT_TRUE(back);
    EXPECT_EQ(StandingsHoldText(*back), StandingsHoldText(hold));
    EXPECT_EQ(back->Mode, TStandingsMode::Hidden);
    EXPECT_TRUE(back->Scheduled);
    EXPECT_EQ(back->Since, hold.Since);
    EXPECT_EQ(back->Record.Fragment(TResultsPage::Weighed), "a 12\nb\r\n 7\n");

    const std::string whole = StandingsHoldText(hold);
    // Refused: empty text, text one character short, an unknown format version, a since that is no
    // number, an unknown mode, a missing file field, and a mark whose length runs past the end.
    const std::string broken[] = {
        "",
        whole.substr(0, whole.size() - 1),
        "standings hold 2\n" + whole.substr(whole.find('\n') + 1),
        "standings hold 1\nmode 6\nfrozen\nfile 3\nabc\nsince 2\nxy\n",
        "standings hold 1\nmode 4\nlive\nfile 3\nabc\nsince 1\n1\n",
        "standings hold 1\nmode 6\nfrozen\nsince 1\n1\n",
        "standings hold 1\nmode 6\nfrozen\nfile 3\nabc\nsince 1\n1\nmark 99\nshort\n",
    };
    for (const std::string& text : broken)
        EXPECT_FALSE(ParseStandingsHold(text)) << text;
    // Mode, file and since alone are enough for a valid hold.
    EXPECT_TRUE(ParseStandingsHold("standings hold 1\nmode 6\nfrozen\nfile 3\nabc\nsince 1\n1\n"));
}

TEST(TimeOfToday, ReadsHoursAndMinutesOfTheSameDay) {
    std::tm noon{};
    noon.tm_year = 126;
    noon.tm_mon = 11;
    noon.tm_mday = 14;
    noon.tm_hour = 12;
    // tm_isdst of -1 lets mktime decide whether daylight saving applies.
    noon.tm_isdst = -1;
    auto now = TDisplayClock::from_time_t(std::mktime(&noon));
    struct Case {
        const char* text;
        // Times are read on now's own day: 13:30 is 90 minutes after noon and 09:05 is 175 minutes
        // before it, never moved to the next day. A one-digit hour is accepted; 24:00, minute 60,
        // missing minutes, trailing text, empty text and letters are refused.
        int minutesFromNow; // -1000: refused
    } cases[] = {{"12:00", 0},     {"13:30", 90},    {"09:05", -175}, {"9:05", -175},
                 {"24:00", -1000}, {"12:60", -1000}, {"12", -1000},   {"12:00x", -1000},
                 {"", -1000},      {"ab:cd", -1000}};
    for (const auto& c : cases) {
        auto time = TimeOfToday(c.text, now);
        if (c.minutesFromNow == -1000) {
            EXPECT_FALSE(time) << c.text;
            continue;
        }
        ASSERT_TRUE(time) << c.text;
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::minutes>(*time - now).count(),
                  c.minutesFromNow)
            << c.text;
    }
}

} // namespace
} // namespace ws
