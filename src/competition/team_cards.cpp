/*
 * Lays out team cards on PDF pages in a fixed grid and reads the teams to print from a
 * competition's database. TeamCardsPdf walks the cards in order, starting a page every
 * TeamCardColumns x TeamCardRows cards, and Card draws each card in the box CardBox gives its
 * place. The QR code goes in the bottom-right square that TeamCardCodeSquare computes from
 * CodeBoxSide, and the text beside it is narrowed to keep that square clear.
 */
#include "competition/team_cards.h"

#include "competition/limits.h"
#include "db/fb_connection.h"
#include "devices/limits.h"
#include "devices/pdf_document.h"

#include <algorithm>

namespace ws {
namespace {

using namespace competition_limits;
using devices_limits::PdfMargin;
using devices_limits::PdfPageHeight;
using devices_limits::PdfPageWidth;

constexpr double Padding = 12;
constexpr double CompetitionLine = 16;
constexpr double LineGap = 6;

struct TCardBox {
    double X, Y, Width, Height;
};

// Splits the page inside the margins evenly: place % TeamCardColumns picks the column and place /
// TeamCardColumns the row, so places run left to right, then down.
TCardBox CardBox(int place) {
    const double width = (PdfPageWidth - 2 * PdfMargin) / TeamCardColumns;
    const double height = (PdfPageHeight - 2 * PdfMargin) / TeamCardRows;
    return {PdfMargin + (place % TeamCardColumns) * width,
            PdfMargin + (place / TeamCardColumns) * height, width, height};
}

// The code with its quiet zone: in the card's bottom right corner, below the team's name.
double CodeBoxSide(const TCardBox& card) {
    // No larger than TeamCardCodeSide, and never taller than the card height left after the top
    // and bottom padding and the competition line.
    return std::min(TeamCardCodeSide, card.Height - 2 * Padding - CompetitionLine);
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The name across the card above the code; one too long for that is cut to one line rather
// than run into the code. The height it took.
double NameLines(TPdfDocument& pdf, double x, double y, double width, double room,
                 const std::string& name) {
    const TPdfFont font{16, true};
    // Text returns the height it used; a name that would wrap past room is drawn by Cell on one
    // line instead, and that line's height is measured with a single "X".
    if (pdf.TextHeight(width, name, font) <= room) return pdf.Text(x, y, width, name, font);
    pdf.Cell(x, y, width, name, font);
    return pdf.TextHeight(width, "X", font);
}

void Card(TPdfDocument& pdf, int place, const std::string& competitionName, const TTeamCard& card) {
    const TCardBox box = CardBox(place);
    pdf.Frame(box.X, box.Y, box.Width, box.Height, 0.5);
    const double x = box.X + Padding;
    const double fullWidth = box.Width - 2 * Padding;
    // The code square's top edge; the name may use the space down to it, less one gap.
    const double codeTop = box.Y + box.Height - Padding - CodeBoxSide(box);
    pdf.Cell(x, box.Y + Padding, fullWidth, competitionName, {9});
    double top = box.Y + Padding + CompetitionLine;
    top += NameLines(pdf, x, top, fullWidth, codeTop - top - LineGap, card.Name) + LineGap;
    // Beside the code: the category, and the tag whole (wrapped, never cut).
    const double textWidth = fullWidth - (card.Tag.empty() ? 0 : CodeBoxSide(box) + Padding);
    if (!card.Category.empty()) {
        pdf.Cell(x, top, textWidth, card.Category, {11});
        top += pdf.TextHeight(textWidth, "X", {11}) + LineGap;
    }
    pdf.Text(x, top, textWidth, card.Tag.empty() ? "No tag" : "Tag " + card.Tag, {14, true});
    // Without a tag the card ends at "No tag"; when EncodeQr gives nothing, the tag text stays and
    // no code is drawn.
    if (card.Tag.empty()) return;
    if (auto symbol = EncodeQr(card.Tag)) {
        TCardSquare square = TeamCardCodeSquare(place, symbol->Size);
        pdf.Qr(square.X, square.Y, square.Side, *symbol);
    }
}

} // namespace

TCardSquare TeamCardCodeSquare(int place, int modules) {
    const TCardBox card = CardBox(place);
    const double side = CodeBoxSide(card);
    // The side holds the symbol plus a quiet zone on each side; for example, a 21-module symbol
    // with a 4-module quiet zone splits the side into 29 modules.
    const double module = side / (modules + 2 * TeamCardQuietModules);
    const double left = card.X + card.Width - Padding - side;
    const double top = card.Y + card.Height - Padding - side;
    return {left + TeamCardQuietModules * module, top + TeamCardQuietModules * module,
            modules * module};
}

std::vector<TTeamCard> ReadTeamCards(const std::string& file) {
    std::vector<TTeamCard> cards;
    TfbConnection connection(DatabaseInfoFor(file));
    if (!connection.OpenQuery("SELECT T_NAME, T_CATEGORY, T_TAG FROM TEAM ORDER BY T_NAME")) {
        connection.CloseQuery();
        return cards;
    }
    // Trailing spaces are cut from every field, so padded column values print without them.
    for (; !connection.Eof(); connection.Next())
        cards.push_back({Trimmed(connection.AsString(0)), Trimmed(connection.AsString(1)),
                         Trimmed(connection.AsString(2))});
    connection.CloseQuery();
    return cards;
}

TValueOr<std::string> TeamCardsPdf(const std::string& competitionName,
                                   const std::vector<TTeamCard>& cards) {
    TPdfDocument pdf;
    const std::size_t perPage = static_cast<std::size_t>(TeamCardColumns * TeamCardRows);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // A new page starts before each card whose index is a multiple of perPage, except the
        // first.
        if (i > 0 && i % perPage == 0) pdf.NextPage();
        Card(pdf, static_cast<int>(i % perPage), competitionName, cards[i]);
    }
    // An empty list still yields a PDF, holding only this line.
    if (cards.empty())
        pdf.Text(PdfMargin, PdfMargin, pdf.Width() - 2 * PdfMargin, "No teams.", {14});
    return pdf.Finish();
}

} // namespace ws
