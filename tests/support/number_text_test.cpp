/*
 * Tests the number text helpers. ParseNumber reads the whole trimmed text with a point as decimal
 * separator and an optional exponent, and refuses partial, comma or non-finite text; ParseInteger
 * also refuses any point or exponent, even in 1.0. ParseEnteredNumber reads typed input, allowing
 * a decimal comma or thousands grouped by commas before a point, but no exponent. ShortestNumber
 * writes the shortest text that ParseNumber reads back as the same value.
 */
#include "support/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ws {
namespace {

TEST(NumberText, ReadingTakesOnlyWholeNumbersWithAPoint) {
    struct Case {
        const char* Text;
        std::optional<double> Number;
        std::optional<long long> Integer;
    } cases[] = {
        {" +1.5 ", 1.5, std::nullopt},
        {"1e3", 1000, std::nullopt},
        {"\t-7\r\n", -7, -7},
        {"+-2", std::nullopt, std::nullopt},
        {"1,5", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"1.0", 1, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNumber(c.Text), c.Number) << '"' << c.Text << '"';
        EXPECT_EQ(ParseInteger(c.Text), c.Integer) << '"' << c.Text << '"';
    }
    // 2 with 4 decimals gives 2.0000, and text that does not read as a number gives no value at
    // all.
    EXPECT_EQ(FixedPoint("2", 4), "2.0000");
    EXPECT_FALSE(FixedPoint("two", 2));
}

// What a weigh master types: a comma may be the decimal separator, or group thousands in threes
// before a point, as the scale's own "#,##0.000" text does; anything else is refused.
TEST(NumberText, EnteredNumbersTakeADecimalCommaOrGroupedThousands) {
    // A single comma with no point is a decimal comma, even leading or trailing; alongside a
    // point, each comma must follow at least one digit and start a group of exactly three digits,
    // so 1,23.5, 1,2345.6 and ,123.4 fail, and so do two commas without a point or a point before
    // a comma.
    struct Case {
        const char* Text;
        std::optional<double> Number;
    } cases[] = {
        {"4,35", 4.35},
        {"4.35", 4.35},
        {" 4,35 ", 4.35},
        {"0,5", 0.5},
        {",5", 0.5},
        {"12", 12},
        {"1,234.500", 1234.5},
        {"1,234,567.0", 1234567},
        {"1234.5", 1234.5},
        {"-2,5", -2.5},
        {"+3", 3},
        {"4,", 4},
        {"4,3,5", std::nullopt},
        {"1,23.5", std::nullopt},
        {"1,2345.6", std::nullopt},
        {",123.4", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.234,5", std::nullopt},
        {"4kg", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {",", std::nullopt},
        {".", std::nullopt},
        {"--1", std::nullopt},
        {"4 35", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseEnteredNumber(c.Text), c.Number) << '"' << c.Text << '"';
}

TEST(NumberText, WritingIsTheShortestTextThatReadsBack) {
    // Each value is written and read back and must come back exactly, including 0.1 and 1e-7.
    for (double value : {-1.5, 3.5, 2.0, 0.1, 1e-7, 123456.789})
        EXPECT_EQ(ParseNumber(ShortestNumber(value)), value) << ShortestNumber(value);
    // A whole value drops its point entirely, so 2.0 is written as 2.
    EXPECT_EQ(ShortestNumber(2.0), "2");
    EXPECT_EQ(ShortestNumber(-1.5), "-1.5");
}

} // namespace
} // namespace ws
