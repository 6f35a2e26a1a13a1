/*
 * Tests the formula calculator: its list of predefined formulas, choosing one by index into
 * Expression, and Calculate, which evaluates Expression against the text fields and puts a "value
 * <--- expression" line at the front of ResultLines. The fields are read from text, so padded
 * numbers, fractions in counts and unreadable input are covered too.
 */
#include "scoring/calculator.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(Calculator, PredefinedFormulasFillTheExpression) {
    TFormulaCalculator calculator;
    const auto& entries = calculator.PredefinedFormulas();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].substr(0, 6), "SABAA=");
    EXPECT_EQ(entries[5].substr(0, 18), "DefaultExpression=");
    calculator.ChoosePredefined(1);
    EXPECT_EQ(calculator.Expression, "sqr(valweight / valline)  * 32 * pntspecies");
    // An index past the six entries leaves Expression as it was.
    calculator.ChoosePredefined(99);
    EXPECT_EQ(calculator.Expression, "sqr(valweight / valline)  * 32 * pntspecies");
}

TEST(Calculator, CalculateAddsNewestLineFirst) {
    TFormulaCalculator calculator;
    calculator.Fields.numfish = " 3 ";
    calculator.Fields.valweight = "2.5";
    calculator.Calculate();
    ASSERT_EQ(calculator.ResultLines.size(), 1u);
    // The default expression gives 3 * 10 + 2.5 * 10 = 55; the spaces around numfish do not stop
    // it being read.
    EXPECT_EQ(calculator.ResultLines[0], "55.0000 <--- (numfish * 10) + (valweight * 10)");

    calculator.ChoosePredefined(3);
    calculator.Calculate();
    calculator.Expression = "NumFish / NumDead";
    calculator.Calculate();
    ASSERT_EQ(calculator.ResultLines.size(), 3u);
    // NumDead was never set, so the division fails and its error line goes to the front, pushing
    // the two earlier results down.
    EXPECT_EQ(calculator.ResultLines[0].rfind("ERROR With Expression:", 0), 0u);
    EXPECT_EQ(calculator.ResultLines[1].substr(0, 13), "666.3380 <---");
    EXPECT_EQ(calculator.ResultLines[2].substr(0, 7), "55.0000");

    calculator.Clear();
    EXPECT_TRUE(calculator.ResultLines.empty());
}

TEST(Calculator, UnreadableFieldsCountAsZero) {
    TFormulaCalculator calculator;
    calculator.Fields.numfish = "2.5"; // a count must be whole
    calculator.Fields.valweight = "abc";
    calculator.Fields.pntspecies = "1.5";
    calculator.Expression = "numfish + valweight + pntspecies";
    calculator.Calculate();
    // numfish "2.5" and valweight "abc" both count as 0, leaving 1.5, padded to seven characters.
    EXPECT_EQ(calculator.ResultLines.at(0), " 1.5000 <--- numfish + valweight + pntspecies");
}

} // namespace
} // namespace ws
