#pragma once
// The functions a scoring formula may call. Faults are thrown as TFormulaFault and turned into
// a result by the evaluator.
#include <string>

namespace ws::formula {

struct TFormulaFault {
    std::string Kind;
    std::string Message;
};

inline constexpr const char* SyntaxErrorKind = "SyntaxError";
inline constexpr const char* UnknownNameKind = "UnknownNameError";
inline constexpr const char* ArgumentCountKind = "ArgumentCountError";
inline constexpr const char* DivisionByZeroKind = "DivisionByZeroError";
inline constexpr const char* DomainErrorKind = "DomainError";
inline constexpr const char* NonFiniteKind = "NonFiniteResultError";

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
