/*
 * Turns one raw scale line into a reading. ScaleLineReading strips control characters and skips
 * blank lines. It cuts the weight text out between the format's marker and "kg", parses it with
 * WeightValue, formats it with FormatWeight and adds an A12E stability flag from FlagOf.
 * ScaleLineWeight takes the same path and keeps only the text. A line that cannot be read gives 0
 * rather than an error.
 */
#include "devices/scale_format.h"

#include "support/text_utils.h"

#include <charconv>
#include <cmath>

namespace ws {
namespace {

std::string_view MarkerOf(std::string_view format) {
    // An unknown format gives an empty marker, so ExtractWeightText returns empty and every line
    // reads as 0.
    if (format == ScaleFormatA12E) return "WN";
    if (format == ScaleFormatGbkGfk) return "Net";
    return {};
}

TScaleFlag FlagOf(std::string_view line, std::string_view format) {
    if (format != ScaleFormatA12E) return TScaleFlag::None;
    std::string text = Trim(line);
    // Only A12E lines carry this status prefix; trimming first lets leading blanks through.
    if (text.starts_with("ST,")) return TScaleFlag::Stable;
    if (text.starts_with("US,") || text.starts_with("OL,")) return TScaleFlag::Moving;
    return TScaleFlag::None;
}

} // namespace

std::string ExtractWeightText(std::string_view line, std::string_view format) {
    std::string_view marker = MarkerOf(format);
    if (marker.empty()) return {};
    // The first occurrence of the marker counts.
    auto start = line.find(marker);
    if (start == std::string_view::npos) return {};
    std::string_view rest = line.substr(start + marker.size());
    // Without "kg", find gives npos and substr keeps the whole rest; "ST,WN  +12.345kg" gives
    // "+12.345".
    return Trim(rest.substr(0, rest.find("kg")));
}

double WeightValue(std::string_view weightText) {
    std::string_view text = weightText;
    // from_chars does not accept a leading '+', so it is dropped; a leading '-' parses as
    // negative.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12.3x" or "" gives 0, and so do infinity and NaN.
    bool whole = error == std::errc() && end == text.data() + text.size();
    return whole && std::isfinite(value) ? value : 0.0;
}

std::string FormatWeight(double weight) {
    TFormatSettings grouped;
    grouped.CurrencyString.clear();
    grouped.CurrencyFormat = 0;
    // With no currency symbol and three decimals, the currency formatter writes 1234.5 as
    // "1,234.500".
    grouped.CurrencyDecimals = 3;
    grouped.ThousandSeparator = ',';
    grouped.DecimalSeparator = '.';
    return CurrencyText(weight, grouped);
}

std::optional<std::string> ScaleLineWeight(std::string_view rawLine, std::string_view format) {
    auto reading = ScaleLineReading(rawLine, format);
    if (!reading) return std::nullopt;
    return reading->Text;
}

std::optional<TScaleReading> ScaleLineReading(std::string_view rawLine, std::string_view format) {
    std::string line = RemoveControlChars(rawLine);
    if (Trim(line).empty()) return std::nullopt;
    double value = WeightValue(ExtractWeightText(line, format));
    // FlagOf sees the line without control characters but untrimmed.
    return TScaleReading{FormatWeight(value), value, FlagOf(line, format)};
}

} // namespace ws
