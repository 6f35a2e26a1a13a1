/*
 * Renders the prize-giving papers with TPdfDocument: one framed certificate page per place, and
 * result sheets as tables spread over pages of fixed line height. The sheets take two passes.
 * SheetLines flattens the standings into headings, column-title lines and rows, and the page
 * breaks are found by counting lines. Only then is each page drawn, because every header shows the
 * total page count. Rows point into standings, which must outlive the lines. Both documents print
 * a single message instead when no team has scored.
 */
#include "results/prize_documents.h"

#include "devices/limits.h"
#include "devices/pdf_document.h"
#include "results/limits.h"

#include <iterator>

namespace ws {
namespace {

using devices_limits::PdfMargin;

// A separator goes in only when both parts exist: with no date the line is just the venue, not "
// ·  Lakeside".
std::string DateLine(const TCompRec& record) {
    std::string line = record.CompDate;
    if (!record.Venue.empty()) line += (line.empty() ? "" : "  ·  ") + record.Venue;
    return line;
}

// E.g. "12.5 points  ·  4 fish  ·  9.8 weight", with "  ·  result 3" appended only when the rules
// rank by a tour result.
std::string FigureLine(const TPrizePlace& place) {
    std::string line = place.Points + " points  ·  " + std::to_string(place.Fish) + " fish  ·  " +
                       place.Weight + " weight";
    return place.Result.empty() ? line : line + "  ·  result " + place.Result;
}

// Lines stack downward from one and a half margins, each advanced by the height pdf.Text reports
// plus a gap, so a team name that wraps pushes everything below it down. The date line instead is
// pinned two margins above the bottom edge, inside the frame drawn half a margin in.
void Certificate(TPdfDocument& pdf, const TCompRec& record, const std::string& category,
                 const TPrizePlace& place) {
    const double width = pdf.Width() - 2 * PdfMargin;
    pdf.Frame(PdfMargin / 2, PdfMargin / 2, pdf.Width() - PdfMargin, pdf.Height() - PdfMargin, 3);
    double y = PdfMargin * 1.5;
    y += pdf.Text(PdfMargin, y, width, record.CompName, {30, true}, TPdfAlign::Center) + 12;
    y += pdf.Text(PdfMargin, y, width, "Certificate", {22, false, true}, TPdfAlign::Center) + 30;
    y += pdf.Text(PdfMargin, y, width, OrdinalPlace(place.Place) + " place  ·  " + category,
                  {26, true}, TPdfAlign::Center) +
         24;
    y += pdf.Text(PdfMargin, y, width, place.Team, {36, true}, TPdfAlign::Center) + 10;
    // The anglers' line is drawn only when there are anglers, so the figure moves up instead of
    // leaving a gap.
    if (!place.Anglers.empty())
        y += pdf.Text(PdfMargin, y, width, AnglerNames(place), {18}, TPdfAlign::Center) + 10;
    y += pdf.Text(PdfMargin, y, width, FigureLine(place), {16}, TPdfAlign::Center);
    pdf.Text(PdfMargin, pdf.Height() - PdfMargin * 2, width, DateLine(record), {14},
             TPdfAlign::Center);
}

// The columns of a result sheet: title, share of the width, alignment.
struct TColumn {
    const char* Title;
    double Share;
    TPdfAlign Align;
};
// The shares sum to 1.00, so the seven columns fill the width between the margins exactly.
const TColumn SheetColumns[] = {
    {"Place", 0.08, TPdfAlign::Left},   {"Team", 0.34, TPdfAlign::Left},
    {"Tag", 0.1, TPdfAlign::Left},      {"Fish", 0.09, TPdfAlign::Right},
    {"Weight", 0.13, TPdfAlign::Right}, {"Points", 0.13, TPdfAlign::Right},
    {"Result", 0.13, TPdfAlign::Right}};

// One line of a sheet: a category's heading, the column titles, or a team's row.
struct TSheetLine {
    enum class TKind { Heading, Titles, Row } Kind;
    std::string Category;
    // Set only for Row lines; headings and titles leave it null.
    const TPrizePlace* Place = nullptr;
};

// A category with n places gives n + 2 lines. Empty categories give none, so no heading or titles
// are printed without a row.
std::vector<TSheetLine> SheetLines(const std::vector<TPrizeCategory>& standings) {
    std::vector<TSheetLine> lines;
    for (const auto& category : standings) {
        if (category.Places.empty()) continue;
        lines.push_back({TSheetLine::TKind::Heading, category.Name});
        lines.push_back({TSheetLine::TKind::Titles, category.Name});
        for (const auto& place : category.Places)
            lines.push_back({TSheetLine::TKind::Row, category.Name, &place});
    }
    return lines;
}

// Each cell is drawn 4 units narrower than its column so adjacent texts keep a gap. Cells beyond
// the defined columns are dropped.
void SheetRow(TPdfDocument& pdf, double y, const std::vector<std::string>& cells, bool bold) {
    const double width = pdf.Width() - 2 * PdfMargin;
    double x = PdfMargin;
    for (std::size_t i = 0; i < cells.size() && i < std::size(SheetColumns); ++i) {
        const double cell = width * SheetColumns[i].Share;
        pdf.Cell(x, y, cell - 4, cells[i], {10, bold}, SheetColumns[i].Align);
        x += cell;
    }
}

// The header takes two text rows 18 apart and a rule 36 below the margin, which fits inside the 50
// that ResultSheetsPdf reserves above the first line.
void SheetHeader(TPdfDocument& pdf, const TCompRec& record, bool final, int page, int pages) {
    const double width = pdf.Width() - 2 * PdfMargin;
    pdf.Cell(PdfMargin, PdfMargin, width * 0.7, record.CompName, {14, true});
    pdf.Cell(PdfMargin + width * 0.7, PdfMargin, width * 0.3,
             final ? "Final results" : "Provisional results", {12, true}, TPdfAlign::Right);
    pdf.Cell(PdfMargin, PdfMargin + 18, width * 0.7, DateLine(record), {10});
    pdf.Cell(PdfMargin + width * 0.7, PdfMargin + 18, width * 0.3,
             "Page " + std::to_string(page) + " of " + std::to_string(pages), {10},
             TPdfAlign::Right);
    pdf.Line(PdfMargin, PdfMargin + 36, PdfMargin + width, PdfMargin + 36);
}

} // namespace

TValueOr<std::string> CertificatesPdf(const TCompRec& record,
                                      const std::vector<TPrizeCategory>& standings) {
    TPdfDocument pdf(devices_limits::PdfPageHeight, devices_limits::PdfPageWidth);
    bool any = false;
    for (const auto& category : standings)
        for (const auto& place : category.Places) {
            // NextPage comes only between certificates, so the first certificate uses the opening
            // page and no blank page trails.
            if (any) pdf.NextPage();
            Certificate(pdf, record, category.Name, place);
            any = true;
        }
    if (!any)
        pdf.Text(PdfMargin, PdfMargin, pdf.Width() - 2 * PdfMargin,
                 record.CompName + ": no team has scored yet.", {18});
    return pdf.Finish();
}

TValueOr<std::string> ResultSheetsPdf(const TCompRec& record,
                                      const std::vector<TPrizeCategory>& standings, bool final) {
    TPdfDocument pdf;
    const std::vector<TSheetLine> lines = SheetLines(standings);
    const double top = PdfMargin + 50;
    // Whole lines only: with 700 units of usable height and lines of 20, perPage is 35.
    const auto perPage = static_cast<std::size_t>((pdf.Height() - top - PdfMargin) /
                                                  results_limits::SheetLineHeight);
    // A new page when one is full, and before a heading that would not have a row below it.
    std::vector<std::size_t> pageStarts{0};
    // Heading rule example, with perPage 35: a heading at onPage 33 moves to a new page since 33 +
    // 3 > 35. At 32 it stays, and heading, titles and one row fill slots 32 to 34. A heading at
    // onPage 0 never breaks, so no empty page appears. After a break onPage is reset to 0, and the
    // loop's ++onPage then counts the line just placed.
    for (std::size_t i = 0, onPage = 0; i < lines.size(); ++i, ++onPage) {
        bool heading = lines[i].Kind == TSheetLine::TKind::Heading;
        if (onPage == perPage || (heading && onPage > 0 && onPage + 3 > perPage)) {
            pageStarts.push_back(i);
            onPage = 0;
        }
    }
    // pageStarts always holds 0, so even with no lines there is one page, headed "Page 1 of 1".
    const int pages = static_cast<int>(pageStarts.size());
    for (int page = 0; page < pages; ++page) {
        if (page > 0) pdf.NextPage();
        SheetHeader(pdf, record, final, page + 1, pages);
        std::size_t end = page + 1 < pages ? pageStarts[page + 1] : lines.size();
        double y = top;
        for (std::size_t i = pageStarts[page]; i < end; ++i, y += results_limits::SheetLineHeight) {
            const TSheetLine& line = lines[i];
            if (line.Kind == TSheetLine::TKind::Heading) {
                pdf.Cell(PdfMargin, y, pdf.Width() - 2 * PdfMargin, line.Category, {12, true});
            } else if (line.Kind == TSheetLine::TKind::Titles) {
                std::vector<std::string> titles;
                for (const auto& column : SheetColumns)
                    titles.emplace_back(column.Title);
                SheetRow(pdf, y, titles, true);
            } else {
                // Safe to dereference: SheetLines sets Place on every Row line.
                const TPrizePlace& p = *line.Place;
                SheetRow(pdf, y,
                         {std::to_string(p.Place), p.Team, p.Tag, std::to_string(p.Fish), p.Weight,
                          p.Points, p.Result},
                         false);
            }
        }
    }
    // The message goes where the first line would have been, under that single page's header.
    if (lines.empty())
        pdf.Cell(PdfMargin, top, pdf.Width() - 2 * PdfMargin, "No team has scored yet.", {12});
    return pdf.Finish();
}

} // namespace ws
