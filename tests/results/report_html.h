#pragma once
// Reading back the results tables the reports write.
#include <regex>
#include <string>
#include <vector>

namespace ws::testkit {

inline std::vector<std::string> AllMatches(const std::string& html, const std::string& pattern) {
    std::vector<std::string> found;
    std::regex re(pattern);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1].str());
    return found;
}

// The position column of every data row.
inline std::vector<std::string> Positions(const std::string& html) {
    return AllMatches(html, "<td>([0-9]+) </td>");
}

// The header texts, in order.
inline std::vector<std::string> Headers(const std::string& html) {
    return AllMatches(html, "<th(?: class=\"rankby\")?><tl>([^<]*)</tl></th>");
}

// The first cell of every data row after the position: the team column.
inline std::vector<std::string> FirstCells(const std::string& html) {
    return AllMatches(html, "<td>[0-9]+ </td>\r\n<td class=\"tdleft\">([^<]*)</td>");
}

inline int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace ws::testkit
