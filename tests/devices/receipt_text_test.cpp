/*
 * Tests, without any printer, the pieces that assemble receipt text and raw job bytes. These are
 * ReceiptLine padding, the totals block, the whole ReceiptText, the test receipt body, translation
 * through the shared translators, and RawJobBytes. The layouts here translate with MarkLanguage,
 * so each translated phrase appears prefixed with its language and untranslated text stands out.
 * SplitCrLf breaks output into lines so that a failure shows which line differs.
 */
#include "devices/esc_pos.h"
#include "devices/raw_printer.h"
#include "devices/receipt_text.h"
#include "support/translate.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ws {
namespace {

const std::string Init = "\x1B\x40";
const std::string Centre = std::string("\x1B\x61\x01", 3);
const std::string Left = std::string("\x1B\x61\x00", 3);
const std::string Large = "\x1B\x21\x17";
const std::string Underline = "\x1B\x2D\x01";
const std::string Cut = std::string("\x1D\x56\x42\x00", 4);

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        // Text after the last CR LF becomes a final element even when it is empty, so "a\r\n"
        // splits into "a" and "".
        auto end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

// Marks each phrase with the language it was translated into.
std::string MarkLanguage(const std::string& phrase, const std::string& language) {
    return language + ":" + phrase;
}

struct TReceiptLineCase {
    const char* name;
    std::string label;
    std::string value;
    int width;
    std::string line;
};

TEST(ReceiptLine, ValueEndsAtTheRightMargin) {
    const std::string label38(38, 'L');
    const std::string label45(45, 'L');
    const std::string value41(41, 'V');
    // The blank count is width minus label minus value, for example 40 - 4 - 12 = 24. When that is
    // negative, no blanks are added and nothing is cut, so the line simply runs past the width.
    const TReceiptLineCase cases[] = {
        {"4 + 24 blanks + 12", "Team", "ABCDEFGHIJKL", 40,
         "Team" + std::string(24, ' ') + "ABCDEFGHIJKL"},
        {"label filling the room exactly", label38, "12", 40, label38 + "12"},
        {"label longer than the room is not cut", label45, "x", 40, label45 + "x"},
        {"value wider than the line", "Team", value41, 40, "Team" + value41},
        {"empty value", "Name", "", 10, "Name      "},
        {"narrow printer", "Fish", "3", 32, "Fish" + std::string(27, ' ') + "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReceiptLine(c.label, c.value, c.width), c.line) << c.name;
}

TEST(ReceiptTotals, ValuesLineUpUnderTheirHeads) {
    auto lines = TotalsLines({"5", "1", "0", "0", "-1.5", "13.845", "28.5"});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Centre + "****** Totals ******");
    EXPECT_EQ(lines[1], "Fish Dead Short Late Other Weight Points");
    EXPECT_EQ(lines[2], "   5"
                        "    1"
                        "     0"
                        "    0"
                        "  -1.5"
                        " 13.845"
                        "   28.5");
    // Each heading and each value in the totals row is right-aligned to the same column width, so
    // both lines are the same length. For example, "Weight" and "13.845" end at the same column.
    EXPECT_EQ(lines[2].size(), lines[1].size());
    // Each value ends where its head ends.
    EXPECT_EQ(lines[1].find("Weight") + 6, lines[2].find("13.845") + 6);
}

class ReceiptTextTest : public ::testing::Test {
  protected:
    TReceiptLayout Layout() const {
        TReceiptLayout layout;
        layout.Width = 40;
        layout.Language = "AFRIKAANS";
        layout.Translate = MarkLanguage;
        return layout;
    }
    std::vector<std::string> Head(const std::vector<std::string>& lines, std::size_t count) {
        return {lines.begin(), lines.begin() + std::min(count, lines.size())};
    }
    const std::string Divider = std::string(40, '-');
};

TEST_F(ReceiptTextTest, HeaderBodyAndFooterInOrder) {
    // The body's leading CR LF and the blanks at both ends of each line are dropped. "  Team
    // Sharks" keeps its inner blanks, and "Fish  3  " loses its trailing ones.
    std::string text = ReceiptText("Bass Classic", "\r\n  Team  Sharks\r\nFish  3  \r\n",
                                   "2026-12-13 10:15:00", Layout());
    // Only the Printed label and the check line go through the translator. The title, the site
    // lines and the body rows pass through unchanged.
    std::vector<std::string> expected = {
        Init + Centre + Large + Underline + "Bass Classic",
        Init,
        Left + ReceiptLine("AFRIKAANS:Printed:", "2026-12-13 10:15:00", 40),
        Divider,
        "Team  Sharks",
        "Fish  3",
        Divider,
        Centre + "=== www.tallyfin.net ===",
        Centre + "Tallyfin - Weigh Station Software",
        "AFRIKAANS:Check Receipt before leaving",
    };
    EXPECT_EQ(SplitCrLf(text), expected) << "without signature the text ends with the check line";
}

TEST_F(ReceiptTextTest, SignatureAddsSpaceALineAndTheRequest) {
    TReceiptLayout layout = Layout();
    layout.Signature = true;
    auto lines = SplitCrLf(ReceiptText("Cup", "body", "2026-12-13 10:15:00", layout));
    // With a signature, the last six lines are the check line, three empty lines, a divider and
    // the translated request.
    std::vector<std::string> tail(lines.end() - 6, lines.end());
    std::vector<std::string> expected = {
        "AFRIKAANS:Check Receipt before leaving", "", "", "", Divider,
        "AFRIKAANS:Please sign above the line"};
    EXPECT_EQ(tail, expected);
}

TEST_F(ReceiptTextTest, EmptyBodyStillPrintsHeaderAndFooter) {
    auto lines = SplitCrLf(ReceiptText("Cup", "", "2026-12-13 10:15:00", Layout()));
    // Nine lines: the three header lines, a divider, one empty body line, a divider and the three
    // footer lines.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[3], Divider);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], Divider);
}

TEST_F(ReceiptTextTest, TestBodyIsTenSampleLines) {
    auto lines = SplitCrLf(TestReceiptBody(Layout()));
    EXPECT_EQ(lines, std::vector<std::string>(10, ReceiptLine("AFRIKAANS:Name", "Value", 40)));
}

TEST(ReceiptTranslation, UsesTheSharedLanguageTranslatorWhileItExists) {
    testkit::TempDir base;
    base.Write("lang/AFRIKAANS.lang", "Printed=Gedruk\n");
    base.Write("lingo/AFRIKAANS.lang", "Printed=Wrong translator\n");
    // The translator is obtained before the shared translators exist and consults them only when
    // called. It reads the lang directory while they exist and returns the phrase unchanged once
    // they are freed. The lingo file must never be the source.
    TTranslateFn translate = ReaderLanguageTranslation();
    CreateSharedTranslators(base.Path().string());
    EXPECT_EQ(translate("Printed", "AFRIKAANS"), "Gedruk");
    FreeSharedTranslators();
    EXPECT_EQ(translate("Printed", "AFRIKAANS"), "Printed");
}

TEST(RawJob, InitLinesWithCrLfMessageOfTheDayAndCut) {
    testkit::TempDir defaults;
    struct TCase {
        const char* name;
        const char* motd; // nullptr: no file
        std::string text;
        std::string bytes;
    } cases[] = {
        {"no motd file", nullptr, "a\r\nb", Init + "a\r\nb\r\n" + Cut},
        {"final line end adds no line", nullptr, "a\r\nb\r\n", Init + "a\r\nb\r\n" + Cut},
        {"empty lines kept", nullptr, "a\r\n\r\nb", Init + "a\r\n\r\nb\r\n" + Cut},
        {"bare line feeds become CR LF", nullptr, "a\nb", Init + "a\r\nb\r\n" + Cut},
        {"motd printed whole and centred", "  Tight lines!\n", "a",
         Init + "a\r\n" + Centre + "  Tight lines!\n\r\n" + Cut},
        {"blank motd is left out", " \r\n\t", "a", Init + "a\r\n" + Cut},
        {"empty text", nullptr, "", Init + Cut},
    };
    for (const auto& c : cases) {
        // All cases share one directory, so a file written by an earlier case has to be removed
        // first.
        std::filesystem::remove(defaults.Path() / "motd.txt");
        if (c.motd) defaults.Write("motd.txt", c.motd);
        EXPECT_EQ(RawJobBytes(c.text, defaults.Path().string()), c.bytes) << c.name;
    }
}

TEST(RawJob, NoPrinterPrintsNothingAndSucceeds) {
    // Both "DO NOT PRINT" and an empty name mean no printer: nothing is sent and the result is
    // still Ok.
    EXPECT_TRUE(PrintRaw("DO NOT PRINT", "text").Ok);
    EXPECT_TRUE(PrintRaw("", "text").Ok);
}

} // namespace
} // namespace ws
