#include "support/error_kind.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ws {
namespace {

// The status line and the pages tell failures apart by these names alone.
TEST(ErrorKinds, EveryFailureKindHasANameOfItsOwn) {
    EXPECT_EQ(ErrorKindName(TErrorKind::None), "");
    std::map<std::string, int> kinds;
    for (int k = static_cast<int>(TErrorKind::None) + 1; k <= static_cast<int>(TErrorKind::Unknown);
         ++k) {
        std::string name(ErrorKindName(static_cast<TErrorKind>(k)));
        EXPECT_FALSE(name.empty()) << "kind " << k;
        auto [seen, fresh] = kinds.emplace(name, k);
        EXPECT_TRUE(fresh) << name << " names kinds " << seen->second << " and " << k;
    }
}

} // namespace
} // namespace ws
