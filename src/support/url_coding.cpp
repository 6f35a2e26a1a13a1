/*
 * Converts between raw text and percent-escaped URL or form text. The two decoders share one loop
 * that differs only in whether a raw '+' becomes a blank, and the two encoders share one loop that
 * asks a per-byte predicate which bytes to escape.
 */
#include "support/url_coding.h"

#include <cctype>

namespace ws {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An escape needs two hex digits after the '%'. The bounds test comes first, so neither
        // digit is read past the view; "%4a" gives 4*16+10 = 74, the byte 'J'.
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            // Only a '+' in the input turns blank, so form text "%2B" still yields '+'.
            out += plusIsBlank && c == '+' ? ' ' : c;
        }
    }
    return out;
}

} // namespace

std::string PercentDecode(std::string_view text) {
    return Decode(text, false);
}
std::string FormDecode(std::string_view text) {
    return Decode(text, true);
}

std::string PercentEncode(std::string_view text, bool (*escape)(unsigned char)) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (escape(c)) {
            out += '%';
            // High nibble, then low nibble: byte 0xE9 gives "%E9" and a blank gives "%20".
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UrlEncode(std::string_view text) {
    return PercentEncode(text, [](unsigned char c) {
        return !(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~');
    });
}

} // namespace ws
