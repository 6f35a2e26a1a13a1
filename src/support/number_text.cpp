/*
 * Reads numbers from text and writes them back. Every reader first passes the text through
 * TrimmedNumberText and then requires from_chars to consume all of it. ParseEnteredNumber rewrites
 * a person's input, with a decimal comma or grouped thousands, into plain text with a point and
 * hands it to ParseNumber.
 */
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
    // from_chars takes no "+" sign, so one is dropped. "+-5" and a lone "+" keep it and are
    // rejected.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

std::optional<double> ParseNumber(std::string_view text) {
    text = TrimmedNumberText(text);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which isfinite rejects. An out-of-range value sets an
    // error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> ParseInteger(std::string_view text) {
    text = TrimmedNumberText(text);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.5" stops from_chars at the point, and an overflow sets an error. Both give no value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

namespace {

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "1,234,567": one to three digits, then groups of exactly three.
bool GroupedInThrees(std::string_view whole) {
    auto comma = whole.find(',');
    if (comma == std::string_view::npos) return AllDigits(whole);
    if (comma == 0 || comma > 3 || !AllDigits(whole.substr(0, comma))) return false;
    // For "1,234,567" the prefix "1" passes, then ",234" and ",567" are checked and dropped.
    // "12,34" fails because ",34" is shorter than four characters. An empty whole part passes, so
    // ".5" is taken.
    for (whole.remove_prefix(comma); !whole.empty(); whole.remove_prefix(4))
        if (whole.size() < 4 || whole[0] != ',' || !AllDigits(whole.substr(1, 3))) return false;
    return true;
}

} // namespace

std::optional<double> ParseEnteredNumber(std::string_view text) {
    text = TrimmedNumberText(text);
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        // Removed so the digit checks below see digits only. A second "-" then fails them.
        text.remove_prefix(1);
    }
    auto point = text.find('.');
    std::string plain;
    if (point != std::string_view::npos) {
        std::string_view whole = text.substr(0, point), fraction = text.substr(point + 1);
        if (!GroupedInThrees(whole) || !AllDigits(fraction)) return std::nullopt;
        for (char c : whole)
            if (c != ',') plain += c;
        plain += "." + std::string(fraction);
    } else {
        auto comma = text.find(',');
        std::string_view whole = text.substr(0, comma);
        std::string_view fraction =
            comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (!AllDigits(whole) || !AllDigits(fraction)) return std::nullopt;
        // Without a point, "4,35" becomes "4.35".
        plain = std::string(whole) + "." + std::string(fraction);
    }
    // At least one digit, and nothing but digits, one point and the sign.
    if (plain.size() < 2) return std::nullopt;
    return ParseNumber(sign + plain);
}

std::optional<std::string> FixedPoint(std::string_view text, int decimals) {
    auto number = ParseNumber(text);
    if (!number) return std::nullopt;
    char buffer[400];
    // Rounds to the given decimals, so "3" with 2 gives "3.00".
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, *number);
    return std::string(buffer);
}

std::string ShortestNumber(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars without a format writes the shortest text that reads back the same value.
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

} // namespace ws
