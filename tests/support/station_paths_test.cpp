/*
 * Checks that CreateStationDirectories makes the station's subdirectories below a base path and
 * reports a failure naming that path. It also checks that TStationPaths joins names onto a base
 * whether or not the base ends in a slash.
 */
#include "support/station_paths.h"
#include "testkit/station_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ws {
namespace {

using testkit::TempDir;

TEST(StationDirectories, AreCreatedBelowTheBase) {
    TempDir dir;
    TResult made = CreateStationDirectories(TStationPaths::At(dir.Path().string()));
    ASSERT_TRUE(made) << made.Message;
    for (const char* name : {"competitions", "backup", "tmp", "html/flags", "images/results"})
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / name)) << name;
    EXPECT_EQ(TStationPaths::At("/opt/ws").Tmp(), "/opt/ws/tmp/");
    EXPECT_EQ(TStationPaths::At("/opt/ws/").SettingsFile(), "/opt/ws/weighstation.ini");

    // A regular file named blocked stands where the base directory has to be made, so creation
    // fails and the message names the path.
    dir.Write("blocked", "a file where a directory should go");
    made = CreateStationDirectories(TStationPaths::At((dir.Path() / "blocked").string()));
    EXPECT_FALSE(made);
    EXPECT_NE(made.Message.find("blocked"), std::string::npos) << made.Message;
}

// StationPaths() points at the test kit's station directory, with a trailing slash, and its
// competitions directory already exists.
TEST(StationPaths, TheTestsRunInTheirOwnStationDirectory) {
    EXPECT_EQ(StationPaths()->Base, testkit::Station().Path().string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(StationPaths()->Competitions()));
}

} // namespace
} // namespace ws
