/*
 * Tests how page requests are read. SplitParams breaks a query at ampersands when there are any
 * and otherwise at bars. TPageRequest looks up query and posted fields by name without regard to
 * case, taking the value after the first equals sign. ScreenOptionsOf reads kiosk and scroll into
 * TScreenOptions, whose Query text must read back to the same VariantKey.
 */
#include "support/page_request.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(PageRequest, QueryItemsSplitAtAmpersandElseAtBar) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitParams("a=1|b=2"), (V{"a=1", "b=2"}));
    EXPECT_EQ(SplitParams("a|b&c"), (V{"a|b", "c"}));
    // The middle empty piece is kept but a trailing empty piece is dropped.
    EXPECT_EQ(SplitParams("x||y|"), (V{"x", "", "y"}));
    EXPECT_EQ(SplitParams(""), V{});
}

TEST(PageRequest, NamedItemsIgnoreCaseAndKeepEqualsInValues) {
    TPageRequest r;
    // The first piece has no equals sign, and FirstParam returns it whole.
    r.Params = SplitParams("/comp/a.FDB|teamid=5|Language=afrikaans|f=a=b");
    r.PostFields = {"email=x@y", "note="};
    EXPECT_EQ(r.FirstParam(), "/comp/a.FDB");
    EXPECT_EQ(r.Param("TEAMID"), "5");
    EXPECT_EQ(r.Param("language"), "afrikaans");
    EXPECT_EQ(r.Param("f"), "a=b");
    EXPECT_FALSE(r.HasParam("missing"));
    // note= counts as posted although its value is empty.
    EXPECT_TRUE(r.HasPosted("note"));
    EXPECT_EQ(r.Posted("EMAIL"), "x@y");
}

TEST(ScreenOptions, KioskAndScrollAreChosenPerScreen) {
    // A bare name, 1 or yes turns an option on and 0 turns it off, while kioskmode is no match for
    // kiosk; an unset Scroll follows the station's setting only in kiosk mode, and an explicit
    // scroll always wins.
    struct TCase {
        const char* Query;
        bool Kiosk;
        std::optional<bool> Scroll;
        bool ScrollsWithStationOn; // the station's setting on
        const char* VariantKey;
    } cases[] = {
        {"", false, std::nullopt, false, ""},
        {"kiosk", true, std::nullopt, true, "kiosk"},
        {"kiosk=1", true, std::nullopt, true, "kiosk"},
        {"KIOSK=yes&scroll=0", true, false, false, "kiosk-scroll"},
        {"kiosk=0", false, std::nullopt, false, ""},
        {"scroll=1", false, true, true, "+scroll"},
        {"teamid=3&scroll", false, true, true, "+scroll"},
        {"kioskmode=1", false, std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        TScreenOptions options = ScreenOptionsOf(SplitParams(c.Query));
        EXPECT_EQ(options.Kiosk, c.Kiosk) << c.Query;
        EXPECT_EQ(options.Scroll, c.Scroll) << c.Query;
        EXPECT_EQ(options.Scrolls(true), c.ScrollsWithStationOn) << c.Query;
        EXPECT_EQ(options.Scrolls(false), c.Scroll.value_or(false)) << c.Query;
        EXPECT_EQ(options.VariantKey(), c.VariantKey) << c.Query;
        // Writing the options back as a query and reading that again must give the same
        // VariantKey.
        EXPECT_EQ(ScreenOptionsOf(SplitParams(options.Query())).VariantKey(), c.VariantKey)
            << c.Query;
    }
}

} // namespace
} // namespace ws
