#pragma once
// Limits of the scoring subsystem, in one place.
#include <chrono>
#include <cstddef>

namespace ws::scoring_limits {

// Results lock: attempts to take it, and the pause between two attempts, before a refresh is
// skipped.
inline constexpr int ResultsLockAttempts = 1000;
inline constexpr std::chrono::milliseconds ResultsLockRetryPause{1};

// Points text: right-aligned in this many characters with this many decimals.
inline constexpr int PointsFieldWidth = 7;
inline constexpr int PointsDecimals = 4;

// "pwr" multiplies repeatedly for whole exponents up to this magnitude.
inline constexpr double PwrLargestWholeExponent = 2147483647.0;

// A weigh-in whose points clash with a concurrent writer during a whole recalculation is tried
// again this many times in all, this far apart.
inline constexpr int RecalcConflictAttempts = 20;
inline constexpr std::chrono::milliseconds RecalcConflictPause{5};

// Step of the tour scale at a place when the rules give no point intervals: the step of the
// scale used when a competition has no rules at all.
inline constexpr double TourScaleDefaultStep = 1;

// Tour points are stored with this many team updates per database block: each update takes two
// of the 256 table contexts a statement may use.
inline constexpr std::size_t TourPointsUpdatesPerBlock = 100;

} // namespace ws::scoring_limits
