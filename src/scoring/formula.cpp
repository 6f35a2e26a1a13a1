/*
 * Turns a scoring formula and one weigh-in's quantities into points text. WeighInNames and
 * WeighInVector list the variables and their values in the same order, so TPointsFormula can bind
 * them by index to one evaluator that is parsed once and reused. The free CalcPoints parses the
 * formula again on every call. Failures keep the evaluator's kind, and CalcPoints words them with
 * FormulaErrorText.
 */
#include "scoring/formula.h"

#include "scoring/limits.h"

#include <cstdio>

namespace ws {
namespace {

// The order in which the variables are declared to the evaluator.
const std::vector<std::string>& WeighInNames() {
    // Position i here must match position i in WeighInVector, because the evaluator binds values
    // by index; reordering only one of the two lists gives the variables the wrong values.
    static const std::vector<std::string> names = {
        "pntspecies", "pntshort", "pntdead", "pntpenalty", "pntWeight", "pntLen",    "vallen",
        "valweight",  "valline",  "numfish", "numshort",   "numdead",   "numpenalty"};
    return names;
}

std::vector<double> WeighInVector(const TWeighInValues& v) {
    return {v.pntspecies,
            v.pntshort,
            v.pntdead,
            v.pntpenalty,
            v.pntweight,
            v.pntlen,
            v.vallen,
            v.valweight,
            v.valline,
            static_cast<double>(v.numfish),
            static_cast<double>(v.numshort),
            static_cast<double>(v.numdead),
            static_cast<double>(v.numpenalty)};
}

} // namespace

std::string FormatPoints(double value) {
    // Only finite values reach this point, and the largest finite double in fixed notation takes a
    // little over 300 characters, so 400 holds any of them. For example, 3 becomes " 3.0000" and
    // 12.5 becomes "12.5000"; wider values are not cut.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%*.*f", scoring_limits::PointsFieldWidth,
                  scoring_limits::PointsDecimals, value);
    return buffer;
}

TValueOr<std::string> Evaluate(std::string_view formula, const std::vector<std::string>& names,
                               const std::vector<double>& values) {
    TFormulaEvaluator evaluator(formula, names);
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        evaluator.SetValue(i, values[i]);
    double value = 0;
    if (TResult result = evaluator.Evaluate(value); !result) return result;
    return FormatPoints(value);
}

std::string FormulaErrorText(const TResult& failure) {
    return "ERROR With Expression:" + failure.Message + " class:" + std::string(failure.KindName());
}

TValueOr<std::string> CalcPoints(std::string_view formula, const TWeighInValues& values) {
    TPointsFormula compiled(formula);
    return compiled.CalcPoints(values);
}

TPointsFormula::TPointsFormula(std::string_view formula) : evaluator_(formula, WeighInNames()) {}

TValueOr<std::string> TPointsFormula::CalcPoints(const TWeighInValues& values) {
    std::vector<double> bound = WeighInVector(values);
    // Every variable is set on each call, so nothing from an earlier weigh-in carries over.
    for (std::size_t i = 0; i < bound.size(); ++i)
        evaluator_.SetValue(i, bound[i]);
    double value = 0;
    TResult result = evaluator_.Evaluate(value);
    if (!result) return TResult::Failure(result.Kind, FormulaErrorText(result));
    return FormatPoints(value);
}

} // namespace ws
