#pragma once
// The text side of the scale reader: which part of a scale line is the weight, and how a weight
// is shown. Pure functions, so every scale format can be checked without a port.
#include <optional>
#include <string>
#include <string_view>

namespace ws {

inline constexpr const char* ScaleFormatA12E = "A12E";
inline constexpr const char* ScaleFormatGbkGfk = "GBK_GFK";
// What the weight shows before the first reading and while no scale is active.
inline constexpr const char* NoScaleWeight = "0.000";

// The weight part of a line whose control characters are already gone: after the format's
// marker ("WN" or "Net") and before the following "kg", trimmed. Empty when the marker is
// missing or the format is unknown; without "kg" everything after the marker counts.
std::string ExtractWeightText(std::string_view line, std::string_view format);

// The number in a weight text; 0 when it is not one.
double WeightValue(std::string_view weightText);

// "#,##0.000": thousands grouped with ",", three decimals after ".", no sign on a zero.
std::string FormatWeight(double weight);

// One raw line from the scale as the formatted weight it reports; nothing when the line holds
// only control characters and blanks (a line to skip). Unreadable lines read as 0.000.
std::optional<std::string> ScaleLineWeight(std::string_view rawLine, std::string_view format);

// What a line says about the scale's own settling, where its format carries it: "ST" first on an
// A12E line is stable, "US" (unsteady) and "OL" (overload) are not; other lines say nothing.
enum class TScaleFlag { None, Stable, Moving };

// One line as a reading: the weight as shown, its number, and the scale's own stability flag.
struct TScaleReading {
    std::string Text;
    double Value = 0;
    TScaleFlag Flag = TScaleFlag::None;
};

// Nothing for a line to skip, as ScaleLineWeight.
std::optional<TScaleReading> ScaleLineReading(std::string_view rawLine, std::string_view format);

} // namespace ws
