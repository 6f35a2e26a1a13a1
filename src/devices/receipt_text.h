#pragma once
// Composition of a receipt's text: aligned label/value lines, the header, the footer and the
// optional signature block. The text is lines joined with CR LF, with ESC/POS sequences in it.
#include <functional>
#include <string>
#include <vector>

namespace ws {

// Translates a phrase into a reader's language.
using TTranslateFn =
    std::function<std::string(const std::string& phrase, const std::string& language)>;
// Returns the phrase as it is; for callers without a translator.
std::string UntranslatedPhrase(const std::string& phrase, const std::string& language);
// The station's shared language translator ("lang"); phrases stay as they are while it does
// not exist.
TTranslateFn ReaderLanguageTranslation();

// The label padded on the right so that the value ends at the right margin. A label that is
// already that long is kept whole.
std::string ReceiptLine(const std::string& label, const std::string& value, int width);
// "-" across the whole width.
std::string ReceiptDivider(int width);

// The three totals lines: centred title, column heads and the values right-aligned under them.
// values: fish, dead, short, late, other, weight, points.
std::vector<std::string> TotalsLines(const std::vector<std::string>& values);

struct TReceiptLayout {
    int Width = 40;
    bool Signature = false;
    // Printed as a QR code under the body (the printer's own command); none when empty.
    std::string QrText;
    std::string Language;
    TTranslateFn Translate = UntranslatedPhrase;
};

// The whole receipt around a body (the body is trimmed); printedAt as "YYYY-MM-DD HH:NN:SS".
std::string ReceiptText(const std::string& competitionName, const std::string& body,
                        const std::string& printedAt, const TReceiptLayout& layout);

// The ten sample lines of a test receipt.
std::string TestReceiptBody(const TReceiptLayout& layout);

// Local time now as "YYYY-MM-DD HH:NN:SS".
std::string ReceiptTimeNow();

std::string JoinReceiptLines(const std::vector<std::string>& lines);

} // namespace ws
