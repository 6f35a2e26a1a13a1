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
// A reading counts as stable after this many readings in a row, all within the tolerance (kg) of
// each other, spread over at least this time; a scale that says so in its lines is believed.
inline constexpr std::size_t ScaleStableReadings = 5;
inline constexpr double ScaleStableToleranceKg = 0.005;
inline constexpr std::chrono::milliseconds ScaleStableSpan{1000};
// The readings kept for the check: a fast scale sends far fewer than this within the span.
inline constexpr std::size_t ScaleStableWindowMax = 256;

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
