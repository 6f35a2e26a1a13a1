/*
 * Checks percent and form decoding of URL text, and that UrlEncode output decodes back to its
 * input.
 */
#include "support/url_coding.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// Each escape is decoded once, so '%2541' gives '%41' and not 'A'. A malformed or cut-off escape
// stays as written, and only FormDecode turns '+' into a blank.
TEST(UrlCoding, DecodesEachEscapeOnce) {
    struct Case {
        const char *text, *percent, *form;
    } cases[] = {
        {"A%2BB+C", "A+B+C", "A+B C"}, {"50%25", "50%", "50%"},
        {"50%2541", "50%41", "50%41"}, {"%zz%4", "%zz%4", "%zz%4"},
        {"%41%", "A%", "A%"},          {"%e2%82%ac", "\xe2\x82\xac", "\xe2\x82\xac"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentDecode(c.text), c.percent) << c.text;
        EXPECT_EQ(FormDecode(c.text), c.form) << c.text;
    }
    EXPECT_EQ(UrlEncode("/a b/c.FDB|"), "%2Fa%20b%2Fc.FDB%7C");
    EXPECT_EQ(PercentDecode(UrlEncode("x?y=1&z")), "x?y=1&z");
}

} // namespace
} // namespace ws
