/*
 * Checks the points formula language through CalcPoints, TPointsFormula, Evaluate and
 * FormatPoints. A table of cases covers the operators and functions, names in any case, and each
 * error kind; a success comes back as text with four decimals in at least seven characters, a
 * failure as a message that starts with "ERROR With Expression:" and ends with " class:" and the
 * kind name. The other tests show that one parsed formula can be reused against changing values
 * and that evaluation leaves the bound values unchanged.
 */
#include "scoring/formula.h"
#include "scoring/tour_rules.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// expected tells the loop which branch to take: text with a dot is a result, text without one is
// an error kind name.
struct FormulaCase {
    const char* name;
    const char* formula;
    const char* expected; // points text, or the error kind after " class:"
};

// Only numfish, pntspecies, valweight and pntweight are set, so the default formula gives 3 * 10 +
// 2.5 * 4 = 40.
TWeighInValues SampleWeighIn() {
    TWeighInValues v;
    v.numfish = 3;
    v.pntspecies = 10;
    v.valweight = 2.5;
    v.pntweight = 4;
    return v;
}

TEST(Formula, ResultsTable) {
    // Some traces: arctan takes y before x, so arctan(-1,0) is -pi/2; round sends halves to even,
    // 2 + 4 * 10 - 2 * 100 = -158; log is base ten, 2 + 3 = 5; frac keeps the sign, -0.75 + 3 - 1
    // = 1.25.
    const FormulaCase cases[] = {
        {"default formula", DefaultFormula.data(), "40.0000"},
        {"pi formula", "( (6 * arctan(1,8) ) + (2 * arctan(1,57) ) + arctan(1,239) ) * 4",
         " 3.1416"},
        {"gravity is wider than the field",
         "((6.67*pwr(10,-11))*68*(5.98*pwr(10,24)))/pwr(6.38*pwr(10,6),2)", "666.3380"},
        {"radtodeg of arctan(1,1)", "radtodeg(arctan(1,1))", "45.0000"},
        {"arctan on the negative axis", "arctan(0,-1)", " 3.1416"},
        {"arctan straight down", "arctan(-1,0)", "-1.5708"},
        {"arctan of the origin", "arctan(0,0)", " 0.0000"},
        {"arctan third quadrant", "arctan(-1,-1)", "-2.3562"},
        {"pwr negative exponent", "pwr(2,-2)", " 0.2500"},
        {"pwr zero base", "pwr(0,3)", " 0.0000"},
        {"pwr zero exponent", "pwr(5,0)", " 1.0000"},
        {"pwr real exponent", "pwr(4,0.5)", " 2.0000"},
        {"sqr is the square", "sqr(3)", " 9.0000"},
        {"variables in capitals", "NUMFISH * PntSpecies", "30.0000"},
        {"functions in capitals", "SQR(Valweight) + PI - pi", " 6.2500"},
        {"division is real", "7/2", " 3.5000"},
        {"precedence", "1 + 2 * 3 - 4 / 2", " 5.0000"},
        {"unary minus", "-numfish * -2", " 6.0000"},
        {"ln and log", "ln(exp(2)) + log(1000)", " 5.0000"},
        {"frac int trunc", "frac(-2.75) + int(3.9) + trunc(-1.5)", " 1.2500"},
        {"round halves to even", "round(2.5) + round(3.5) * 10 + round(-2.5) * 100", "-158.0000"},
        {"tan degtorad", "tan(degtorad(45))", " 1.0000"},
        {"cos sin abs sqrt", "cos(0) + sin(0) + abs(-2) + sqrt(16)", " 7.0000"},
        {"division by zero", "numfish / numdead", "DivisionByZeroError"},
        {"division by a zero constant", "1/0", "DivisionByZeroError"},
        {"unfinished formula", "(numfish * 2", "SyntaxError"},
        {"dangling operator", "numfish *", "SyntaxError"},
        {"one-argument arctan", "arctan(1)", "ArgumentCountError"},
        {"too many arguments", "sqr(1,2)", "ArgumentCountError"},
        {"unknown variable", "numfish * bonus", "UnknownNameError"},
        {"unknown function", "sum(1,2)", "UnknownNameError"},
        {"no built-in atan", "atan(1)", "UnknownNameError"},
        {"sqrt domain", "sqrt(-1)", "DomainError"},
        {"ln domain", "ln(0)", "DomainError"},
        {"log domain", "log(-5)", "DomainError"},
        {"pwr of a negative base to a fraction", "pwr(-8,0.5)", "DomainError"},
        {"overflow", "exp(1000)", "NonFiniteResultError"},
        {"assignment is refused", "numfish = 5", "SyntaxError"},
        {"power operator is not offered", "2^3", "SyntaxError"},
        {"comparison is not offered", "numfish > 1", "SyntaxError"},
        {"conditional is not offered", "1 ? 2 : 3", "SyntaxError"},
        {"empty formula", "", "SyntaxError"},
        {"two formulas", "1, 2", "SyntaxError"},
    };
    for (const auto& c : cases) {
        TValueOr<std::string> points = CalcPoints(c.formula, SampleWeighIn());
        const std::string& error = points.Message();
        std::string expected = c.expected;
        // Every numeric expectation in the table has a decimal point, so the dot alone tells the
        // two kinds apart.
        bool expectsError = expected.find('.') == std::string::npos;
        if (expectsError) {
            EXPECT_FALSE(points) << c.name;
            EXPECT_EQ(points.Failure().KindName(), expected) << c.name;
            EXPECT_EQ(error.rfind("ERROR With Expression:", 0), 0u) << c.name << ": " << error;
            EXPECT_TRUE(error.ends_with(" class:" + expected)) << c.name << ": " << error;
        } else {
            // Pads a shorter expectation to the seven-character width; every number in the table
            // is already that wide or wider.
            if (expected.size() < 7) expected.insert(0, 7 - expected.size(), ' ');
            ASSERT_TRUE(points) << c.name << ": " << error;
            EXPECT_EQ(*points, expected) << c.name;
        }
    }
}

