#pragma once
// Limits of the weigh station.
#include <chrono>
#include <cstddef>

namespace ws::weighin_limits {

// Ounces per pound and inches per foot of the imperial inputs.
inline constexpr double OuncesPerPound = 16.0;
inline constexpr double InchesPerFoot = 12.0;
// JSON texts of the team summary: bytes below this and from DEL upwards become blanks.
inline constexpr unsigned char FirstPrintableByte = 32;
inline constexpr unsigned char FirstHighByte = 127;
// Largest values one weigh-in may carry: well above any real catch, far below what a
// DECIMAL(10,3) column holds, so one absurd entry cannot overflow a team's totals.
inline constexpr long long MaxFishCount = 1000;         // fish, dead, short, penalty units
inline constexpr double MaxWeight = 100000.0;           // in the competition's weight unit
inline constexpr double MaxLength = 10000.0;            // in the competition's length unit
inline constexpr double MaxTournamentAmount = 100000.0; // bonus or penalty, either sign

// A weigh-in's receipt is printed again at most once in this period, however often the reprint
// is asked for: every print is a job and a thread of its own.
inline constexpr std::chrono::seconds ReprintInterval{5};
// Weigh-ins whose last reprint is remembered; the oldest are forgotten beyond it.
inline constexpr std::size_t ReprintsRemembered = 256;
// What one fish may weigh and a length may measure before the weigh master must confirm it,
// unless the competition's limits file says otherwise: metric (kg, cm) and imperial (lb, in).
inline constexpr double DefaultMaxFishWeightMetric = 15.0;
inline constexpr double DefaultMaxFishWeightImperial = 33.0;
inline constexpr double DefaultMaxLengthMetric = 150.0;
inline constexpr double DefaultMaxLengthImperial = 60.0;

// How soon a weigh station page asks for the scale's state again: "stable" should show about
// as soon as the scale has settled.
inline constexpr int ScaleStateRetryMilliseconds = 1000;

// Catch photos: the largest upload taken, the most pixels a photo may have (read from its header
// before anything is decoded, so a small file that unpacks to a huge image is refused), and the
// most photos one competition keeps (competition_limits::PhotosPerCompetition). What is kept: a
// display size and a thumbnail, their longer side at most these many pixels, as JPEG of this
// quality.
inline constexpr std::size_t PhotoMaxBytes = 16 * 1024 * 1024;
inline constexpr long long PhotoMaxPixels = 64LL * 1000 * 1000;
inline constexpr int PhotoDisplayEdge = 1280;
inline constexpr int PhotoThumbEdge = 240;
inline constexpr int PhotoJpegQuality = 82;
// A photo sent with a weigh-in that must be confirmed waits this long for the confirmation, in
// one of this many slots at most (the oldest gives way), named by a token of this many random
// bytes.
inline constexpr std::chrono::minutes PendingPhotoLifetime{30};
inline constexpr std::size_t PendingPhotoSlots = 16;
inline constexpr std::size_t PendingPhotoTokenBytes = 16;

} // namespace ws::weighin_limits
