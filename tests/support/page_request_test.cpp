#include "support/page_request.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(PageRequest, QueryItemsSplitAtAmpersandElseAtBar) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitParams("a=1|b=2"), (V{"a=1", "b=2"}));
    EXPECT_EQ(SplitParams("a|b&c"), (V{"a|b", "c"}));
    EXPECT_EQ(SplitParams("x||y|"), (V{"x", "", "y"}));
    EXPECT_EQ(SplitParams(""), V{});
}

TEST(PageRequest, NamedItemsIgnoreCaseAndKeepEqualsInValues) {
    TPageRequest r;
    r.Params = SplitParams("/comp/a.FDB|teamid=5|Language=afrikaans|f=a=b");
    r.PostFields = {"email=x@y", "note="};
    EXPECT_EQ(r.FirstParam(), "/comp/a.FDB");
    EXPECT_EQ(r.Param("TEAMID"), "5");
    EXPECT_EQ(r.Param("language"), "afrikaans");
    EXPECT_EQ(r.Param("f"), "a=b");
    EXPECT_FALSE(r.HasParam("missing"));
    EXPECT_TRUE(r.HasPosted("note"));
    EXPECT_EQ(r.Posted("EMAIL"), "x@y");
}

} // namespace
} // namespace ws
