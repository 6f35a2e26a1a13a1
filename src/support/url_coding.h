#pragma once
// Decoding of URL and form texts.
#include <string>
#include <string_view>

namespace ws {

// Every "%" followed by two hexadecimal digits becomes that byte; any other "%" stays; "+" stays.
std::string PercentDecode(std::string_view text);
// Form encoding: each "+" becomes a blank, then percent escapes are decoded, exactly once.
std::string FormDecode(std::string_view text);
// Escapes everything but letters, digits and "-_.~" as %XX.
std::string UrlEncode(std::string_view text);
// Escapes as %XX exactly the bytes for which escape answers true.
std::string PercentEncode(std::string_view text, bool (*escape)(unsigned char));

} // namespace ws
