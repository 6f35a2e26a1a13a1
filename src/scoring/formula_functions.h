/*
 * Declares the operator and function implementations that the evaluator binds, the fault they
 * throw, and short names for the error kinds the evaluator reports.
 */
#pragma once
// The functions a scoring formula may call. Faults are thrown as TFormulaFault and turned into
// a result by the evaluator.
#include "support/error_kind.h"

#include <string>

namespace ws::formula {

// Thrown by the functions and caught in TFormulaEvaluator::Evaluate, which copies Kind and Message
// into its failure.
struct TFormulaFault {
    TErrorKind Kind;
    std::string Message;
};

// The syntax, unknown-name and argument-count kinds come from parser errors. Division by zero and
// domain come from the functions, and non-finite comes from the evaluator's check of the result.
inline constexpr TErrorKind SyntaxErrorKind = TErrorKind::FormulaSyntax;
inline constexpr TErrorKind UnknownNameKind = TErrorKind::FormulaUnknownName;
inline constexpr TErrorKind ArgumentCountKind = TErrorKind::FormulaArgumentCount;
inline constexpr TErrorKind DivisionByZeroKind = TErrorKind::FormulaDivisionByZero;
inline constexpr TErrorKind DomainErrorKind = TErrorKind::FormulaDomain;
inline constexpr TErrorKind NonFiniteKind = TErrorKind::FormulaNonFinite;

double Add(double a, double b);
double Subtract(double a, double b);
double Multiply(double a, double b);
double Divide(double a, double b);

double Square(double x);
double SquareRoot(double x);
double NaturalLog(double x);
double Log10(double x);
double Frac(double x);
double IntPart(double x);
double RoundHalfEven(double x);
double Tangent(double x);
double Pwr(double base, double exponent);
double ArcTan2(double y, double x);
double RadToDeg(double x);
double DegToRad(double x);

} // namespace ws::formula
