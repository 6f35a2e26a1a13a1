// The LAN store's own file when the copied weigh-in columns grow after it was made.
#include "db/weighin_row.h"
#include "online/lan_store.h"
#include "testkit/competition_file.h"
#include "testkit/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace ws {
namespace {

using ::testing::HasSubstr;

// Builds a slave weigh-in with every copied column set to "0" first, so a column not named below
// still carries a value; the named columns then override it. The unit is the parameter, which lets
// a test tell rows apart by unit.
TSlaveWeighIn SlaveWeighIn(const std::string& id, const std::string& unit) {
    TSlaveWeighIn w{.Slave = "111-111-111", .WeighInId = id, .Values = {}};
    for (std::string_view column : CopiedWeighInColumns())
        w.Values[std::string(column)] = "0";
    w.Values["W_COMPGUID"] = "abc123";
    w.Values["W_TOUR_LINK"] = "-1";
    w.Values["W_TEAM_LINK"] = "7";
    w.Values["W_WHEN"] = "2026-03-07 10:11:12";
    w.Values["W_SPECIES_LINK"] = "31";
    w.Values["W_WEIGHT"] = "2.5";
    w.Values["W_UNIT"] = unit;
    return w;
}

// Splits text at newlines. A trailing newline adds no empty last entry, because getline fails at
// the end of input.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(LanStore, AFileMadeBeforeCopiedColumnsGetsThemAndItsRowsTheirDefaults) {
    testkit::TempDir dir;
    const std::string file = dir.File("slaveweighins.fdb");
    std::string id;
    {
        // The store lives in its own scope so that its file is closed before the table is altered.
        TLanStore store(file);
        ASSERT_TRUE(store.Open());
        ASSERT_TRUE(store.Store(SlaveWeighIn("5", "1"), "master", id));
    }
    // As the file of a station from before the unit and the weight were copied.
    testkit::Exec(file, "ALTER TABLE SLAVEWEIGHIN DROP SW_UNIT, DROP SW_WEIGHT");

    // The altered file is opened twice. The first opening must add the dropped columns back, and
    // the second must accept a file that already has them again. The two passes store weigh-ins 6
    // and 7.
    for (int opening = 0; opening < 2; ++opening) {
        TLanStore store(file);
        TResult opened = store.Open();
        ASSERT_TRUE(opened) << opening << ": " << opened.Message;
        TResult stored = store.Store(SlaveWeighIn(std::to_string(6 + opening), "1"), "master", id);
        ASSERT_TRUE(stored) << opening << ": " << stored.Message;
    }
    TLanStore store(file);
    ASSERT_TRUE(store.Open());
    std::string text;
    ASSERT_TRUE(store.MasterResultsText("master", "-1", text));
    auto lines = Lines(text);
    // Three rows are expected: weigh-in 5, stored before the columns were dropped, and weigh-ins 6
    // and 7, stored after.
    ASSERT_EQ(lines.size(), 3u) << text;
    // This relies on the text listing rows in the order they were stored. Row 0 lost its values
    // with the dropped columns, while rows 1 and 2 keep the weight 2.5 and unit 1 they were stored
    // with.
    EXPECT_THAT(lines[0], HasSubstr("&MS_WEIGHT=0&")) << "stored before: the defaults";
    EXPECT_THAT(lines[0], HasSubstr("&MS_UNIT=0&"));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_THAT(lines[i], HasSubstr("&MS_WEIGHT=2.5&")) << i;
        EXPECT_THAT(lines[i], HasSubstr("&MS_UNIT=1&")) << i;
    }
}

} // namespace
} // namespace ws
