/*
 * Implements the operators and functions that the evaluator declares. Where a result would be
 * undefined, they throw TFormulaFault with a division-by-zero or domain kind. Pwr uses WholePower
 * for whole exponents and exp of ln otherwise.
 */
#include "scoring/formula_functions.h"

#include "scoring/limits.h"

#include <cmath>
#include <numbers>

namespace ws::formula {
namespace {

[[noreturn]] void DomainFault(const char* function, double argument) {
    throw TFormulaFault{DomainErrorKind, std::string("Invalid argument for ") + function + ": " +
                                             std::to_string(argument)};
}

// Repeated multiplication by squaring; a negative exponent gives the reciprocal.
double WholePower(double base, long long exponent) {
    bool reciprocal = exponent < 0;
    // For example, an exponent of 5 is binary 101, so the loop multiplies in base and base^4; a
    // negative exponent is made positive first.
    unsigned long long remaining = reciprocal ? -exponent : exponent;
    double result = 1;
    for (double factor = base; remaining != 0; remaining >>= 1, factor *= factor)
        if (remaining & 1) result *= factor;
    // Because this goes through Divide, Pwr(0, -2) gives a result of 0 here and so raises a
    // division-by-zero fault.
    return reciprocal ? Divide(1, result) : result;
}

} // namespace

double Add(double a, double b) {
    return a + b;
}
double Subtract(double a, double b) {
    return a - b;
}
double Multiply(double a, double b) {
    return a * b;
}

double Divide(double a, double b) {
    if (b == 0) throw TFormulaFault{DivisionByZeroKind, "Division by zero"};
    return a / b;
}

double Square(double x) {
    return x * x;
}

double SquareRoot(double x) {
    if (x < 0) DomainFault("sqrt", x);
    return std::sqrt(x);
}

double NaturalLog(double x) {
    if (x <= 0) DomainFault("ln", x);
    return std::log(x);
}

double Log10(double x) {
    if (x <= 0) DomainFault("log", x);
    return std::log10(x);
}

double Frac(double x) {
    return x - std::trunc(x);
}
double IntPart(double x) {
    return std::trunc(x);
}

// Halves go to the even neighbour, whatever the floating-point rounding mode is.
double RoundHalfEven(double x) {
    double lower = std::floor(x);
    double difference = x - lower;
    if (difference < 0.5) return lower;
    if (difference > 0.5) return lower + 1;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3,
    // which is odd) gives -2.
    return std::fmod(lower, 2) == 0 ? lower : lower + 1;
}

double Tangent(double x) {
    return Divide(std::sin(x), std::cos(x));
}

double Pwr(double base, double exponent) {
    if (exponent == 0) return 1;
    if (base == 0 && exponent > 0) return 0;
    if (exponent == std::trunc(exponent) &&
        std::fabs(exponent) <= scoring_limits::PwrLargestWholeExponent)
        return WholePower(base, static_cast<long long>(exponent));
    // Non-whole exponents go through NaturalLog, so a negative base faults with a domain error
    // here. Pwr(-8, 0.5) fails, while Pwr(-8, 3) is whole and gives -512.
    return std::exp(exponent * NaturalLog(base));
}

// The angle of the point (x, y) in (-pi, pi].
double ArcTan2(double y, double x) {
    constexpr double pi = std::numbers::pi;
    if (x == 0) {
        if (y == 0) return 0;
        return y > 0 ? pi / 2 : -pi / 2;
    }
    double angle = std::atan(y / x);
    // Adding pi moves angles in the left half-plane into place. (y, x) = (-1, -1) gives pi/4 + pi
    // = 5pi/4, which the next line brings back to -3pi/4; (0, -1) gives exactly pi.
    if (x < 0) angle += pi;
    if (angle > pi) angle -= 2 * pi;
    return angle;
}

double RadToDeg(double x) {
    return x * 57.29577951308232;
}
double DegToRad(double x) {
    return x * 0.017453292519943295;
}

} // namespace ws::formula
