#include "support/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ws {

std::string_view TrimmedNumberText(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

std::optional<double> ParseNumber(std::string_view text) {
    text = TrimmedNumberText(text);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> ParseInteger(std::string_view text) {
    text = TrimmedNumberText(text);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> FixedPoint(std::string_view text, int decimals) {
    auto number = ParseNumber(text);
    if (!number) return std::nullopt;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, *number);
    return std::string(buffer);
}

std::string ShortestNumber(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

} // namespace ws
