/*
 * Tests AddWeight, which checks a posted weigh-in form, stores one WEIGHIN row with its points and
 * updates the team totals. It also tests ConvertImperial, which turns imperial fields into decimal
 * ones. Each test starts from the fixture's form, swaps or drops single fields with Replaced, and
 * reads the competition database back to see what was stored. A refusal must leave the table
 * without a row.
 */
#include "weighin/add_weight.h"
#include "weighin_fixture.h"

#include "scoring/tour_rules.h"
#include "support/page_request.h"

namespace ws {
namespace {

using testkit::WeighInTest;

TAddWeightInput Input(const std::string& file, std::vector<std::string> posted) {
    // The tournament link starts as "-1", and the time is fixed so the stored W_WHEN can be
    // compared exactly.
    return {file, "-1", std::move(posted), std::string(DefaultFormula), 0, "2026-06-01 10:15:00"};
}

std::vector<std::string> Replaced(std::vector<std::string> form, const std::string& name,
                                  const std::string& entry) {
    // rfind at position 0 is a prefix test; the "=" keeps "scaleteam" from also removing a longer
    // name that starts with it.
    std::erase_if(form, [&](const std::string& f) { return f.rfind(name + "=", 0) == 0; });
    // An empty entry drops the field altogether, so the form posts no value for it. Example:
    // replacing "scaleteam" with "scaleteam=abc" in {"scaleteam=1", "scaleweight=2.5"} gives
    // {"scaleweight=2.5", "scaleteam=abc"}.
    if (!entry.empty()) form.push_back(entry);
    return form;
}

TEST_F(WeighInTest, AWeighInIsStoredWithItsPointsAndTheTeamTotals) {
    TValueOr<TStoredWeighIn> result = AddWeight(Input(comp.File(), Form("1", "2.5")));
    ASSERT_TRUE(result) << result.Message();
    EXPECT_TRUE(result->PointsError.empty()) << result->PointsError;
    std::string id = std::to_string(result->WeighInId);
    EXPECT_EQ(comp.Value("SELECT W_WEIGHT FROM WEIGHIN WHERE W_ID=" + id), "2.5");
    EXPECT_EQ(comp.Value("SELECT W_POINTS FROM WEIGHIN WHERE W_ID=" + id), "2");
    // Only the first 19 characters are compared, the date and the time to the second.
    EXPECT_EQ(comp.Value("SELECT W_WHEN FROM WEIGHIN WHERE W_ID=" + id).substr(0, 19),
              "2026-06-01 10:15:00");
    EXPECT_EQ(comp.Value("SELECT T_FISH FROM TEAM WHERE T_ID=1"), "2");
}

// One posted field replaced by entry; nothing is stored and the message names why.
struct TRefusal {
    std::string name, entry, message;
};
// All cases share one competition, so the count at the end proves that none of them left a row.
void ExpectRefusedWithoutARow(const testkit::TCompetitionFile& comp,
                              const std::vector<std::string>& form,
                              const std::vector<TRefusal>& cases) {
    for (const auto& c : cases) {
        TValueOr<TStoredWeighIn> result =
            AddWeight(Input(comp.File(), Replaced(form, c.name, c.entry)));
        EXPECT_FALSE(result) << c.entry;
        // The entry is printed with the message, so a failure names its case.
        EXPECT_THAT(result.Message(), HasSubstr(c.message)) << c.entry << ": " << result.Message();
    }
    EXPECT_EQ(comp.Value("SELECT COUNT(*) FROM WEIGHIN"), "0");
}

TEST_F(WeighInTest, BadInputStoresNothingAndSaysWhy) {
    // "1 or 1=1" and "');--" must fail as plain numbers. For "<b>x" the message must quote the
    // typed value in brackets, with the markup escaped.
    const std::vector<TRefusal> cases = {
        {"scaleteam", "", "Missing value"},
        {"scaleteam", "scaleteam=", "Missing value"},
        {"scaleteam", "scaleteam=abc", "Not a number"},
        {"scaleteam", "scaleteam=1 or 1=1", "Not a number"},
        {"scaleteam", "scaleteam=99", "No such team"},
        {"scalespecies", "scalespecies=7", "No such species"},
        {"scalefish", "scalefish=two", "Not a number"},
        {"scalefish", "scalefish=1.5", "Not a number"},
        {"scalefish", "scalefish=<b>x", "(&lt;b&gt;x)"},
        {"scaleweight", "scaleweight=2,5kg", "Not a number"},
        {"scaleweight", "", "Missing value"},
        {"scaletourbonus", "scaletourbonus=');--", "Not a number"},
        // A script or an old page posting what the form's rule refuses.
        {"scaleweight", "scaleweight=4,3,5", "one comma or point as the decimal separator"},
        {"scaleweight", "scaleweight=1,23.5", "Not a number"},
        {"scalelength", "scalelength=12 cm", "Not a number"},
    };
    ExpectRefusedWithoutARow(comp, Form(), cases);
}

// "4,35" typed by a weigh master in a comma-decimal country is 4.35, never 435.
TEST_F(WeighInTest, ADecimalCommaAndGroupedThousandsAreStoredAsTheirValue) {
    const struct {
        const char* Weight;
        const char* Length;
        const char* StoredWeight;
        const char* StoredLength;
    } cases[] = {{"4,35", "52,5", "4.35", "52.5"}, {"1,234.500", "0,75", "1234.5", "0.75"}};
    for (const auto& c : cases) {
        auto form =
            Replaced(Form("1", c.Weight), "scalelength", std::string("scalelength=") + c.Length);
        TValueOr<TStoredWeighIn> result = AddWeight(Input(comp.File(), form));
        ASSERT_TRUE(result) << c.Weight << ": " << result.Message();
        std::string id = std::to_string(result->WeighInId);
        EXPECT_EQ(comp.Value("SELECT W_WEIGHT FROM WEIGHIN WHERE W_ID=" + id), c.StoredWeight);
        EXPECT_EQ(comp.Value("SELECT W_LENGTH FROM WEIGHIN WHERE W_ID=" + id), c.StoredLength);
    }
}

TEST_F(WeighInTest, NegativeAndAbsurdValuesAreRefusedWithoutARow) {
    // The values accepted below are the limits themselves. Exponent notation such as 1e308 is
    // refused as not a number rather than as too large.
    const std::vector<TRefusal> cases = {
        {"scalefish", "scalefish=-50", "Must not be negative"},
        {"scalefish", "scalefish=99999999999", "Value too large"},
        {"scaledead", "scaledead=-1", "Must not be negative"},
        {"scaleshort", "scaleshort=5000", "Value too large"},
        {"scalelate", "scalelate=-3", "Must not be negative"},
        {"scaleweight", "scaleweight=-1000", "Must not be negative"},
        {"scaleweight", "scaleweight=99999999999", "Value too large"},
        {"scaleweight", "scaleweight=1e308", "Not a number"},
        {"scalelength", "scalelength=-0.5", "Must not be negative"},
        {"scalelength", "scalelength=123456789", "Value too large"},
        {"scaletourbonus", "scaletourbonus=1e308", "Not a number"},
        {"scaletourbonus", "scaletourbonus=-99999999999", "Value too small"},
    };
    ExpectRefusedWithoutARow(comp, Form(), cases);
    // The limits themselves and a tournament penalty are accepted.
    for (std::string entry : {"scalefish=1000", "scaleweight=100000", "scaletourbonus=-5"}) {
        std::string name = entry.substr(0, entry.find('='));
        TValueOr<TStoredWeighIn> result =
            AddWeight(Input(comp.File(), Replaced(Form(), name, entry)));
        EXPECT_TRUE(result) << entry << ": " << result.Message();
    }
}

TEST_F(WeighInTest, NegativeImperialWeightIsRefused) {
    // The metric weight field is dropped, so only pounds and ounces carry the weight.
    std::vector<std::string> form = Replaced(Form(), "scaleweight", "");
    form.push_back("scalepounds=-3");
    form.push_back("scaleounces=0");
    TAddWeightInput input = Input(comp.File(), form);
    // Units 1 selects imperial input, read here from scalepounds and scaleounces.
    input.Units = 1;
    TValueOr<TStoredWeighIn> result = AddWeight(input);
    EXPECT_FALSE(result);
    EXPECT_THAT(result.Message(), HasSubstr("Must not be negative")) << result.Message();
    EXPECT_EQ(Count(), "0");
}

// The database's messages can quote what was typed; the weigh station shows them as text.
TEST_F(WeighInTest, ADatabaseMessageIsShownAsText) {
    // This exception and the trigger below make the database refuse every WEIGHIN insert, with a
    // message that holds markup.
    comp.Exec("CREATE EXCEPTION MARKUP_REFUSED '<b>refused</b>'");
    comp.Exec("CREATE TRIGGER REFUSE_WEIGHIN FOR WEIGHIN BEFORE INSERT AS BEGIN "
              "EXCEPTION MARKUP_REFUSED; END");
    TValueOr<TStoredWeighIn> result = AddWeight(Input(comp.File(), Form()));
    EXPECT_FALSE(result);
    EXPECT_THAT(result.Message(), HasSubstr("&lt;b&gt;refused&lt;/b&gt;"));
    EXPECT_THAT(result.Message(), Not(HasSubstr("<b>")));
    EXPECT_EQ(Count(), "0");
}

TEST_F(WeighInTest, AnEmptyOrMissingTournamentLinkIsStoredAsMinusOne) {
    // Blank, whitespace, non-numeric and "-1" links each count as no tournament link.
    for (std::string link : {"", "  ", "abc", "-1"}) {
        TAddWeightInput input = Input(comp.File(), Form());
        input.TourLink = link;
        ASSERT_TRUE(AddWeight(input)) << "'" << link << "'";
    }
    // A NULL link in the competition record must end the same way, giving the fifth row with -1.
    comp.Exec("UPDATE COMPETITION SET C_TOURNAMENT_LINK = NULL");
    TAddWeightInput fromRecord = Input(comp.File(), Form());
    fromRecord.TourLink = comp.Record().TourLink;
    ASSERT_TRUE(AddWeight(fromRecord));
    // Four rows come from the loop and one from the record.
    EXPECT_EQ(Count("W_TOUR_LINK = -1"), "5");
}

TEST_F(WeighInTest, ImperialPoundsOuncesFeetAndInchesAreStoredAsDecimals) {
    std::vector<std::string> form = Replaced(Form(), "scaleweight", "");
    form = Replaced(form, "scalelength", "");
    // 3 lb 8 oz is 3 + 8/16 = 3.5 and 2 ft 6 in is 2 + 6/12 = 2.5, as checked below.
    for (const char* entry : {"scalepounds=3", "scaleounces=8", "scalefeet=2", "scaleinches=6"})
        form.push_back(entry);
    TAddWeightInput input = Input(comp.File(), form);
    input.Units = 1;
    TValueOr<TStoredWeighIn> result = AddWeight(input);
    ASSERT_TRUE(result) << result.Message();
    std::string id = std::to_string(result->WeighInId);
    EXPECT_EQ(comp.Value("SELECT W_WEIGHT FROM WEIGHIN WHERE W_ID=" + id), "3.5");
    EXPECT_EQ(comp.Value("SELECT W_LENGTH FROM WEIGHIN WHERE W_ID=" + id), "2.5");
    EXPECT_EQ(comp.Value("SELECT W_UNIT FROM WEIGHIN WHERE W_ID=" + id), "1");
}

TEST_F(WeighInTest, ImperialConversionTable) {
    struct Case {
        std::vector<std::string> posted;
        bool ok;
        std::string weight, length;
    } cases[] = {
        {{"scalepounds=3", "scaleounces=0"}, true, "3", ""},
        {{"scalepounds=", "scaleounces=4"}, true, "0.25", ""},
        {{"scalefeet=1", "scaleinches=3"}, true, "", "1.25"},
        {{"scaleweight=0", "scalelength=0"}, true, "0", "0"},
        {{"scalepounds=x", "scaleounces=1"}, false, "", ""},
        {{"scalepounds=1", "scaleounces=half"}, false, "", ""},
    };
    for (auto& c : cases) {
        // ConvertImperial rewrites c.posted in place, adding scaleweight and scalelength. An empty
        // pounds value counts as none, so 4 oz alone is 0.25, and fields already in metric pass
        // through unchanged.
        EXPECT_EQ(bool(ConvertImperial(c.posted)), c.ok) << c.posted[0];
        // For a failed conversion only the failure itself is checked.
        if (!c.ok) continue;
        std::string weight, length;
        // A measure that was never posted stays empty, which matches the "" expected.
        FindNamedValue(c.posted, "scaleweight", weight);
        FindNamedValue(c.posted, "scalelength", length);
        EXPECT_EQ(weight, c.weight) << c.posted[0];
        EXPECT_EQ(length, c.length) << c.posted[0];
    }
}

TEST_F(WeighInTest, AFormulaErrorKeepsTheWeighInWithZeroPoints) {
    TAddWeightInput input = Input(comp.File(), Form());
    // The open bracket makes the formula impossible to evaluate.
    input.Formula = "numfish * (";
    TValueOr<TStoredWeighIn> result = AddWeight(input);
    ASSERT_TRUE(result) << result.Message();
    EXPECT_FALSE(result->PointsError.empty());
    // The weigh-in is still stored, with 0 points and the error handed back in PointsError.
    EXPECT_EQ(Count(), "1");
    EXPECT_EQ(comp.Value("SELECT W_POINTS FROM WEIGHIN"), "0");
}

} // namespace
} // namespace ws
