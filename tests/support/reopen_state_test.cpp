/*
 * Tests the state file kept beside the settings file, which lets a restart reopen the selected
 * competition and keep a weigh-in date set by hand. Its first line holds only the competition's
 * GUID; the path is rebuilt as that name plus .FDB in the competitions folder and given back only
 * while that file exists. An optional second line WEIGHINDATE=date SETON=date holds a hand-set
 * date, kept only when read on the day it was set, and saving either part leaves the other as it
 * was.
 */
#include "support/reopen_state.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

using testkit::TempDir;

constexpr const char* Guid = "0123456789abcdef0123456789abcdef";

TEST(ReopenState, TheStateFileSitsBesideTheSettingsFile) {
    // Only the extension changes: .ini becomes .state in the same folder.
    EXPECT_EQ(ReopenStatePath("/opt/station/weighstation.ini"), "/opt/station/weighstation.state");
}

TEST(ReopenState, ASelectedCompetitionComesBackWhileItsFileExists) {
    TempDir dir;
    std::string state = dir.File("weighstation.state");
    std::string competitions = dir.File("competitions/");
    std::string file = dir.File(std::string("competitions/") + Guid + ".FDB");
    dir.Write(std::string("competitions/") + Guid + ".FDB", "db");

    ASSERT_TRUE(SaveSelectedCompetition(state, file));
    // Only the GUID and a newline are stored, not the path.
    EXPECT_EQ(dir.Read("weighstation.state"), std::string(Guid) + "\n") << "the GUID only";
    EXPECT_EQ(SelectedCompetitionToReopen(state, competitions), file);

    std::filesystem::remove(file);
    EXPECT_EQ(SelectedCompetitionToReopen(state, competitions), "") << "moved to the backup";
    EXPECT_EQ(SelectedCompetitionGuid(state), Guid) << "still named, for its backup";

    // Saving an empty path clears the selection.
    ASSERT_TRUE(SaveSelectedCompetition(state, ""));
    EXPECT_EQ(SelectedCompetitionToReopen(state, competitions), "");
}

TEST(ReopenState, AMissingOrBrokenFileStartsWithNone) {
    TempDir dir;
    dir.Write("competitions/x.FDB", "db");
    std::string competitions = dir.File("competitions/");
    EXPECT_EQ(SelectedCompetitionToReopen(dir.File("none.state"), competitions), "");
    // None of these leads to the existing x.FDB: empty text, path parts, the name with its
    // extension, control bytes or an overlong name.
    for (const char* content :
         {"", "\n", "../competitions/x", "x/../x", "x.FDB", "\x01\x02garbage",
          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        dir.Write("s.state", content);
        EXPECT_EQ(SelectedCompetitionToReopen(dir.File("s.state"), competitions), "") << content;
    }
    // Surrounding spaces and the newline are trimmed, so this text does reopen competitions/x.FDB.
    dir.Write("s.state", " x \n");
    EXPECT_EQ(SelectedCompetitionToReopen(dir.File("s.state"), competitions),
              dir.File("competitions/x.FDB"));
}

TDate Day(int year, unsigned month, unsigned day) {
    return TDate{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
}

TEST(ReopenState, AHandSetWeighInDateIsKeptOnlyOnTheDayItWasSet) {
    TempDir dir;
    std::string state = dir.File("weighstation.state");
    dir.Write(std::string("competitions/") + Guid + ".FDB", "db");
    std::string file = dir.File(std::string("competitions/") + Guid + ".FDB");
    const TDate day1 = Day(2026, 12, 14), day2 = Day(2026, 12, 15);
    ASSERT_TRUE(SaveSelectedCompetition(state, file));

    // Day 2 of the competition typed in on the evening of day 1, then a restart.
    ASSERT_TRUE(SaveHandSetWeighInDate(state, day2, day1));
    EXPECT_EQ(HandSetWeighInDateToKeep(state, day1), day2);
    EXPECT_EQ(HandSetWeighInDateToKeep(state, day2), std::nullopt) << "a new day starts afresh";
    EXPECT_EQ(SelectedCompetitionToReopen(state, dir.File("competitions/")), file)
        << "the date line leaves the selection readable";

    // Selecting again keeps the date; the date keeps the selection.
    ASSERT_TRUE(SaveSelectedCompetition(state, ""));
    EXPECT_EQ(HandSetWeighInDateToKeep(state, day1), day2);
    ASSERT_TRUE(SaveSelectedCompetition(state, file));
    // Saving no date removes the date line, leaving the GUID line alone in the file.
    ASSERT_TRUE(SaveHandSetWeighInDate(state, std::nullopt, day1));
    EXPECT_EQ(HandSetWeighInDateToKeep(state, day1), std::nullopt) << "back to the calendar";
    EXPECT_EQ(dir.Read("weighstation.state"), std::string(Guid) + "\n");
}

TEST(ReopenState, ABrokenDateLineKeepsNoDate) {
    TempDir dir;
    const TDate today = Day(2026, 12, 14);
    // Each line fails in one way: SETON missing, a month or day that cannot exist, a word for a
    // date, text trailing SETON, or the wrong key.
    for (const char* line :
         {"WEIGHINDATE=2026-12-15", "WEIGHINDATE=2026-13-01 SETON=2026-12-14",
          "WEIGHINDATE=2026-02-30 SETON=2026-12-14", "WEIGHINDATE=tomorrow SETON=2026-12-14",
          "WEIGHINDATE=2026-12-15 SETON=2026-12-14x", "DATE=2026-12-15 SETON=2026-12-14"}) {
        dir.Write("s.state", std::string(Guid) + "\n" + line + "\n");
        EXPECT_EQ(HandSetWeighInDateToKeep(dir.File("s.state"), today), std::nullopt) << line;
    }
    // An empty first line still lets the second line's date be read.
    dir.Write("s.state", "\nWEIGHINDATE=2026-12-15 SETON=2026-12-14\n");
    EXPECT_EQ(HandSetWeighInDateToKeep(dir.File("s.state"), today), Day(2026, 12, 15));
    // A missing state file keeps no date.
    EXPECT_EQ(HandSetWeighInDateToKeep(dir.File("missing.state"), today), std::nullopt);
}

} // namespace
} // namespace ws