TEST(Formula, AssignmentLeavesTheBoundValueAlone) {
    TPointsFormula formula("numfish = 99");
    TWeighInValues values = SampleWeighIn();
    // The assignment is rejected as a syntax error rather than run, which is why values keeps its
    // numfish of 3.
    EXPECT_FALSE(formula.CalcPoints(values));
    EXPECT_EQ(values.numfish, 3);
    TPointsFormula follow("numfish");
    // A successful result carries an empty message.
    EXPECT_EQ(follow.CalcPoints(values).Message(), "");
    EXPECT_EQ(*follow.CalcPoints(values), " 3.0000");
}

TEST(Formula, ParsedFormulaFollowsEachWeighInsValues) {
    TPointsFormula formula(DefaultFormula);
    TWeighInValues values = SampleWeighIn();
    auto points = [](TValueOr<std::string> calculated) {
        return calculated ? *calculated : "failed: " + calculated.Message();
    };
    EXPECT_EQ(points(formula.CalcPoints(values)), "40.0000");
    values.numfish = 1;
    values.numshort = 2;
    values.pntshort = -1.5;
    // 1 * 10 + 2 * -1.5 + 2.5 * 4 = 17: the formula parsed once picks up the changed fields.
    EXPECT_EQ(points(formula.CalcPoints(values)), "17.0000");
    values.numdead = 0;
    TPointsFormula failing("valweight / numdead");
    // Division by zero fails for these values, yet the same parsed formula succeeds once numdead
    // is 4: 2.5 / 4 = 0.625.
    EXPECT_FALSE(failing.CalcPoints(values));
    values.numdead = 4;
    EXPECT_EQ(points(failing.CalcPoints(values)), " 0.6250");
}

TEST(Formula, EvaluateBindsNamesToValues) {
    // Names are matched without regard to case and pi stays available: 2 * 3 + 3.1416 = 9.1416.
    TValueOr<std::string> text = Evaluate("A * b + pi", {"a", "B"}, {2, 3});
    ASSERT_TRUE(text) << text.Message();
    EXPECT_EQ(*text, " 9.1416");
    // c is not among the bound names, so evaluation fails.
    EXPECT_FALSE(Evaluate("a * c", {"a"}, {2}));
}

TEST(Formula, ResultsAreRightAlignedWithFourDecimals) {
    EXPECT_EQ(FormatPoints(3), " 3.0000");
    // Values wider than seven characters are not cut; rounding is to four decimals, 123.45678 to
    // 123.4568.
    EXPECT_EQ(FormatPoints(123.45678), "123.4568");
    EXPECT_EQ(FormatPoints(-0.5), "-0.5000");
}

} // namespace
} // namespace ws
