/*
 * Constant byte sequences that RawJobBytes writes verbatim into a raw print job. Each is a
 * string_view, so embedded zero bytes count toward its length.
 */
#pragma once
// The ESC/POS control sequences a receipt uses.
#include <string_view>

namespace ws::escpos {

using namespace std::string_view_literals;

inline constexpr std::string_view Init = "\x1B\x40"sv;
inline constexpr std::string_view Centre = "\x1B\x61\x01"sv;
inline constexpr std::string_view Left = "\x1B\x61\x00"sv;
inline constexpr std::string_view Large = "\x1B\x21\x17"sv;
inline constexpr std::string_view Underline = "\x1B\x2D\x01"sv;
inline constexpr std::string_view Cut = "\x1D\x56\x42\x00"sv;
inline constexpr std::string_view LineEnd = "\r\n"sv;

} // namespace ws::escpos
