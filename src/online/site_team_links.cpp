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
    return Trim(UnescapeHTML(WithoutTags(content)));
}

struct TCell {
    std::size_t Open = 0;    // of "<td" or "<th"
    std::size_t Content = 0; // after the opening tag's ">"
    std::size_t End = 0;     // of "</td>" or "</th>"
};

// The cells of the row between from and to, in order. Searches stay inside the row: a
// results table has thousands of rows.
std::vector<TCell> CellsOf(const std::string& html, std::size_t from, std::size_t to) {
    std::vector<TCell> cells;
    const std::string_view row(html.data() + from, to - from);
    for (std::size_t at = 0; at < row.size();) {
        std::size_t open = std::min(row.find("<td", at), row.find("<th", at));
        if (open == std::string_view::npos) break;
        std::size_t content = row.find('>', open);
        if (content == std::string_view::npos) break;
        std::size_t end = row.find(row.compare(open, 3, "<td") == 0 ? "</td>" : "</th>", content);
        if (end == std::string_view::npos) break;
        cells.push_back({from + open, from + content + 1, from + end});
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

// The team cells of one table's rows, between from and to: each with the page it links to.
// The page is copied once, not shifted at every link: a table has thousands of rows.
struct TLink {
    std::size_t Content = 0, End = 0;
    const std::string* Page = nullptr;
};

void FindLinks(const std::string& html, std::size_t from, std::size_t to,
               const std::map<std::string, std::string>& pages, std::vector<TLink>& links) {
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
        if (page != pages.end()) links.push_back({cell.Content, cell.End, &page->second});
    }
}

} // namespace

std::string TeamPageKey(long long teamId) {
    return "team-" + std::to_string(teamId) + ".html";
}

std::string LinkTeamNames(const std::string& html,
                          const std::map<std::string, std::string>& pages) {
    std::vector<TLink> links;
    for (std::size_t at = html.find(TableStart); at != std::string::npos;
         at = html.find(TableStart, at + 1)) {
        std::size_t end = html.find(TableEnd, at);
        if (end == std::string::npos) break;
        FindLinks(html, at, end, pages, links);
        at = end;
    }
    std::string linked;
    linked.reserve(html.size() + links.size() * 48);
    std::size_t copied = 0;
    for (const TLink& link : links) {
        linked.append(html, copied, link.Content - copied);
        linked += "<a class=\"teamlink\" href=\"" + EscapeHTML(*link.Page) + "\">";
        linked.append(html, link.Content, link.End - link.Content);
        linked += "</a>";
        copied = link.End;
    }
    linked.append(html, copied);
    return linked;
}

} // namespace ws
