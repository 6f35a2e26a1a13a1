#pragma once
// Small text helpers used all over the station. Texts are byte strings.
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// Takes the text before the first delimiter and removes it and the delimiter from text.
std::string GetToken(std::string& text, char delimiter);
std::string GetTokenStr(std::string& text, std::string_view delimiter);

std::string ReplaceText(std::string_view text, std::string_view oldPart, std::string_view newPart,
                        bool ignoreCase = false);
std::string RemoveAll(std::string text, std::string_view part);
std::string Pad(std::string text, int width, char fill);
std::string PadLeft(std::string text, int width, char fill);
std::string SecondsToHMS(long long seconds);
std::string ProperCase(std::string_view text);
std::string RemoveControlChars(std::string_view text);

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
std::string Trim(std::string_view text);
// Each byte as two hexadecimal digits.
std::string HexText(std::string_view bytes, bool upperCase = false);
// Each line followed by CR LF, the line end of pages and scripts.
std::string JoinCrLf(const std::vector<std::string>& lines);
// Letters, digits, "_" and "-" only, not empty, at most support_limits::PlainNameMaxLength: a name
// that may safely become a file name or an attribute value.
bool IsPlainName(std::string_view name);

struct TFormatSettings {
    std::string CurrencyString = "$";
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int CurrencyFormat = 0;
    int CurrencyDecimals = 2;
    char ThousandSeparator = ',';
    char DecimalSeparator = '.';
};
std::string CurrencyText(double value, const TFormatSettings& settings);

} // namespace ws
