/*
 * Checks how TTourRules reads a key=value rules text into its fields. An empty or whitespace-only
 * text gets one set of defaults, while a non-empty text leaves each key it lacks at its missing
 * default, mostly zero or empty. Keys match without regard to case, a value is everything after
 * the first equals sign, and a value that does not read as its field's type counts as missing. The
 * expression passes through ConvertFormulaWording and the point intervals text through
 * ParsePointIntervals.
 */
#include "scoring/tour_rules.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(TourRules, EmptyTextTakesTheNoTextDefaults) {
    // Text made only of spaces, tabs, carriage returns and newlines counts as empty, so all three
    // texts must give the same no-text defaults.
    for (const char* text : {"", "   ", "\r\n\t "}) {
        TTourRules rules(text);
        // SCOPED_TRACE tags each failure with the text that caused it, since the three passes of
        // the loop would otherwise report identical lines.
        SCOPED_TRACE(std::string("text '") + text + "'");
        EXPECT_EQ(rules.shortfish, -1.5);
        EXPECT_EQ(rules.deadfish, -1);
        EXPECT_EQ(rules.fishweight, 1);
        EXPECT_EQ(rules.fishlength, 0);
        EXPECT_EQ(rules.bagsize, 5);
        EXPECT_EQ(rules.max, 100);
        EXPECT_EQ(rules.min, 0);
        // The no-text point table is the single triple {1, 100, 1}, and its text form is also kept
        // in pointintervalsText.
        EXPECT_EQ(rules.pointintervals, (std::vector<TPointInterval>{{1, 100, 1}}));
        EXPECT_EQ(rules.pointintervalsText, "[1,100,1]");
        EXPECT_EQ(rules.expression, DefaultFormula);
        EXPECT_EQ(rules.tourterm, "");
        EXPECT_FALSE(rules.reset);
    }
}

TEST(TourRules, MissingKeysInATextTakeTheMissingDefaults) {
    // A text that sets only bagsize leaves the other numbers at zero and the point table empty,
    // unlike the empty-text case, yet the expression still falls back to DefaultFormula.
    TTourRules rules("bagsize=3");
    EXPECT_EQ(rules.bagsize, 3);
    EXPECT_EQ(rules.shortfish, 0);
    EXPECT_EQ(rules.deadfish, 0);
    EXPECT_EQ(rules.fishweight, 0);
    EXPECT_EQ(rules.max, 0);
    EXPECT_TRUE(rules.pointintervals.empty());
    EXPECT_EQ(rules.expression, DefaultFormula);
}

TEST(TourRules, ReadsEveryKeyWhateverItsCase) {
    // Lines end in both CR LF and bare LF, so the reader must split on either; tourterm is trimmed
    // and upper-cased, so "  carp " becomes CARP.
    TTourRules rules("ShortFish=-2.5\r\n"
                     "DEADFISH=-1.25\r\n"
                     "fishlength=0.5\nfishweight=2\nlatepoints=-3\nbagsize=6\n"
                     "tourpenalty=1.5\nattendancebonus=2\nbonusbigfish=5\nbonusbigbag=4\n"
                     "dailywinner=3\nbonusfrequency=1\nnofishbonus=7.5\nnofishbonustype=2\n"
                     "gptype=1\nmax=50\nmin=1\ntie=2\nreset=TRUE\ndownloadtags=1\n"
                     "Expression=numfish * 2\ntourterm=  carp \npointintervals=[1,3,10]");
    EXPECT_EQ(rules.shortfish, -2.5);
    EXPECT_EQ(rules.deadfish, -1.25);
    EXPECT_EQ(rules.fishlength, 0.5);
    EXPECT_EQ(rules.fishweight, 2);
    EXPECT_EQ(rules.latepoints, -3);
    EXPECT_EQ(rules.bagsize, 6);
    EXPECT_EQ(rules.tourpenalty, 1.5);
    EXPECT_EQ(rules.attendancebonus, 2);
    EXPECT_EQ(rules.bonusbigfish, 5);
    EXPECT_EQ(rules.bonusbigbag, 4);
    EXPECT_EQ(rules.dailywinner, 3);
    EXPECT_EQ(rules.bonusfrequency, 1);
    EXPECT_EQ(rules.nofishbonus, 7.5);
    EXPECT_EQ(rules.nofishbonustype, 2);
    EXPECT_EQ(rules.gptype, 1);
    EXPECT_EQ(rules.max, 50);
    EXPECT_EQ(rules.min, 1);
    EXPECT_EQ(rules.tie, 2);
    EXPECT_TRUE(rules.reset);
    EXPECT_TRUE(rules.downloadtags);
    EXPECT_EQ(rules.expression, "numfish * 2");
    EXPECT_EQ(rules.tourterm, "CARP");
    EXPECT_EQ(rules.pointintervals, (std::vector<TPointInterval>{{1, 3, 10}}));
}

