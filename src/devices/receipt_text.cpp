/*
 * Builds the printable text of a receipt as a list of lines that JoinReceiptLines joins with
 * escpos::LineEnd. ReceiptText lays out a centred, large, underlined header, the printed-at line,
 * the trimmed body, an optional QR code, a fixed footer and an optional signature block. Fixed
 * phrases pass through the layout's Translate function. ReceiptLine and ReceiptDivider size their
 * output to the layout's width, and TotalsLines and TestReceiptBody give callers body text.
 */
#include "devices/receipt_text.h"

#include "support/program_state.h"

#include "devices/esc_pos.h"
#include "devices/limits.h"
#include "devices/qr_code.h"
#include "support/text_utils.h"
#include "support/translate.h"

#include <ctime>

namespace ws {

std::string UntranslatedPhrase(const std::string& phrase, const std::string&) {
    return phrase;
}

TTranslateFn ReaderLanguageTranslation() {
    return [](const std::string& phrase, const std::string& language) {
        auto translator = LanguageTranslator();
        // The translator is looked up on every call, so one that appears later is used from then
        // on; while there is none, the phrase comes back unchanged.
        return translator ? translator->Translate(phrase, language) : phrase;
    };
}

std::string ReceiptLine(const std::string& label, const std::string& value, int width) {
    // The label gets whatever width the value leaves: label "Fish", value "12" and width 40 pad
    // the label to 38, so the value ends at column 40. When the value fills the width, labelWidth
    // is 0 or less and the label is kept whole, so the line runs past the width.
    int labelWidth = width - static_cast<int>(value.size());
    return (labelWidth > 0 ? Pad(label, labelWidth, ' ') : label) + value;
}

std::string ReceiptDivider(int width) {
    // A negative width gives an empty divider instead of a huge length.
    return std::string(static_cast<std::size_t>(std::max(width, 0)), '-');
}

std::vector<std::string> TotalsLines(const std::vector<std::string>& values) {
    // Each width is a heading word with the space before it: "Fish" 4, " Dead" 5, " Short" 6, "
    // Late" 5, " Other" 6, " Weight" 7, " Points" 7.
    static const int columnWidths[] = {4, 5, 6, 5, 6, 7, 7};
    std::string row;
    // Values past the seventh are ignored, and fewer values leave the row short.
    for (std::size_t i = 0; i < std::size(columnWidths) && i < values.size(); ++i)
        row += PadLeft(values[i], columnWidths[i], ' ');
    return {std::string(escpos::Centre) + "****** Totals ******",
            "Fish Dead Short Late Other Weight Points", row};
}

std::string JoinReceiptLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The separator goes only between lines, so there is no trailing line end and an empty
        // list gives an empty string.
        if (i > 0) text += escpos::LineEnd;
        text += lines[i];
    }
    return text;
}

std::string ReceiptText(const std::string& competitionName, const std::string& body,
                        const std::string& printedAt, const TReceiptLayout& layout) {
    auto translate = [&](const std::string& phrase) {
        // A layout with an empty Translate keeps phrases as they are.
        return layout.Translate ? layout.Translate(phrase, layout.Language) : phrase;
    };
    std::string header = std::string(escpos::Init) + std::string(escpos::Centre) +
                         std::string(escpos::Large) + std::string(escpos::Underline);
    // The second line is Init again, which ends the header's centred, large, underlined style
    // before the rest is printed.
    std::vector<std::string> lines = {
        header + competitionName,
        std::string(escpos::Init),
        std::string(escpos::Left) +
            ReceiptLine(translate("Printed") + ":", printedAt, layout.Width),
        ReceiptDivider(layout.Width),
        Trim(body),
    };
    // A line is added only for a non-empty QR command; Left after it puts the footer's divider
    // back on the left.
    if (std::string qr = EscPosQrCode(layout.QrText, devices_limits::ReceiptQrModuleDots);
        !qr.empty())
        lines.push_back(std::string(escpos::Centre) + qr + std::string(escpos::Left));
    lines.insert(lines.end(),
                 {
                     ReceiptDivider(layout.Width),
                     std::string(escpos::Centre) + "=== " + ReceiptServiceAddress + " ===",
                     std::string(escpos::Centre) + ReceiptVendorFooter,
                     translate("Check Receipt before leaving"),
                 });
    if (layout.Signature) {
        // The blank lines leave room to sign above the divider that follows.
        lines.insert(lines.end(), devices_limits::ReceiptSignatureBlankLines, std::string());
        lines.push_back(ReceiptDivider(layout.Width));
        lines.push_back(translate("Please sign above the line"));
    }
    return JoinReceiptLines(lines);
}

std::string TestReceiptBody(const TReceiptLayout& layout) {
    std::string label = layout.Translate ? layout.Translate("Name", layout.Language) : "Name";
    // Every sample line is the same translated "Name" label with "Value" at the right margin.
    std::vector<std::string> lines(devices_limits::TestReceiptBodyLines,
                                   ReceiptLine(label, "Value", layout.Width));
    return JoinReceiptLines(lines);
}

std::string ReceiptTimeNow() {
    return FormatLocalTime("%Y-%m-%d %H:%M:%S");
}

} // namespace ws
