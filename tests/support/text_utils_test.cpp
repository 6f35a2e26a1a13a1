/*
 * Fixes the edge cases of the text helpers: splitting into tokens, replacing, removing, padding,
 * time and case formatting, and currency text.
 */
#include "support/text_utils.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// GetToken returns the text before the first separator and leaves what follows it in the argument,
// so ',x' gives an empty token and 'a,,b' leaves ',b'. With no separator, the whole text is the
// token and nothing is left.
TEST(GetToken, TakesFieldsApartOneByOne) {
    struct Case {
        std::string text, token, rest;
    } cases[] = {
        {"a,b", "a", "b"}, {"abc", "abc", ""}, {",x", "", "x"}, {"", "", ""}, {"a,,b", "a", ",b"}};
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(GetToken(text, ','), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    std::string multi = "one<->two<->three";
    EXPECT_EQ(GetTokenStr(multi, "<->"), "one");
    EXPECT_EQ(multi, "two<->three");
}

// Each match is replaced once and scanning resumes after the inserted text, so replacing 'a' with
// 'aa' in 'aaa' gives six a's instead of looping. A true fourth argument makes matching ignore
// case, and an empty pattern changes nothing.
TEST(ReplaceText, DoesNotRescanReplacedText) {
    EXPECT_EQ(ReplaceText("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceText("Hello hello", "HELLO", "bye", true), "bye bye");
    EXPECT_EQ(ReplaceText("Hello hello", "HELLO", "bye", false), "Hello hello");
    EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
}

// Removal repeats until no match is left: taking 'ab' out of 'aabb' leaves 'ab', which is then
// removed in turn.
TEST(RemoveAll, RepeatsUntilNoneIsLeft) {
    EXPECT_EQ(RemoveAll("aabb", "ab"), "");
    EXPECT_EQ(RemoveAll("x--y", "-"), "xy");
}

// A positive width pads on the right and a negative one on the left. A text already as long as the
// width, or a width of zero, is left as it is.
TEST(Pad, AppendsPrependsOrLeaves) {
    EXPECT_EQ(Pad("7", 3, '0'), "700");
    EXPECT_EQ(Pad("7", -3, '0'), "007");
    EXPECT_EQ(PadLeft("7", 2, '0'), "07");
    EXPECT_EQ(Pad("1234", 3, '0'), "1234");
    EXPECT_EQ(Pad("7", 0, '0'), "7");
}

TEST(SecondsToHMS, HoursWithoutLeadingZeros) {
    EXPECT_EQ(SecondsToHMS(3725), "1:02:05");
    EXPECT_EQ(SecondsToHMS(59), "0:00:59");
    EXPECT_EQ(SecondsToHMS(36000), "10:00:00");
}

// A letter after a blank, dot or underscore is capitalised and the other letters are lowered. A
// quote or hyphen starts no word, so a text that begins with a quote stays as it is.
TEST(ProperCase, CapitalisesAfterBlankDotAndUnderscore) {
    EXPECT_EQ(ProperCase("JOHN o'brien-smith jr.x"), "John O'brien-smith Jr.X");
    EXPECT_EQ(ProperCase("big_bass. 'lake"), "Big_Bass. 'Lake");
    EXPECT_EQ(ProperCase("'quoted"), "'quoted");
}

TEST(RemoveControlChars, KeepsPrintableBytes) {
    EXPECT_EQ(RemoveControlChars("a\r\nb\tc\x1f d\xc3\xa9"), "abc d\xc3\xa9");
}

// The default settings put a dollar sign before the amount and show two decimals. With zero
// decimals, 999.6 rounds up to 1000, and a '\0' separator puts no thousands mark in.
TEST(CurrencyText, FollowsTheGivenSettings) {
    TFormatSettings dollars;
    EXPECT_EQ(CurrencyText(1234567.891, dollars), "$1,234,567.89");
    EXPECT_EQ(CurrencyText(-5, dollars), "-$5.00");
    TFormatSettings euros{"EUR", 3, 2, '.', ','};
    EXPECT_EQ(CurrencyText(1234.5, euros), "1.234,50 EUR");
    TFormatSettings whole{"R", 2, 0, '\0', '.'};
    EXPECT_EQ(CurrencyText(999.6, whole), "R 1000");
}

} // namespace
} // namespace ws
