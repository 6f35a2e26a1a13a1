#pragma once
// Numbers read from and written as text: what a form, a database cell or a settings value holds.
// Numbers use "." as decimal point; blanks around them are allowed.
#include <optional>
#include <string>
#include <string_view>

namespace ws {

std::optional<double> ParseNumber(std::string_view text);
std::optional<long long> ParseInteger(std::string_view text);
// "%.Nf" of the text read as a number; empty when it is none.
std::optional<std::string> FixedPoint(std::string_view text, int decimals);
// A number typed by a person at the scale. A lone comma is the decimal separator ("4,35" is
// 4.35); with a point present, commas may only group the whole part in threes ("1,234.500").
// Anything else ("4,3,5", "1,23.5", letters, exponents) is no number.
std::optional<double> ParseEnteredNumber(std::string_view text);
// Why a typed text is no number, for a message beside the field.
inline constexpr const char* EnteredNumberRule =
    "Use one comma or point as the decimal separator (4,35 or 4.35); commas before a point "
    "group thousands (1,234.5)";

// Numbers written the shortest way that reads back the same ("-1.5", "3.5", "2").
std::string ShortestNumber(double value);

// The text without blanks and control characters around it and without a "+" sign before a
// digit, as the readers above take it.
std::string_view TrimmedNumberText(std::string_view text);

} // namespace ws
