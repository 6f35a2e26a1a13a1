/*
 * Wraps muParser so that a formula can use only the four arithmetic operators, a fixed set of
 * functions and the bound variable names. The constructor first screens the characters, then
 * reconfigures the parser, binds each lower-cased name to a slot in values_ and sets the
 * lower-cased formula. Any setup failure is kept in setupError_ and is returned by every Evaluate.
 * Evaluate runs the parser and maps both parser errors and thrown TFormulaFault values to TResult
 * kinds.
 */
#include "scoring/formula_evaluator.h"

#include "scoring/formula_functions.h"
#include "support/text_utils.h"

#include <muParser.h>

#include <cctype>
#include <cmath>
#include <numbers>

namespace ws {
namespace {

using namespace formula;

// Only arithmetic: "=" would assign to a bound variable, and comparisons, powers, the
// conditional and text literals are no part of a scoring formula.
bool IsFormulaCharacter(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    switch (c) {
    case '_':
    case '.':
    case ',':
    case '(':
    case ')':
    case '+':
    case '-':
    case '*':
    case '/':
    case ' ':
    case '\t':
    case '\r':
    case '\n':
        return true;
    default:
        return false;
    }
}

TResult CheckCharacters(std::string_view formula) {
    for (std::size_t i = 0; i < formula.size(); ++i) {
        if (IsFormulaCharacter(formula[i])) continue;
        // The position is zero-based: in "a=1" the "=" is reported at position 1.
        return TResult::Failure(SyntaxErrorKind, "Unexpected character \"" +
                                                     std::string(1, formula[i]) +
                                                     "\" at position " + std::to_string(i));
    }
    return TResult::Success();
}

TErrorKind KindOf(const mu::ParserError& error) {
    switch (error.GetCode()) {
    case mu::ecUNASSIGNABLE_TOKEN:
        return UnknownNameKind;
    case mu::ecTOO_MANY_PARAMS:
    case mu::ecTOO_FEW_PARAMS:
        return ArgumentCountKind;
    default:
        return SyntaxErrorKind;
    }
}

void DeclareArithmetic(mu::Parser& parser) {
    // Everything the parser predefines is cleared and its built-in operators are turned off, so
    // "+", "-", "*" and "/" go through Add, Subtract, Multiply and Divide. A zero divisor is then
    // reported as division by zero rather than as a non-finite result.
    parser.ClearFun();
    parser.ClearConst();
    parser.ClearPostfixOprt();
    parser.EnableBuiltInOprt(false);
    parser.DefineOprt("+", Add, mu::prADD_SUB, mu::oaLEFT, true);
    parser.DefineOprt("-", Subtract, mu::prADD_SUB, mu::oaLEFT, true);
    parser.DefineOprt("*", Multiply, mu::prMUL_DIV, mu::oaLEFT, true);
    parser.DefineOprt("/", Divide, mu::prMUL_DIV, mu::oaLEFT, true);
}

double Cosine(double x) {
    return std::cos(x);
}
double Sine(double x) {
    return std::sin(x);
}
double Absolute(double x) {
    return std::fabs(x);
}
double Exponential(double x) {
    return std::exp(x);
}

// Names are lower case: formulas are lower-cased before parsing.
void DeclareFunctions(mu::Parser& parser) {
    parser.DefineConst("pi", std::numbers::pi);
    parser.DefineFun("cos", Cosine);
    parser.DefineFun("sin", Sine);
    parser.DefineFun("abs", Absolute);
    parser.DefineFun("sqr", Square);
    parser.DefineFun("sqrt", SquareRoot);
    parser.DefineFun("exp", Exponential);
    parser.DefineFun("ln", NaturalLog);
    parser.DefineFun("log", Log10);
    parser.DefineFun("frac", Frac);
    parser.DefineFun("int", IntPart);
    parser.DefineFun("round", RoundHalfEven);
    parser.DefineFun("trunc", IntPart);
    parser.DefineFun("tan", Tangent);
    parser.DefineFun("pwr", Pwr);
    parser.DefineFun("arctan", ArcTan2);
    parser.DefineFun("radtodeg", RadToDeg);
    parser.DefineFun("degtorad", DegToRad);
}

} // namespace

class TFormulaEvaluator::TParser : public mu::Parser {};

TFormulaEvaluator::TFormulaEvaluator(std::string_view formula,
                                     const std::vector<std::string>& names)
    : parser_(std::make_unique<TParser>()), values_(names.size(), 0.0) {
    setupError_ = CheckCharacters(formula);
    // When a character is rejected, the parser is left unconfigured, and Evaluate returns this
    // failure before it touches the parser.
    if (!setupError_) return;
    try {
        DeclareArithmetic(*parser_);
        DeclareFunctions(*parser_);
        for (std::size_t i = 0; i < names.size(); ++i)
            parser_->DefineVar(LowerCase(names[i]), &values_[i]);
        parser_->SetExpr(LowerCase(formula));
    } catch (const mu::ParserError& error) {
        setupError_ = TResult::Failure(KindOf(error), error.GetMsg());
    }
}

TFormulaEvaluator::~TFormulaEvaluator() = default;

TResult TFormulaEvaluator::Evaluate(double& value) {
    value = 0;
    if (!setupError_) return setupError_;
    try {
        int results = 0;
        // Eval reports in results how many comma-separated top-level values it produced. A
        // ParserError thrown here is caught below, just as it is at setup.
        double result = *parser_->Eval(results);
        // The evaluator takes "a, b" at the top level as two formulas; a score has one.
        if (results != 1)
            return TResult::Failure(SyntaxErrorKind, "Unexpected \",\" outside a function call");
        if (!std::isfinite(result))
            return TResult::Failure(NonFiniteKind, "The result is not a finite number");
        // Under the default rounding, -0.0 + 0.0 is +0.0, so a result of -0 is stored as 0.
        value = result + 0.0; // no negative zero
        return TResult::Success();
    } catch (const mu::ParserError& error) {
        return TResult::Failure(KindOf(error), error.GetMsg());
    } catch (const TFormulaFault& fault) {
        return TResult::Failure(fault.Kind, fault.Message);
    }
}

} // namespace ws
