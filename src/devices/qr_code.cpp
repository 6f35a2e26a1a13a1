#include "devices/qr_code.h"

#include "devices/limits.h"

#include <qrencode.h>

#include <memory>

namespace ws {

TValueOr<TQrMatrix> EncodeQr(std::string_view text) {
    if (text.empty() || text.size() > devices_limits::QrTextMaxBytes)
        return TResult::Failure(TErrorKind::QrCode, "The text of a QR code is empty or too long.");
    const std::string copy(text); // the encoder needs a terminated string
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(copy.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) return TResult::Failure(TErrorKind::QrCode, "The QR code could not be made.");
    TQrMatrix matrix;
    matrix.Size = code->width;
    const std::size_t count = static_cast<std::size_t>(code->width) * code->width;
    matrix.Dark.resize(count);
    // The encoder's lowest bit of each module byte is "dark".
    for (std::size_t i = 0; i < count; ++i)
        matrix.Dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

std::string EscPosQrCode(std::string_view text, int moduleDots) {
    if (text.empty() || text.size() > devices_limits::QrTextMaxBytes) return {};
    auto command = [](char function, std::string_view data) {
        // GS ( k pL pH cn=49 fn data: pL pH count cn, fn and the data.
        const std::size_t length = data.size() + 2;
        std::string bytes = {'\x1d',
                             '(',
                             'k',
                             static_cast<char>(length & 0xff),
                             static_cast<char>((length >> 8) & 0xff),
                             '1',
                             function};
        return bytes + std::string(data);
    };
    std::string bytes;
    bytes += command('A', std::string("\x32\x00", 2));                    // model 2
    bytes += command('C', std::string(1, static_cast<char>(moduleDots))); // module size
    bytes += command('E', std::string(1, '1'));                           // level M
    bytes += command('P', std::string("0") + std::string(text));          // store
    bytes += command('Q', std::string("0"));                              // print
    return bytes;
}

} // namespace ws
