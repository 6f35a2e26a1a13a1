/*
 * Converts between plain text and HTML fragments. It escapes the five markup characters, turns
 * whitespace into visible HTML, builds a name/value table, strips tags and writes result messages
 * for a page. EscapeHTML and EscapeCellText both go through AppendEscapedHTML, and UnescapeHTML
 * reverses exactly its five entities.
 */
#include "html/html_text.h"

#include "support/text_utils.h"

#include <utility>

namespace ws {

std::string TextToHTML(std::string_view text) {
    // "<br/>" holds no blank or tab, so the later replacements leave the inserted breaks intact.
    std::string html = ReplaceText(text, "\n", "<br/>");
    html = ReplaceText(html, " ", "&nbsp;");
    return ReplaceText(html, "\t", "&nbsp;&nbsp;&nbsp;&nbsp;");
}

std::string NameValueTable(std::string_view text) {
    std::string html = "<table border=\"1\">";
    std::size_t start = 0;
    while (start < text.size()) {
        // A line ends at CR or LF, and a CRLF pair is taken as one break. So "a=1\r\nb=2" gives
        // two rows, while a blank line such as the middle of "a\n\nb" gives an empty row.
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        auto equal = line.find('=');
        // Only the first '=' splits: "a=b=c" gives name "a" and value "b=c". A line without '='
        // becomes the whole name with an empty value.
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

void AppendEscapedHTML(std::string& out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '\'':
            entity = "&#39;";
            break;
        default:
            continue;
        }
        // Ordinary characters since the last entity are copied in one append. For "a<b" this
        // writes "a", then "&lt;", and the final "b" is written after the loop.
        out.append(text.substr(start, i - start));
        out += entity;
        start = i + 1;
    }
    out.append(text.substr(start));
}

std::string EscapeHTML(std::string_view text) {
    std::string html;
    html.reserve(text.size());
    AppendEscapedHTML(html, text);
    return html;
}

std::string MessageHtml(const TResult& result) {
    return result.MessageIsHtml ? result.Message : EscapeHTML(result.Message);
}

std::string KindAndMessageHtml(const TResult& result) {
    return EscapeHTML(result.KindName()) + " " + MessageHtml(result);
}

std::string UnescapeHTML(std::string_view text) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string plain;
    plain.reserve(text.size());
    // Each '&' is tried against the five entities in turn. An unknown one such as "&nbsp;" is
    // copied a character at a time, and "&amp;lt;" gives "&lt;" because scanning resumes after the
    // replaced entity.
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& [entity, c] : entities)
                if (text.substr(i, entity.size()) == entity) {
                    plain += c;
                    i += entity.size();
                    replaced = true;
                    break;
                }
        if (!replaced) plain += text[i++];
    }
    return plain;
}

void AppendEscapedCellText(std::string& out, std::string_view text) {
    constexpr std::string_view open = "<flag size=\"";
    constexpr std::string_view close = "</flag>";
    // For `<flag size="16">A&B</flag>`, the size must be one or two digits, and only the name
    // between the tags is escaped, giving "A&amp;B". Any other shape is escaped as a whole.
    if (text.starts_with(open) && text.ends_with(close)) {
        auto tagEnd = text.find("\">", open.size());
        auto digits = text.substr(open.size(), tagEnd - open.size());
        bool sized = tagEnd != std::string_view::npos && tagEnd - open.size() <= 2 &&
                     !digits.empty() &&
                     digits.find_first_not_of("0123456789") == std::string_view::npos;
        std::size_t nameStart = tagEnd + 2;
        // The name must start no later than where the closing tag begins.
        if (sized && nameStart <= text.size() - close.size()) {
            out.append(text.substr(0, nameStart));
            AppendEscapedHTML(out, text.substr(nameStart, text.size() - close.size() - nameStart));
            out.append(close);
            return;
        }
    }
    AppendEscapedHTML(out, text);
}

std::string EscapeCellText(std::string_view text) {
    std::string html;
    AppendEscapedCellText(html, text);
    return html;
}

// Each '<' starts dropping characters up to the next '>', and both brackets are always dropped.
std::string WithoutTags(std::string_view html) {
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

} // namespace ws
