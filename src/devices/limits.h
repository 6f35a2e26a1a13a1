#pragma once
// Limits, time-outs and fixed texts of the devices layer, in one place.
#include <chrono>
#include <cstddef>

namespace ws::devices_limits {

// Scale reader: one read waits at most this long, which bounds how long a stop request waits.
inline constexpr std::chrono::milliseconds ScaleReadTimeout{1000};
// A port that cannot be opened, or that went away, is tried again after this pause.
inline constexpr std::chrono::milliseconds ScaleReopenPause{2000};
// Bytes taken from the port per read.
inline constexpr std::size_t ScaleReadChunk = 256;
// A scale line is a few dozen characters; longer runs without a line feed are noise (wrong
// baud rate, binary protocol) and are dropped instead of growing without bound.
inline constexpr std::size_t ScaleLineMaxBytes = 1024;

// Receipts.
inline constexpr int ReceiptSignatureBlankLines = 3;
inline constexpr int TestReceiptBodyLines = 10;
// How often a shutdown waiting for receipt threads looks again.
inline constexpr std::chrono::milliseconds ReceiptIdlePoll{10};

// QR codes: the longest text one carries (a page address or a tag), and the receipt printer's
// module size in dots.
inline constexpr std::size_t QrTextMaxBytes = 512;
inline constexpr int ReceiptQrModuleDots = 6;

// PDF documents: A4 in points, and the margin around every page's content.
inline constexpr double PdfPageWidth = 595.28;
inline constexpr double PdfPageHeight = 841.89;
inline constexpr double PdfMargin = 42;

} // namespace ws::devices_limits

namespace ws {

// The title of every print job, the online service's address and the vendor's footer line.
inline constexpr const char* PrintJobTitle = "Tallyfin Net";
inline constexpr const char* ReceiptServiceAddress = "www.tallyfin.net";
inline constexpr const char* ReceiptVendorFooter = "Tallyfin - Weigh Station Software";

} // namespace ws
