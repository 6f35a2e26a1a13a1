#include "online/site_team_links.h"

#include "html/html_text.h"
#include "support/text_utils.h"

#include <string_view>

namespace ws {
namespace {

constexpr std::string_view TableStart = "<table class=\"teamresulttable\"";
constexpr std::string_view TableEnd = "</table>";

// The text of a cell's content: tags dropped, entities undone, blanks trimmed.
std::string CellText(std::string_view content) {
    std::string text;
    bool inTag = false;
    for (char c : content) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return Trim(UnescapeHTML(text));
}

struct TCell {
    std::size_t Open = 0;    // of "<td" or "<th"
    std::size_t Content = 0; // after the opening tag's ">"
    std::size_t End = 0;     // of "</td>" or "</th>"
};

// The cells of the row between from and to, in order.
std::vector<TCell> CellsOf(const std::string& html, std::size_t from, std::size_t to) {
    std::vector<TCell> cells;
    for (std::size_t at = from; at < to;) {
        std::size_t td = html.find("<td", at), th = html.find("<th", at);
        std::size_t open = std::min(td, th);
        if (open >= to) break;
        std::size_t content = html.find('>', open);
        std::size_t end = html.find(open == td ? "</td>" : "</th>", content);
        if (content == std::string::npos || end == std::string::npos || end > to) break;
        cells.push_back({open, content + 1, end});
        at = end;
    }
    return cells;
}

int TeamColumn(const std::string& html, const std::vector<TCell>& header) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (UpperCase(CellText(std::string_view(html).substr(
                header[i].Content, header[i].End - header[i].Content))) == "TEAM")
            return static_cast<int>(i);
    return -1;
}

// Links the team cells of one table's rows; the table lies between from and to.
void LinkTable(std::string& html, std::size_t from, std::size_t& to,
               const std::map<std::string, std::string>& pages) {
    std::size_t row = html.find("<tr", from);
    if (row >= to) return;
    std::size_t rowEnd = html.find("</tr>", row);
    if (rowEnd >= to) return;
    int column = TeamColumn(html, CellsOf(html, row, rowEnd));
    if (column < 0) return;
    for (row = html.find("<tr", rowEnd); row < to; row = html.find("<tr", rowEnd)) {
        rowEnd = html.find("</tr>", row);
        if (rowEnd >= to) return;
        std::vector<TCell> cells = CellsOf(html, row, rowEnd);
        if (static_cast<int>(cells.size()) <= column) continue;
        const TCell& cell = cells[column];
        std::string_view opening(html.data() + cell.Open, cell.Content - cell.Open);
        std::string_view content(html.data() + cell.Content, cell.End - cell.Content);
        // A cell spanning columns is a subtotal, one with a link is linked already.
        if (opening.find("colspan") != std::string_view::npos ||
            content.find("<a") != std::string_view::npos)
            continue;
        auto page = pages.find(CellText(content));
        if (page == pages.end()) continue;
        std::string link = "<a class=\"teamlink\" href=\"" + EscapeHTML(page->second) + "\">";
        html.insert(cell.End, "</a>");
        html.insert(cell.Content, link);
        std::size_t added = link.size() + 4;
        rowEnd += added;
        to += added;
    }
}

} // namespace

std::string TeamPageKey(long long teamId) {
    return "team-" + std::to_string(teamId) + ".html";
}

std::string LinkTeamNames(const std::string& html,
                          const std::map<std::string, std::string>& pages) {
    std::string linked = html;
    for (std::size_t at = linked.find(TableStart); at != std::string::npos;
         at = linked.find(TableStart, at + 1)) {
        std::size_t end = linked.find(TableEnd, at);
        if (end == std::string::npos) break;
        LinkTable(linked, at, end, pages);
        at = end;
    }
    return linked;
}

} // namespace ws
