/*
 * Decodes a version 1 or 2 QR symbol from a grid of dark modules into text. ReadQrSymbol checks
 * that the grid is a square of side 21 or 25 and reads the level and mask from the format bits. It
 * then gathers the data modules in zigzag order with the mask removed, and cuts them to the data
 * codewords of that version and level. A TBitReader hands those bits out most significant first,
 * while segments are read by their 4-bit mode and each segment reader appends to one shared text.
 */
#include "testkit/qr_reader.h"

#include <cstdlib>

namespace ws::testkit {
namespace {

using TGrid = std::vector<std::vector<bool>>;

// Finder patterns with their separators and format areas, timing lines, the alignment pattern
// of version 2 and the dark module: everything that is not data.
bool IsFunction(int x, int y, int size) {
    // The three 9 by 9 corner squares cover each finder with its separator and format bits; the
    // far ones start at size - 8, so for size 21 at column or row 13. The dark module at (8, size
    // - 8) falls inside the bottom left square.
    if ((x < 9 && y < 9) || (x >= size - 8 && y < 9) || (x < 9 && y >= size - 8)) return true;
    // Row and column 6 hold the timing lines.
    if (x == 6 || y == 6) return true;
    // Only size 25 has the alignment pattern: a 5 by 5 square centred at (18, 18).
    const int centre = size - 7;
    return size == 25 && std::abs(x - centre) <= 2 && std::abs(y - centre) <= 2;
}

// True where the mask flips a module; x is the column and y the row. Any mask outside 0 to 6 acts
// as 7, but FormatOf only yields 0 to 7.
bool MaskBit(int mask, int x, int y) {
    switch (mask) {
    case 0:
        return (x + y) % 2 == 0;
    case 1:
        return y % 2 == 0;
    case 2:
        return x % 3 == 0;
    case 3:
        return (x + y) % 3 == 0;
    case 4:
        return (x / 3 + y / 2) % 2 == 0;
    case 5:
        return x * y % 2 + x * y % 3 == 0;
    case 6:
        return (x * y % 2 + x * y % 3) % 2 == 0;
    default:
        return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

// The first copy of the format bits beside the top left finder: level and mask, when the 15
// bits pass their BCH check.
std::optional<std::pair<int, int>> FormatOf(const TGrid& dark) {
    // Bits are gathered least significant first: column 8 downward from row 0, skipping the timing
    // row 6, then row 8 leftward from column 7, skipping column 6.
    auto at = [&dark](int x, int y) { return dark[y][x] ? 1 : 0; };
    int bits = 0;
    for (int i = 0; i <= 5; ++i)
        bits |= at(8, i) << i;
    bits |= at(8, 7) << 6;
    bits |= at(8, 8) << 7;
    bits |= at(7, 8) << 8;
    for (int i = 9; i < 15; ++i)
        bits |= at(14 - i, 8) << i;
    // After the fixed XOR, the top five bits are the data. The loop takes the remainder of data
    // shifted ten places by 0x537, and the word passes only if its low ten bits equal that
    // remainder; one wrong module fails the read rather than being corrected.
    bits ^= 0x5412;
    const int data = bits >> 10;
    int remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    if (((data << 10) | remainder) != bits) return std::nullopt;
    // Top two data bits are the level, low three the mask: data 0b01101 gives level 1 and mask 5.
    return std::make_pair(data >> 3, data & 7);
}

// Data codewords of one block: by version (1, 2) and the level's format bits (L 1, M 0, Q 3, H 2).
int DataCodewords(int version, int level) {
    // FormatOf's two level bits (0 to 3) and ReadQrSymbol's version (1 or 2) keep both indexes
    // inside the table.
    static const int table[2][4] = {{16, 19, 9, 13}, {28, 34, 16, 22}};
    return table[version - 1][level];
}

// The modules' bits in the standard's zigzag order, unmasked.
std::vector<bool> DataBits(const TGrid& dark, int mask) {
    const int size = static_cast<int>(dark.size());
    std::vector<bool> bits;
    // Columns are taken in pairs from the right edge, the right column of each pair before the
    // left in every row.
    for (int right = size - 1; right >= 1; right -= 2) {
        // Column 6 is the vertical timing line, so from there every pair moves one left and the
        // last pair is columns 1 and 0.
        if (right == 6) right = 5;
        // Direction alternates by pair: for size 21, right 20 runs upward, 18 downward, and so on
        // to 8 upward; after the shift, 5 runs downward, 3 upward and 1 downward.
        const bool upward = ((right + 1) & 2) == 0;
        for (int vertical = 0; vertical < size; ++vertical)
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                const int y = upward ? size - 1 - vertical : vertical;
                // Comparing with the mask bit undoes the mask; function modules are skipped, so
                // only codeword bits are collected.
                if (!IsFunction(x, y, size)) bits.push_back(dark[y][x] != MaskBit(mask, x, y));
            }
    }
    return bits;
}

// Reads big-endian groups of bits from the front. A Take that would run past the end returns none
// and consumes nothing.
class TBitReader {
  public:
    explicit TBitReader(std::vector<bool> bits) : bits_(std::move(bits)) {}
    std::optional<int> Take(int count) {
        if (position_ + static_cast<std::size_t>(count) > bits_.size()) return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | (bits_[position_++] ? 1 : 0);
        return value;
    }
    std::size_t Left() const { return bits_.size() - position_; }

  private:
    std::vector<bool> bits_;
    std::size_t position_ = 0;
};

// Three digits come in 10 bits, a final pair in 7 and a final single in 4. Each group is
// zero-padded to its digit count, so the value 7 in a three-digit group becomes "007".
bool ReadNumeric(TBitReader& in, int count, std::string& text) {
    for (; count > 0; count -= 3) {
        const int digits = count >= 3 ? 3 : count;
        auto value = in.Take(digits == 3 ? 10 : digits == 2 ? 7 : 4);
        if (!value) return false;
        std::string group = std::to_string(*value);
        text += std::string(static_cast<std::size_t>(digits) - group.size(), '0') + group;
    }
    return true;
}

bool ReadAlphanumeric(TBitReader& in, int count, std::string& text) {
    // A pair is 45 * first + second in 11 bits (for example "AB" is 10 * 45 + 11 = 461), and an
    // odd last character takes 6 bits. Values that would index past the table fail the read.
    static const char* const letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (; count >= 2; count -= 2) {
        auto pair = in.Take(11);
        if (!pair || *pair >= 45 * 45) return false;
        text += letters[*pair / 45];
        text += letters[*pair % 45];
    }
    if (count == 1) {
        auto one = in.Take(6);
        if (!one || *one >= 45) return false;
        text += letters[*one];
    }
    return true;
}

// Each 8-bit value becomes one char as it is, with no character set conversion.
bool ReadBytes(TBitReader& in, int count, std::string& text) {
    for (; count > 0; --count) {
        auto byte = in.Take(8);
        if (!byte) return false;
        text += static_cast<char>(*byte);
    }
    return true;
}

} // namespace

std::optional<std::string> ReadQrSymbol(const TGrid& dark) {
    const int size = static_cast<int>(dark.size());
    if (size != 21 && size != 25) return std::nullopt;
    for (const auto& row : dark)
        if (static_cast<int>(row.size()) != size) return std::nullopt;
    auto format = FormatOf(dark);
    if (!format) return std::nullopt;
    std::vector<bool> bits = DataBits(dark, format->second);
    // Keeping only the data codewords drops the error correction codewords that follow them in a
    // one-block symbol; version 1 at level M (0) keeps 16 * 8 = 128 bits.
    bits.resize(static_cast<std::size_t>(DataCodewords(size == 21 ? 1 : 2, format->first)) * 8);
    TBitReader in(std::move(bits));
    std::string text;
    // Reading stops at a zero mode or when fewer than four bits remain.
    while (in.Left() >= 4) {
        auto mode = in.Take(4);
        if (*mode == 0) break; // terminator
        bool read = false;
        if (*mode == 1) {
            // Count fields have the widths for small versions: 10 bits for numeric, 9 for
            // alphanumeric and 8 for bytes.
            auto count = in.Take(10);
            read = count && ReadNumeric(in, *count, text);
        } else if (*mode == 2) {
            auto count = in.Take(9);
            read = count && ReadAlphanumeric(in, *count, text);
        } else if (*mode == 4) {
            auto count = in.Take(8);
            read = count && ReadBytes(in, *count, text);
        }
        // Any other mode leaves read false, as does a count or segment cut short by the end of the
        // bits.
        if (!read) return std::nullopt;
    }
    return text;
}

} // namespace ws::testkit
