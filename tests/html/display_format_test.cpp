/*
 * Checks FormatDisplay for each display format on good and bad text, CurrencyValue with settings
 * passed per call, and FormatTotal for column totals. Text a numeric or date format cannot parse
 * is returned unchanged, except that Fixed2 prints 0.00 and Boolean prints FALSE.
 */
#include "html/display_format.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// Worked values: 3725 s is 1 h 2 min 5 s. 90061 s is 25 h 1 min 1 s, because hours do not wrap at
// a day. Fractions of seconds are cut, while Whole rounds halves away from zero, so -2.5 gives -3.
// -0.001 rounds to R0.00 and gets no parentheses.
TEST(DisplayFormat, EveryFormatOnGoodAndBadInput) {
    // Default settings print as R1,234.50, with negatives in parentheses.
    TCurrencySettings rand;
    struct Case {
        const char* name;
        TDisplayFormat format;
        const char* text;
        const char* expected;
    } cases[] = {
        {"text", TDisplayFormat::Text, " as is ", " as is "},
        {"seconds", TDisplayFormat::Seconds, "3725", "1:02:05"},
        {"seconds truncated", TDisplayFormat::Seconds, "3725.9", "1:02:05"},
        {"seconds past a day", TDisplayFormat::Seconds, "90061", "25:01:01"},
        {"seconds negative", TDisplayFormat::Seconds, "-61", "-0:01:01"},
        {"seconds not a number", TDisplayFormat::Seconds, "1:02:05", "1:02:05"},
        {"currency", TDisplayFormat::Currency, "1234.5", "R1,234.50"},
        {"currency negative", TDisplayFormat::Currency, "-5", "(R5.00)"},
        {"currency rounding to zero", TDisplayFormat::Currency, "-0.001", "R0.00"},
        {"currency not a number", TDisplayFormat::Currency, "abc", "abc"},
        {"two decimals padded", TDisplayFormat::Fixed2, "3.14159", "      3.14"},
        {"two decimals of nothing", TDisplayFormat::Fixed2, "x", "      0.00"},
        {"whole number", TDisplayFormat::Whole, "1234.5", "1235"},
        {"whole number negative half", TDisplayFormat::Whole, "-2.5", "-3"},
        {"whole number not a number", TDisplayFormat::Whole, "12kg", "12kg"},
        {"boolean", TDisplayFormat::Boolean, "1", "TRUE"},
        {"boolean of text", TDisplayFormat::Boolean, "x", "FALSE"},
        {"weekday", TDisplayFormat::Weekday, "3", "WED"},
        {"weekday out of range", TDisplayFormat::Weekday, "7", "7"},
        {"interval", TDisplayFormat::Interval, "4", "YEARLY"},
        {"yes", TDisplayFormat::YesNo, "1", "YES"},
        {"no", TDisplayFormat::YesNo, "0", "NO"},
        {"long date", TDisplayFormat::LongDate, "2026-03-05", "05 March 2026"},
        {"long date of a time stamp", TDisplayFormat::LongDate, "2026-12-31 23:59:59",
         "31 December 2026"},
        {"long date of no date", TDisplayFormat::LongDate, "next week", "next week"},
        {"long date of an impossible date", TDisplayFormat::LongDate, "2026-02-30", "2026-02-30"},
        {"three decimals padded", TDisplayFormat::Fixed3, "2.5", "     2.500"},
        {"time of day", TDisplayFormat::TimeOfDay, "2026-05-17 07:08:09", "07:08"},
        {"time of day with fraction", TDisplayFormat::TimeOfDay, "2026-05-17 17:30:00.1234",
         "17:30"},
        {"time of a date", TDisplayFormat::TimeOfDay, "2026-05-17", "00:00"},
        {"time of no date", TDisplayFormat::TimeOfDay, "soon", "soon"},
        {"unknown format", static_cast<TDisplayFormat>(3), "1", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDisplay(c.text, c.format, rand), c.expected) << c.name;
}

// Settings are passed to each call. A euro table with the symbol after, '.' grouping and ','
// decimals prints negatives with a leading minus, and a later call with default settings is
// unaffected.
TEST(DisplayFormat, CurrencyFollowsTheTablesOwnSettings) {
    TCurrencySettings euro{"EUR", 3, 2, ',', '.', 8};
    EXPECT_EQ(CurrencyValue(1234.5, euro), "1.234,50 EUR");
    EXPECT_EQ(CurrencyValue(-1234.5, euro), "-1.234,50 EUR");
    TCurrencySettings minus{"$", 0, 0, '.', ',', 1};
    // With no decimals, -7.4 rounds to -$7, with the minus before the symbol.
    EXPECT_EQ(CurrencyValue(-7.4, minus), "-$7");
    // Another table's settings do not leak into this one.
    EXPECT_EQ(CurrencyValue(1234.5, TCurrencySettings{}), "R1,234.50");
}

TEST(DisplayFormat, Totals) {
    TCurrencySettings rand;
    EXPECT_EQ(FormatTotal(3.75, TDisplayFormat::Text, rand), "3.75");
    EXPECT_EQ(FormatTotal(2.999, TDisplayFormat::Text, rand), "3");
    EXPECT_EQ(FormatTotal(-0.001, TDisplayFormat::Text, rand), "0");
    // A seconds total is cut to whole seconds first, so 3725.7 gives 1:02:05.
    EXPECT_EQ(FormatTotal(3725.7, TDisplayFormat::Seconds, rand), "1:02:05");
    EXPECT_EQ(FormatTotal(2.5, TDisplayFormat::Whole, rand), "3");
    EXPECT_EQ(FormatTotal(2.5, TDisplayFormat::Fixed3, rand), "R2.50");
}

} // namespace
} // namespace ws
