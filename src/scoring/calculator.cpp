/*
 * Evaluates a typed formula over the dialog's typed values. ReadFields turns each field's text
 * into a number, CalcPoints evaluates the lower-cased expression over them, and Calculate puts the
 * result or the error message above the earlier lines.
 */
#include "scoring/calculator.h"

#include "scoring/formula.h"
#include "scoring/tour_rules.h"
#include "support/text_utils.h"

#include <charconv>

namespace ws {
namespace {

// The whole trimmed text must be a number; anything else gives 0. So " 12 " reads as 12, but
// "12kg" or an empty field reads as 0.
template <typename T> T ReadField(const std::string& text) {
    std::string trimmed = Trim(text);
    T value{};
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last ? value : T{};
}

TWeighInValues ReadFields(const TCalculatorFields& f) {
    TWeighInValues v;
    v.numfish = ReadField<int>(f.numfish);
    v.numdead = ReadField<int>(f.numdead);
    v.numshort = ReadField<int>(f.numshort);
    v.numpenalty = ReadField<int>(f.numpenalty);
    v.valweight = ReadField<double>(f.valweight);
    v.vallen = ReadField<double>(f.vallen);
    v.valline = ReadField<double>(f.valline);
    v.pntspecies = ReadField<double>(f.pntspecies);
    v.pntdead = ReadField<double>(f.pntdead);
    v.pntshort = ReadField<double>(f.pntshort);
    v.pntpenalty = ReadField<double>(f.pntpenalty);
    v.pntweight = ReadField<double>(f.pntweight);
    v.pntlen = ReadField<double>(f.pntlen);
    return v;
}

} // namespace

TFormulaCalculator::TFormulaCalculator()
    : predefined_{
          "SABAA=(numfish*pntspecies) + (numdead*pntdead) + (numshort*pntshort) + "
          "(numpenalty*pntpenalty) + (valweight * pntweight)",
          "SADSAA=sqr(valweight / valline)  * 32 * pntspecies",
          "WPDSAA=sqr(valweight) * valline * pntspecies",
          "Force of Gravity=((6.67*pwr(10,-11))*68*(5.98*pwr(10,24)))/pwr(6.38*pwr(10,6),2)",
          "Pi=( (6 * arctan(1,8) ) + (2 * arctan(1,57) ) + arctan(1,239) ) * 4",
          "DefaultExpression=" + std::string(DefaultFormula)} {}

void TFormulaCalculator::ChoosePredefined(std::size_t index) {
    if (index >= predefined_.size()) return;
    const std::string& entry = predefined_[index];
    // The formula is everything after the first '=', trimmed: "Pi=( (6 ..." gives "( (6 ...". The
    // name before the '=' never reaches the expression.
    Expression = Trim(entry.substr(entry.find('=') + 1));
}

void TFormulaCalculator::Calculate() {
    // Only the evaluated copy is lower-cased; the shown line keeps the expression as typed. A
    // success line is the result, then " <--- ", then the expression.
    TValueOr<std::string> points = CalcPoints(LowerCase(Expression), ReadFields(Fields));
    std::string line = points ? *points + " <--- " + Expression : points.Message();
    ResultLines.insert(ResultLines.begin(), line);
}

} // namespace ws
