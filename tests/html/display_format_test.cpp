#include "html/display_format.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(DisplayFormat, EveryFormatOnGoodAndBadInput) {
    TCurrencySettings rand;
    struct Case {
        const char* name;
        int format;
        const char* text;
        const char* expected;
    } cases[] = {
        {"text", 0, " as is ", " as is "},
        {"seconds", 1, "3725", "1:02:05"},
        {"seconds truncated", 1, "3725.9", "1:02:05"},
        {"seconds past a day", 1, "90061", "25:01:01"},
        {"seconds negative", 1, "-61", "-0:01:01"},
        {"seconds not a number", 1, "1:02:05", "1:02:05"},
        {"currency", 2, "1234.5", "R1,234.50"},
        {"currency negative", 2, "-5", "(R5.00)"},
        {"currency rounding to zero", 2, "-0.001", "R0.00"},
        {"currency not a number", 2, "abc", "abc"},
        {"two decimals padded", 4, "3.14159", "      3.14"},
        {"two decimals of nothing", 4, "x", "      0.00"},
        {"whole number", 5, "1234.5", "1235"},
        {"whole number negative half", 5, "-2.5", "-3"},
        {"whole number not a number", 5, "12kg", "12kg"},
        {"boolean", 6, "1", "TRUE"},
        {"boolean of text", 6, "x", "FALSE"},
        {"weekday", 7, "3", "WED"},
        {"weekday out of range", 7, "7", "7"},
        {"interval", 8, "4", "YEARLY"},
        {"yes", 9, "1", "YES"},
        {"no", 9, "0", "NO"},
        {"long date", 11, "2026-03-05", "05 March 2026"},
        {"long date of a time stamp", 11, "2026-12-31 23:59:59", "31 December 2026"},
        {"long date of no date", 11, "next week", "next week"},
        {"long date of an impossible date", 11, "2026-02-30", "2026-02-30"},
        {"three decimals padded", 12, "2.5", "     2.500"},
        {"time of day", 13, "2026-05-17 07:08:09", "07:08"},
        {"time of day with fraction", 13, "2026-05-17 17:30:00.1234", "17:30"},
        {"time of a date", 13, "2026-05-17", "00:00"},
        {"time of no date", 13, "soon", "soon"},
        {"unknown format", 3, "1", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDisplay(c.text, c.format, rand), c.expected) << c.name;
}

TEST(DisplayFormat, CurrencyFollowsTheTablesOwnSettings) {
    TCurrencySettings euro{"EUR", 3, 2, ',', '.', 8};
    EXPECT_EQ(CurrencyValue(1234.5, euro), "1.234,50 EUR");
    EXPECT_EQ(CurrencyValue(-1234.5, euro), "-1.234,50 EUR");
    TCurrencySettings minus{"$", 0, 0, '.', ',', 1};
    EXPECT_EQ(CurrencyValue(-7.4, minus), "-$7");
    // Another table's settings do not leak into this one.
    EXPECT_EQ(CurrencyValue(1234.5, TCurrencySettings{}), "R1,234.50");
}

TEST(DisplayFormat, Totals) {
    TCurrencySettings rand;
    EXPECT_EQ(FormatTotal(3.75, 0, rand), "3.75");
    EXPECT_EQ(FormatTotal(2.999, 0, rand), "3");
    EXPECT_EQ(FormatTotal(-0.001, 0, rand), "0");
    EXPECT_EQ(FormatTotal(3725.7, 1, rand), "1:02:05");
    EXPECT_EQ(FormatTotal(2.5, 5, rand), "3");
    EXPECT_EQ(FormatTotal(2.5, 12, rand), "R2.50");
}

} // namespace
} // namespace ws
