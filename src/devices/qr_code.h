#pragma once
// QR codes: the modules of a symbol for the team cards, and the printer's own command that
// prints one on a receipt.
#include "support/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace ws {

// The modules of a symbol, row by row, without the quiet zone.
struct TQrMatrix {
    int Size = 0;
    std::vector<bool> Dark; // Size * Size
    bool At(int x, int y) const { return Dark[static_cast<std::size_t>(y * Size + x)]; }
};

// The symbol of text (bytes, error correction level M); a failure when the text is empty or
// longer than devices_limits::QrTextMaxBytes.
TValueOr<TQrMatrix> EncodeQr(std::string_view text);

// The receipt printer's commands (GS ( k) that store text in its symbol memory and print it as
// a QR code of the given module size in dots; empty when text is empty or too long.
std::string EscPosQrCode(std::string_view text, int moduleDots);

} // namespace ws
