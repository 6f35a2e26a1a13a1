#include "support/reopen_state.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

using testkit::TempDir;

constexpr const char* Guid = "0123456789abcdef0123456789abcdef";

TEST(ReopenState, TheStateFileSitsBesideTheSettingsFile) {
    EXPECT_EQ(ReopenStatePath("/opt/station/weighstation.ini"), "/opt/station/weighstation.state");
}

TEST(ReopenState, ASelectedCompetitionComesBackWhileItsFileExists) {
    TempDir dir;
    std::string state = dir.File("weighstation.state");
    std::string competitions = dir.File("competitions/");
    std::string file = dir.File(std::string("competitions/") + Guid + ".FDB");
    dir.Write(std::string("competitions/") + Guid + ".FDB", "db");

    ASSERT_TRUE(SaveSelectedCompetition(state, file));
    EXPECT_EQ(dir.Read("weighstation.state"), std::string(Guid) + "\n") << "the GUID only";
    EXPECT_EQ(SelectedCompetitionToReopen(state, competitions), file);

    std::filesystem::remove(file);
    EXPECT_EQ(SelectedCompetitionToReopen(state, competitions), "") << "moved to the backup";

    ASSERT_TRUE(SaveSelectedCompetition(state, ""));
    EXPECT_EQ(SelectedCompetitionToReopen(state, competitions), "");
}

TEST(ReopenState, AMissingOrBrokenFileStartsWithNone) {
    TempDir dir;
    dir.Write("competitions/x.FDB", "db");
    std::string competitions = dir.File("competitions/");
    EXPECT_EQ(SelectedCompetitionToReopen(dir.File("none.state"), competitions), "");
    for (const char* content :
         {"", "\n", "../competitions/x", "x/../x", "x.FDB", "\x01\x02garbage",
          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        dir.Write("s.state", content);
        EXPECT_EQ(SelectedCompetitionToReopen(dir.File("s.state"), competitions), "") << content;
    }
    dir.Write("s.state", " x \n");
    EXPECT_EQ(SelectedCompetitionToReopen(dir.File("s.state"), competitions),
              dir.File("competitions/x.FDB"));
}

} // namespace
} // namespace ws
