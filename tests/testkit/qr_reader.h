#pragma once
// A reader of small QR symbols for the tests, written from the code's standard: versions 1 and 2
// (every error correction level; one block each, so the data codewords come first), numeric,
// alphanumeric and byte segments. It reads modules as they are (no error correction): a symbol
// that reads is one whose every data module is right.
#include <optional>
#include <string>
#include <vector>

namespace ws::testkit {

// dark[row][column], without the quiet zone. The text, or none when the modules are no symbol
// this reader knows (wrong size, format bits that fail their check, unknown segments).
std::optional<std::string> ReadQrSymbol(const std::vector<std::vector<bool>>& dark);

} // namespace ws::testkit
