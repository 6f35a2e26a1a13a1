#include "html/rich_text.h"

#include "html/html_text.h"
#include "html/limits.h"
#include "support/text_utils.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace ws {
namespace {

// Elements written back with their allowed attributes. Besides the editor's own, the custom
// elements the pages use: "angler" and "scores" of the anglers' information, the layout
// words "right", "left", "red" and "center", and the translation marker.
constexpr std::array AllowedElements = {
    "a",       "abbr",   "address", "angler", "b",          "big",      "blockquote", "br",
    "caption", "center", "cite",    "code",   "col",        "colgroup", "dd",         "del",
    "div",     "dl",     "dt",      "em",     "figcaption", "figure",   "font",       "h1",
    "h2",      "h3",     "h4",      "h5",     "h6",         "hr",       "i",          "img",
    "ins",     "kbd",    "left",    "li",     "mark",       "ol",       "p",          "pre",
    "q",       "red",    "right",   "s",      "samp",       "scores",   "small",      "span",
    "strike",  "strong", "sub",     "sup",    "table",      "tbody",    "td",         "tfoot",
    "th",      "thead",  "tl",      "tr",     "tt",         "u",        "ul",         "var",
};

// Elements dropped together with everything inside them.
constexpr std::array DroppedElements = {
    "applet",   "audio",    "base",     "button",   "embed", "form",   "frame",
    "frameset", "iframe",   "input",    "link",     "math",  "meta",   "noembed",
    "noframes", "noscript", "object",   "option",   "param", "script", "select",
    "style",    "svg",      "template", "textarea", "title", "video",  "xmp",
};

// No "id" or "name": an element so named becomes a global of the page's scripts.
constexpr std::array AllowedAttributes = {
    "align",   "alt",    "border", "cellpadding", "cellspacing", "class", "color",
    "colspan", "dir",    "face",   "height",      "href",        "lang",  "rel",
    "rowspan", "scope",  "size",   "span",        "src",         "start", "style",
    "summary", "target", "title",  "type",        "valign",      "width",
};

// What the editor sets on text, paragraphs, tables and pictures. Nothing that takes an element
// out of the flow or over the page (position, z-index, display, transform, ...).
constexpr std::array AllowedStyleProperties = {
    "background-color", "border",       "border-collapse", "border-color", "border-spacing",
    "border-style",     "border-width", "color",           "float",        "font-family",
    "font-size",        "font-style",   "font-weight",     "height",       "line-height",
    "list-style-type",  "margin",       "margin-bottom",   "margin-left",  "margin-right",
    "margin-top",       "padding",      "padding-bottom",  "padding-left", "padding-right",
    "padding-top",      "text-align",   "text-decoration", "text-indent",  "vertical-align",
    "white-space",      "width",
};

constexpr std::array VoidElements = {"br", "col", "hr", "img"};

template <typename TList> bool Listed(const TList& list, const std::string& name) {
    return std::find_if(list.begin(), list.end(), [&](const char* item) { return name == item; }) !=
           list.end();
}

// The element's name in lower case; unknown elements take theirs from the source text.
std::string ElementName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return LowerCase(std::string(piece.data ? piece.data : "", piece.length));
}

// The scheme of an address as the browser reads it: blanks and control characters are
// skipped, and a colon before any "/", "?" or "#" ends the scheme.
std::string SchemeOf(const std::string& address) {
    std::string compact;
    for (char c : address)
        if (static_cast<unsigned char>(c) > ' ') compact += c;
    auto end = compact.find_first_of(":/?#");
    if (end == std::string::npos || compact[end] != ':') return {};
    return LowerCase(compact.substr(0, end));
}

bool IsDataPicture(const std::string& address) {
    std::string lower = LowerCase(Trim(address));
    for (const char* kind :
         {"data:image/png", "data:image/gif", "data:image/jpeg", "data:image/webp"})
        if (lower.rfind(kind, 0) == 0) return true;
    return false;
}

// "//host/x" (or "\\\\host\\x", which browsers read alike) names another host without a scheme.
bool NamesAnotherHost(const std::string& address) {
    std::string compact;
    for (char c : address)
        if (static_cast<unsigned char>(c) > ' ') compact += c;
    return compact.size() >= 2 && (compact[0] == '/' || compact[0] == '\\') &&
           (compact[1] == '/' || compact[1] == '\\');
}

