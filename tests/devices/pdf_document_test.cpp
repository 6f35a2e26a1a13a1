/*
 * Tests the PDF writer and the QR code encoder. The PDF tests read the output back with the test
 * kit's PDF reader. The QR tests check symbol sizes and finder patterns, read small symbols back
 * with the test kit's reader, and compare the receipt printer's command bytes exactly.
 */
#include "devices/pdf_document.h"

#include "devices/qr_code.h"
#include "testkit/pdf_text.h"
#include "testkit/qr_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ws {
namespace {

using ::testing::HasSubstr;

TEST(PdfDocument, TextOfEveryPageReadsBackAndMarkupStaysText) {
    TPdfDocument document;
    // Non-ASCII letters, an ampersand and tag-like text must all come back as literal text.
    document.Text(40, 40, 500, "Certificate of Ünal & <b>Søn</b>", TPdfFont{24, true});
    document.Line(40, 80, 550, 80);
    document.NextPage();
    document.Text(40, 40, 500, "Second page", TPdfFont{});
    auto bytes = document.Finish();
    ASSERT_TRUE(bytes) << bytes.Message();
    EXPECT_EQ(bytes->rfind("%PDF-", 0), 0u);
    auto reading = testkit::ReadPdf(*bytes);
    ASSERT_TRUE(reading.Read);
    EXPECT_EQ(reading.Pages, 2);
    EXPECT_THAT(reading.Text, HasSubstr("Certificate of Ünal & <b>Søn</b>"));
    EXPECT_THAT(reading.Text, HasSubstr("Second page"));
}

TEST(PdfDocument, ALongTextWrapsWithinItsBoxAndTakesMoreHeight) {
    TPdfDocument document;
    TPdfFont font{12};
    // Both heights use the same 200-wide box and font, so the long word plus the extra words must
    // take at least three lines.
    double one = document.TextHeight(200, "Hooked", font);
    double many = document.TextHeight(200, std::string(40, 'w') + " Hooked Sinkers Reelers", font);
    EXPECT_GT(one, 0);
    EXPECT_GE(many, 3 * one);
    // Text returns the height it used, which must equal what TextHeight predicts.
    EXPECT_DOUBLE_EQ(document.Text(40, 40, 200, "Hooked", font), one);
}

// The finder patterns: a dark 7x7 ring around a dark 3x3 square in three corners.
bool FinderAt(const TQrMatrix& m, int left, int top) {
    // Checks every module of the 7x7 block from (left, top): the ring and the centre are dark, and
    // the band between them is light.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            bool ring = x == 0 || y == 0 || x == 6 || y == 6;
            bool centre = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            if (m.At(left + x, top + y) != (ring || centre)) return false;
        }
    return true;
}

TEST(QrCode, SymbolsHaveTheirVersionsSizeAndFinderPatterns) {
    struct Case {
        std::string text;
        int size;
        // Bytes a version holds at level M: 1: 14; 4: 62 (3: 42); 13: 307 (12: 271).
    } cases[] = {{"11", 21},
                 {"http://192.168.1.10:1080/teamprofile?teamid=12", 33},
                 {std::string(300, 'x'), 69}};
    // Symbol size is 17 + 4 × version. "11" fits version 1 (21), and the 46-byte link exceeds
    // version 3's 42 bytes, so it needs version 4 (33). The 300 bytes exceed version 12's 271, so
    // they need version 13 (69).
    for (const auto& c : cases) {
        auto matrix = EncodeQr(c.text);
        ASSERT_TRUE(matrix) << c.text;
        EXPECT_EQ(matrix->Size, c.size) << c.text;
        ASSERT_EQ(matrix->Dark.size(), static_cast<std::size_t>(c.size * c.size));
        // The finders sit at the top left, top right and bottom left, each flush with its corner.
        EXPECT_TRUE(FinderAt(*matrix, 0, 0)) << c.text;
        EXPECT_TRUE(FinderAt(*matrix, c.size - 7, 0)) << c.text;
        EXPECT_TRUE(FinderAt(*matrix, 0, c.size - 7)) << c.text;
    }
    // Different texts must give different modules, while empty text and 513 bytes are refused.
    EXPECT_NE(EncodeQr("11")->Dark, EncodeQr("22")->Dark);
    EXPECT_FALSE(EncodeQr(""));
    EXPECT_FALSE(EncodeQr(std::string(513, 'x')));
}

// The encoder's symbols read back (with the tests' reader of small symbols) as their text; a
// single wrong module in the data does not.
TEST(QrCode, SmallSymbolsReadBackAsTheirText) {
    // Turns the matrix into rows of modules indexed [y][x], the form the reader takes.
    auto grid = [](const TQrMatrix& m) {
        std::vector<std::vector<bool>> dark(static_cast<std::size_t>(m.Size));
        for (int y = 0; y < m.Size; ++y)
            for (int x = 0; x < m.Size; ++x)
                dark[static_cast<std::size_t>(y)].push_back(m.At(x, y));
        return dark;
    };
    for (const std::string text :
         {"7", "11", "T-22", "Hooked 42 <&>", "26 bytes fill version 2-M"}) {
        auto matrix = EncodeQr(text);
        ASSERT_TRUE(matrix) << text;
        auto dark = grid(*matrix);
        EXPECT_EQ(testkit::ReadQrSymbol(dark), text);
        // The bottom right module holds the first bit of the segment's mode.
        dark.back().back() = !dark.back().back();
        EXPECT_NE(testkit::ReadQrSymbol(dark), text) << text;
    }
}

TEST(QrCode, TheReceiptPrintersCommandsStoreAndPrintTheText) {
    // Five commands, each built with an explicit length because the bytes include zeros that would
    // otherwise end the literal.
    const std::string expected = std::string("\x1d(k\x04\x00"
                                             "1A2\x00",
                                             9) +
                                 std::string("\x1d(k\x03\x00"
                                             "1C\x06",
                                             8) +
                                 std::string("\x1d(k\x03\x00"
                                             "1E1",
                                             8) +
                                 std::string("\x1d(k\x05\x00"
                                             "1P0ab",
                                             10) +
                                 std::string("\x1d(k\x03\x00"
                                             "1Q0",
                                             8);
    EXPECT_EQ(EscPosQrCode("ab", 6), expected);
    // A 300-byte text exercises the two-byte length of the store command.
    std::string longer = EscPosQrCode(std::string(300, 'x'), 6);
    // The store command's length is two bytes, low first: 300 + 3 = 0x012f.
    EXPECT_THAT(longer, HasSubstr(std::string("\x1d(k\x2f\x01"
                                              "1P0xxx",
                                              10)));
    // Empty text and 513 bytes give no commands at all.
    EXPECT_EQ(EscPosQrCode("", 6), "");
    EXPECT_EQ(EscPosQrCode(std::string(513, 'x'), 6), "");
}

} // namespace
} // namespace ws
