#pragma once
// Limits of the scoring subsystem, in one place.
#include <chrono>

namespace ws::limits {

// Results lock: attempts to take it, and the pause between two attempts, before a refresh is
// skipped.
inline constexpr int ResultsLockAttempts = 1000;
inline constexpr std::chrono::milliseconds ResultsLockRetryPause{1};

// Points text: right-aligned in this many characters with this many decimals.
inline constexpr int PointsFieldWidth = 7;
inline constexpr int PointsDecimals = 4;

// "pwr" multiplies repeatedly for whole exponents up to this magnitude.
inline constexpr double PwrLargestWholeExponent = 2147483647.0;

} // namespace ws::limits
