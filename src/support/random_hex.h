#pragma once
// Random ids and tokens, all made one way: bytes from the system's cryptographic generator,
// written as hexadecimal digits.
#include <cstddef>
#include <string>

namespace ws {

// Upper-case hex of the bytes.
std::string HexText(const unsigned char* bytes, std::size_t size);
// Upper-case hex of that many random bytes; empty when none could be had.
std::string RandomHex(std::size_t bytes);

} // namespace ws