TEST(TourRules, UnreadableValuesCountAsMissing) {
    // Each value fails its field's type: a word where a number is read, 1.5 and 7,5 where an
    // integer is read, an unknown truth word, and an empty value; each field lands at zero or
    // false.
    TTourRules rules("max=lots\ntie=1.5\nbonusfrequency=x\nreset=maybe\nmin=7,5\nbagsize=");
    EXPECT_EQ(rules.max, 0);
    EXPECT_EQ(rules.tie, 0);
    EXPECT_EQ(rules.bonusfrequency, 0);
    EXPECT_FALSE(rules.reset);
    EXPECT_EQ(rules.min, 0);
    EXPECT_EQ(rules.bagsize, 0);
}

TEST(TourRules, TruthValues) {
    // Truth values are true or false in any case, or an integer where any non-zero value counts as
    // true; any other word, such as yes, reads as false.
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {{"true", true}, {"False", false}, {"TRUE", true}, {"0", false},
                 {"1", true},    {"-2", true},     {"yes", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TTourRules(std::string("reset=") + c.value).reset, c.expected) << c.value;
}

TEST(TourRules, ValueIsEverythingAfterTheFirstEquals) {
    // Only the first equals sign splits key from value, so a formula may itself contain one.
    TTourRules rules("expression=a=b\nbagsize=1");
    EXPECT_EQ(rules.expression, "a=b");
}

TEST(TourRules, BlankExpressionBecomesTheDefaultFormula) {
    // An expression of only spaces is treated like a missing one.
    EXPECT_EQ(TTourRules("expression=   \nmax=1").expression, DefaultFormula);
}

TEST(TourRules, FormulaWordsBecomeOperators) {
    // The lower-case words times, plus, divide and minus become *, +, / and -, each taking its
    // surrounding spaces with it, and the outer spaces are trimmed.
    TTourRules rules("expression= numfish times pntspecies plus valweight divide 2 minus numdead ");
    EXPECT_EQ(rules.expression, "numfish*pntspecies+valweight/2-numdead");
    // Only lower-case whole words convert: capitalised words stay as they are, a word joined to
    // its neighbour as in aplus is left alone, and a repeated word converts each time.
    EXPECT_EQ(ConvertFormulaWording("a PLUS b Times c"), "a PLUS b Times c");
    EXPECT_EQ(ConvertFormulaWording("a plus b plus c"), "a+b+c");
    EXPECT_EQ(ConvertFormulaWording("aplus b"), "aplus b");
}

TEST(TourRules, PointIntervals) {
    // Intervals are bracketed integer triples, back to back or comma-separated; an unreadable
    // member such as 2.5 or x becomes 0 without dropping its triple, a missing closing bracket is
    // tolerated, and an empty text gives no intervals.
    struct Case {
        const char* text;
        std::vector<TPointInterval> expected;
    } cases[] = {
        {"[1,10,5][11,20,3]", {{1, 10, 5}, {11, 20, 3}}},
        {"[1,3,10],[4,100,5]", {{1, 3, 10}, {4, 100, 5}}},
        {"  [1,10,2.5]  ", {{1, 10, 0}}},
        {"[1,x,4]", {{1, 0, 4}}},
        {"[1,10,5", {{1, 10, 5}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePointIntervals(c.text), c.expected) << c.text;
    // Read through TTourRules, the text is trimmed before it is stored in pointintervalsText and
    // then parsed into two intervals.
    TTourRules rules("pointintervals= [1,10,5][11,20,3] ");
    EXPECT_EQ(rules.pointintervalsText, "[1,10,5][11,20,3]");
    EXPECT_EQ(rules.pointintervals.size(), 2u);
}

} // namespace
} // namespace ws
