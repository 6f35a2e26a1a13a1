/*
 * Byte-wise string helpers for tokens, case, hex, trimming, replacement, padding, durations and
 * currency amounts. Case handling goes through std::toupper and std::tolower one byte at a time,
 * so it follows the C locale's single-byte rules and never changes a string's length. Every
 * function returns a new string, except GetToken and GetTokenStr, which also shorten the text they
 * are given.
 */
#include "support/text_utils.h"

#include "support/limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ws {
namespace {
// The cast to unsigned char is needed because passing a negative char other than EOF to toupper,
// tolower or isalpha is undefined.
char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
} // namespace

std::string GetToken(std::string& text, char delimiter) {
    return GetTokenStr(text, std::string_view(&delimiter, 1));
}

std::string GetTokenStr(std::string& text, std::string_view delimiter) {
    // An empty delimiter counts as not found, so the whole text becomes the token. Example: text
    // "a,b,c" with "," gives token "a" and leaves text "b,c".
    auto pos = delimiter.empty() ? std::string::npos : text.find(delimiter);
    std::string token;
    if (pos == std::string::npos) {
        // Swapping hands over the whole text without a copy and leaves text empty, so repeated
        // calls end with an empty token.
        token.swap(text);
    } else {
        token = text.substr(0, pos);
        text.erase(0, pos + delimiter.size());
    }
    return token;
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Upper);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    // The size check comes first so that std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string HexText(std::string_view bytes, bool upperCase) {
    const char* const digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // The high nibble comes first. Example: byte 165 gives digits[10] and digits[5], so "a5".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

std::string Trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n\f\v");
    // Empty or all-whitespace text gives an empty string.
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

bool IsPlainName(std::string_view name) {
    // Explicit ASCII ranges are used instead of isalnum, so the accepted set does not depend on
    // the locale.
    if (name.empty() || name.size() > support_limits::PlainNameMaxLength) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::string ReplaceText(std::string_view text, std::string_view oldPart, std::string_view newPart,
                        bool ignoreCase) {
    if (oldPart.empty()) return std::string(text);
    // Matching runs on upper-cased copies, but the pieces are copied from the original text. This
    // works because upper-casing keeps positions. Example: ("aXbx", "x", "-", true) gives "a-b-".
    std::string haystack = ignoreCase ? UpperCase(text) : std::string(text);
    std::string needle = ignoreCase ? UpperCase(oldPart) : std::string(oldPart);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // The search resumes after each match, so inserted text is never searched again. Example:
    // "aaa" with oldPart "aa" has one replacement and gives newPart + "a".
    for (auto pos = haystack.find(needle); pos != std::string::npos;
         pos = haystack.find(needle, from)) {
        out.append(text.substr(from, pos - from));
        out.append(newPart);
        from = pos + needle.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string RemoveAll(std::string text, std::string_view part) {
    if (part.empty()) return text;
    // Each search starts again at the beginning, so a removal that joins two pieces into a new
    // match removes that match too. Example: "<t<tl>l>" with "<tl>" ends as "".
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part))
        text.erase(pos, part.size());
    return text;
}

std::string Pad(std::string text, int width, char fill) {
    // The sign of width picks the side: positive pads on the right, negative on the left. Example:
    // Pad("7", -3, '0') gives "007".
    std::size_t target = static_cast<std::size_t>(std::abs(width));
    if (width == 0 || text.size() >= target) return text;
    std::string padding(target - text.size(), fill);
    return width > 0 ? text + padding : padding + text;
}

std::string PadLeft(std::string text, int width, char fill) {
    return Pad(std::move(text), -width, fill);
}

// Hours are not wrapped at 24. Example: 3725 gives "1:02:05".
std::string SecondsToHMS(long long seconds) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buffer;
}

std::string ProperCase(std::string_view text) {
    std::string out = LowerCase(text);
    // The first letter is capitalised, and so is the next letter after a space, '.' or '_'.
    // Non-letters in between keep the flag pending. Example: "JOHN o'neil" gives "John O'neil".
    if (!out.empty() && IsLetter(out[0])) out[0] = Upper(out[0]);
    bool capitaliseNext = false;
    for (char& c : out) {
        if (c == ' ' || c == '.' || c == '_') {
            capitaliseNext = true;
        } else if (capitaliseNext && IsLetter(c)) {
            c = Upper(c);
            capitaliseNext = false;
        }
    }
    return out;
}

std::string RemoveControlChars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) > 31) out.push_back(c);
    return out;
}

namespace {
// A '\0' separator turns grouping off. Digits are taken from the right. Example: "1234567" gives
// "1,234,567".
std::string GroupThousands(const std::string& digits, char separator) {
    if (separator == '\0') return digits;
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count > 0 && count % 3 == 0) out.insert(out.begin(), separator);
        out.insert(out.begin(), *it);
        ++count;
    }
    return out;
}
} // namespace

std::string CurrencyText(double value, const TFormatSettings& settings) {
    int decimals = std::clamp(settings.CurrencyDecimals, 0, 18);
    char buffer[400];
    // The absolute value is formatted so that the minus sign can go in front of the currency
    // symbol at the end.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    std::string number = buffer;
    // With zero decimals there is no point, so whole takes the full number and fraction stays
    // empty.
    auto point = number.find('.');
    std::string whole = number.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : number.substr(point + 1);
    std::string amount = GroupThousands(whole, settings.ThousandSeparator);
    if (!fraction.empty()) amount += settings.DecimalSeparator + fraction;
    const std::string& symbol = settings.CurrencyString;
    std::string text;
    // Example with the defaults: -1234.5 gives number "1234.50", amount "1,234.50", text
    // "$1,234.50" and the result "-$1,234.50".
    switch (settings.CurrencyFormat) {
    case 1:
        text = amount + symbol;
        break;
    case 2:
        text = symbol + " " + amount;
        break;
    case 3:
        text = amount + " " + symbol;
        break;
    default:
        text = symbol + amount;
        break;
    }
    // The sign is taken from the rounded digits. Example: -0.001 with two decimals prints "$0.00"
    // without a minus.
    bool negative = value < 0 && std::stod(number) != 0.0;
    return negative ? "-" + text : text;
}

} // namespace ws
