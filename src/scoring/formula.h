#pragma once
// Points of a weigh-in from the tournament formula, as text.
#include "scoring/formula_evaluator.h"
#include "support/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace ws {

// The quantities a scoring formula can name.
struct TWeighInValues {
    // NOLINTBEGIN(readability-identifier-naming): the formula's variable names
    int numfish = 0;
    int numdead = 0;
    int numshort = 0;
    int numpenalty = 0;
    double valweight = 0;
    double vallen = 0;
    double valline = 0;
    double pntweight = 0;
    double pntspecies = 0;
    double pntdead = 0;
    double pntshort = 0;
    double pntlen = 0;
    double pntpenalty = 0;
    // NOLINTEND(readability-identifier-naming)
};

// Points text of a value: right-aligned in 7 characters, 4 decimals, "." as separator.
std::string FormatPoints(double value);

// The formula over names bound to values (parallel lists), formatted as points. The failure is
// the evaluator's, plain text.
TValueOr<std::string> Evaluate(std::string_view formula, const std::vector<std::string>& names,
                               const std::vector<double>& values);

// The error text of a failed evaluation.
std::string FormulaErrorText(const TResult& failure);

// The points stored for a weigh-in whose formula fails.
inline constexpr const char* FailedPoints = "0.0";

// The points text of one weigh-in. The failure's message is FormulaErrorText, plain text.
TValueOr<std::string> CalcPoints(std::string_view formula, const TWeighInValues& values);

// A formula parsed once for the points of many weigh-ins. Not thread-safe.
class TPointsFormula {
  public:
    explicit TPointsFormula(std::string_view formula);
    // As CalcPoints.
    TValueOr<std::string> CalcPoints(const TWeighInValues& values);

  private:
    TFormulaEvaluator evaluator_;
};

} // namespace ws
