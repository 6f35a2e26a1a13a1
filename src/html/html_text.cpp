#include "html/html_text.h"

#include "support/text_utils.h"

namespace ws {

std::string TextToHTML(std::string_view text) {
    std::string html = ReplaceText(text, "\n", "<br/>");
    html = ReplaceText(html, " ", "&nbsp;");
    return ReplaceText(html, "\t", "&nbsp;&nbsp;&nbsp;&nbsp;");
}

std::string NameValueTable(std::string_view text) {
    std::string html = "<table border=\"1\">";
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        auto equal = line.find('=');
        std::string_view name = line.substr(0, equal);
        std::string_view value =
            equal == std::string_view::npos ? std::string_view() : line.substr(equal + 1);
        html += "<tr><td>";
        html += name;
        html += "</td><td>";
        html += value;
        html += "</td></tr>";
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return html + "</table>";
}

std::string EscapeHTML(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

} // namespace ws