// Links may lead anywhere on the web; a picture is the station's own, inline or over https:
// a picture from a plain-http host would tell that host who reads the page, and when.
bool AllowedAddress(const std::string& element, const std::string& address) {
    std::string scheme = SchemeOf(address);
    if (element == "img") {
        if (scheme.empty()) return !NamesAnotherHost(address);
        return scheme == "https" || (scheme == "data" && IsDataPicture(address));
    }
    return scheme.empty() || scheme == "http" || scheme == "https" || scheme == "mailto";
}

// Style sheets can load addresses and, in old browsers, run script.
bool SafeStyleValue(const std::string& value) {
    std::string lower = LowerCase(value);
    for (const char* bad : {"expression", "url(", "javascript:", "@import", "behavior", "\\"})
        if (lower.find(bad) != std::string::npos) return false;
    return true;
}

// The declarations of the allowed properties, "name:value" joined by ";"; empty when none.
std::string CleanStyle(const std::string& style) {
    if (!SafeStyleValue(style)) return {};
    std::string kept;
    std::size_t start = 0;
    while (start <= style.size()) {
        std::size_t end = std::min(style.find(';', start), style.size());
        std::string declaration = style.substr(start, end - start);
        start = end + 1;
        auto colon = declaration.find(':');
        if (colon == std::string::npos) continue;
        std::string property = LowerCase(Trim(declaration.substr(0, colon)));
        std::string value = Trim(declaration.substr(colon + 1));
        if (value.empty() || !Listed(AllowedStyleProperties, property)) continue;
        kept += (kept.empty() ? "" : ";") + property + ":" + value;
    }
    return kept;
}

// The value written for an allowed attribute; none drops the attribute.
std::optional<std::string> CleanAttribute(const std::string& element, const std::string& name,
                                          const std::string& value) {
    if (!Listed(AllowedAttributes, name)) return std::nullopt;
    if ((name == "href" || name == "src") && !AllowedAddress(element, value)) return std::nullopt;
    if (name != "style") return value;
    std::string style = CleanStyle(value);
    if (style.empty()) return std::nullopt;
    return style;
}

class TCleaner {
  public:
    std::string Take() { return std::move(out_); }

    void Children(const GumboVector& children, int depth) {
        for (unsigned i = 0; i < children.length; ++i)
            Node(*static_cast<const GumboNode*>(children.data[i]), depth);
    }

  private:
    void Node(const GumboNode& node, int depth) {
        switch (node.type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            out_ += EscapeHTML(node.v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            Element(node.v.element, depth);
            break;
        default: // comments and the document node
            break;
        }
    }

    void Element(const GumboElement& element, int depth) {
        std::string name = ElementName(element);
        if (Listed(DroppedElements, name) || depth > html_limits::RichTextDepth) return;
        if (!Listed(AllowedElements, name)) {
            Children(element.children, depth + 1);
            return;
        }
        out_ += "<" + name;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            std::string attributeName = LowerCase(attribute->name);
            if (auto value = CleanAttribute(name, attributeName, attribute->value))
                out_ += " " + attributeName + "=\"" + EscapeHTML(*value) + "\"";
        }
        out_ += ">";
        if (Listed(VoidElements, name)) return;
        Children(element.children, depth + 1);
        out_ += "</" + name + ">";
    }

    std::string out_;
};

struct TGumboFree {
    void operator()(GumboOutput* output) const {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

} // namespace

std::string CleanRichText(std::string_view html) {
    if (html.find('<') == std::string_view::npos) return std::string(html);
    if (std::count(html.begin(), html.end(), '<') > html_limits::RichTextMaxTags)
        return EscapeHTML(html);
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0; // the errors are not read
    std::unique_ptr<GumboOutput, TGumboFree> output(
        gumbo_parse_with_options(&options, html.data(), html.size()));
    if (!output || !output->root || output->root->type != GUMBO_NODE_ELEMENT) return {};
    TCleaner cleaner;
    cleaner.Children(output->root->v.element.children, 0);
    return cleaner.Take();
}

} // namespace ws
