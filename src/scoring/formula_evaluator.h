#pragma once
// One arithmetic formula over named real variables, parsed once and evaluated many times.
// Names ignore case; only the arithmetic operators and the station's own function set are
// known. Not thread-safe: one evaluator per thread.
#include "support/result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

class TFormulaEvaluator {
  public:
    // Names are bound in order; their values are set with SetValue before each evaluation.
    TFormulaEvaluator(std::string_view formula, const std::vector<std::string>& names);
    ~TFormulaEvaluator();
    TFormulaEvaluator(const TFormulaEvaluator&) = delete;
    TFormulaEvaluator& operator=(const TFormulaEvaluator&) = delete;

    void SetValue(std::size_t index, double value) { values_[index] = value; }
    // The value of the formula; any failure (syntax, unknown name, argument count, division
    // by zero, domain, a result that is not finite) comes back as the error's kind and text.
    TResult Evaluate(double& value);

  private:
    class TParser;
    std::unique_ptr<TParser> parser_;
    std::vector<double> values_;
    TResult setupError_;
};

} // namespace ws
