/*
 * Writes a double in the shortest form std::to_chars gives, or "0" if that fails.
 */
#include "weighin/number_text.h"

#include <charconv>

namespace ws {

std::string ShortestNumber(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

} // namespace ws
