/*
 * Tests the weigh-in plausibility checks. NeededConfirmations turns one entry's facts, the limits
 * and the bag size into an ordered list of confirmation keys, and Unconfirmed with ConfirmedKeys
 * removes those the posted form already confirms. ReadEntryLimits reads limits from a file named
 * after the database. Without that file, or for a value that is not a number, it uses per-unit
 * defaults.
 */
#include "weighin/entry_checks.h"

#include "support/file_utils.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// Joins the keys with commas in their returned order, so each expected string also fixes the
// order: weight, then length, then bag.
std::string Keys(const std::vector<TConfirmation>& confirmations) {
    std::string keys;
    for (const auto& c : confirmations)
        keys += (keys.empty() ? "" : ",") + c.Key;
    return keys;
}

TEST(EntryChecks, AHeavyFishALongOneAndAFullBagAskForConfirmation) {
    // Maximum weight per fish of 15 and maximum length of 150.
    const TEntryLimits limits{15, 150};
    // Weight is judged per fish: 30 in 2 fish is 15 and passes, while 30.2 is 15.1 and asks. Zero
    // fish still asks at 16. Fish stored today add to the entry: 2 + 3 = 5 fits a bag of 5, but 3
    // + 3 does not. A bag of 0 never asks.
    struct Case {
        TEntryFacts Facts; // fish, weight, length, fish stored today
        int Bag;
        const char* Keys;
    } cases[] = {
        {{1, 15, 0, 0}, 5, ""},
        {{1, 15.001, 0, 0}, 5, "weight"},
        {{2, 30, 0, 0}, 5, ""},
        {{2, 30.2, 0, 0}, 5, "weight"},
        {{0, 16, 0, 0}, 5, "weight"},
        {{1, 1, 150, 0}, 5, ""},
        {{1, 1, 150.5, 0}, 5, "length"},
        {{2, 1, 0, 3}, 5, ""},
        {{3, 1, 0, 3}, 5, "bag"},
        {{30, 1, 0, 0}, 0, ""},
        {{6, 100, 200, 0}, 5, "weight,length,bag"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Keys(NeededConfirmations(c.Facts, limits, c.Bag)), c.Keys)
            << c.Facts.Fish << " fish, " << c.Facts.Weight << ", " << c.Facts.Length << ", "
            << c.Facts.FishToday << " today";
    // Default-constructed limits with no bag ask for nothing, even at 1000 for weight and length.
    EXPECT_EQ(Keys(NeededConfirmations({1, 1000, 1000, 0}, {}, 0)), "") << "no limits";
    // The confirmed field holds comma-separated keys, and a space after the comma is accepted.
    // Other fields such as scalefish are ignored. Confirming bag and weight leaves only length.
    auto left = Unconfirmed(NeededConfirmations({6, 100, 200, 0}, limits, 5),
                            ConfirmedKeys({"scalefish=6", "confirmed=bag, weight"}));
    EXPECT_EQ(Keys(left), "length");
}

TEST(EntryChecks, LimitsComeFromTheFileBesideTheDatabaseElseTheUnitsDefaults) {
    testkit::TempDir dir;
    std::string file = (dir.Path() / "cup.FDB").string();
    // The limits file sits beside the database, with the database extension replaced by
    // ".limits.ini".
    EXPECT_EQ(LimitsFileOf(file), (dir.Path() / "cup.limits.ini").string());
    // No limits file exists yet, so units 0 gives 15 and 150 and units 1 gives 33 and 60.
    TEntryLimits metric = ReadEntryLimits(file, 0), imperial = ReadEntryLimits(file, 1);
    EXPECT_EQ(metric.MaxFishWeight, 15);
    EXPECT_EQ(imperial.MaxFishWeight, 33);
    EXPECT_EQ(metric.MaxLength, 150);
    EXPECT_EQ(imperial.MaxLength, 60);
    // The file uses CRLF lines under a LIMITS section. The numeric weight is read, while the
    // non-numeric length falls back to its default.
    ASSERT_TRUE(
        WriteFileText(LimitsFileOf(file), "[LIMITS]\r\nMAXFISHWEIGHT=5.5\r\nMAXLENGTH=x\r\n"));
    TEntryLimits set = ReadEntryLimits(file, 0);
    EXPECT_EQ(set.MaxFishWeight, 5.5);
    EXPECT_EQ(set.MaxLength, 150) << "not a number: the default";
}

} // namespace
} // namespace ws
