/*
 * Turns a competition record and its multi-line list fields into HTML tables. ListFields splits
 * text into lines and then into comma fields, and LinesTable trims and sorts lines without regard
 * to case. Both feed rows into TableOf, which builds a header-less THTMLTable.
 * CompetitionInfoSection combines the record's text rows, the point values of a TTourRules built
 * from GPRules and a two-column species table into one boxed section.
 */
#include "competition/comp_info_html.h"

#include "html/html_table.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "scoring/tour_points.h"
#include "scoring/tour_rules.h"
#include "support/text_utils.h"

#include <algorithm>
#include <sstream>

namespace ws {
namespace {

// The label is wrapped in a translation tag and the value goes in unchanged, so the caller passes
// finished markup: TextRow escapes typed text, and the point rows pass generated HTML.
std::string Row(const std::string& label, const std::string& value) {
    return "<tr><td><tl>" + label + "</tl></td><td>" + value + "</td></tr>";
}

// A row of text typed by an organiser or fetched from the online service.
std::string TextRow(const std::string& label, const std::string& value) {
    return Row(label, EscapeHTML(value));
}

// Fields beyond columns are dropped, and a row with fewer fields leaves its later cells unset;
// each cell is filled in the row just added, at index RowCount() - 1.
std::string TableOf(const std::vector<std::vector<std::string>>& rows, int columns) {
    THTMLTable table;
    table.ShowHeader = false;
    for (int c = 0; c < columns; ++c)
        table.AddColumn();
    for (const auto& fields : rows) {
        table.AddRow();
        for (int c = 0; c < columns && c < static_cast<int>(fields.size()); ++c)
            table.SetCell(c, table.RowCount() - 1, EscapeCellText(fields[c]));
    }
    return table.GetHTML();
}

} // namespace

std::vector<std::vector<std::string>> ListFields(const std::string& lines) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        // Lines ending in CR LF lose the CR, so a Windows-style list gives the same fields as a
        // Unix-style one.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only whitespace-only lines are skipped; the line itself is split untrimmed, so spaces
        // around a comma stay in the fields.
        if (Trim(line).empty()) continue;
        std::vector<std::string> fields;
        // The loop ends only once GetToken has taken every field off line; "Bass,1,7," gives a row
        // starting Bass, 1, 7.
        while (!line.empty()) {
            fields.push_back(GetToken(line, ','));
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::string CommaTable(const std::string& lines, int columns) {
    return TableOf(ListFields(lines), columns);
}

std::vector<std::string> SortedLines(const std::string& lines) {
    std::vector<std::string> sorted;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        line = Trim(line);
        if (!line.empty()) sorted.push_back(line);
    }
    // Both sides are lowered on every comparison; std::sort is not stable, so lines that differ
    // only in case may come out in either order.
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return LowerCase(a) < LowerCase(b);
    });
    return sorted;
}

std::string LinesTable(const std::string& lines) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : SortedLines(lines))
        rows.push_back({line});
    return TableOf(rows, 1);
}

std::string CompetitionInfoSection(const TCompRec& r) {
    TTourRules rules(r.GPRules);
    std::string html = "<table id=\"comppoints\">";
    html += TextRow("Name", r.CompName) + TextRow("GUID", r.CompGUID) +
            TextRow("Date", r.CompDate) + TextRow("Country", r.Country) +
            TextRow("Province", r.Province) + TextRow("Venue", r.Venue) +
            TextRow("Start Time", r.StartTime) + TextRow("End Time", r.EndTime);
    // Species shows the first two fields of each SpeciesList line, the name and the points;
    // Penalty Points shows the late points of the rules.
    html += Row("Points for Dead Fish", TourPointsText(rules.deadfish)) +
            Row("Points for Short Fish", TourPointsText(rules.shortfish)) +
            Row("Points for Fish Length", TourPointsText(rules.fishlength)) +
            Row("Points for Fish Weight", TourPointsText(rules.fishweight)) +
            Row("Penalty Points", TourPointsText(rules.latepoints)) +
            Row("Points for Species", CommaTable(r.SpeciesList, 2)) +
            Row("Bag size", TourPointsText(rules.bagsize));
    return SectionBox("Competition Info", html + "</table>");
}

} // namespace ws
