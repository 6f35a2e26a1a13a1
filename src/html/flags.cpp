#include "html/flags.h"

#include "html/html_text.h"
#include "html/limits.h"
#include "support/file_utils.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

namespace ws {
namespace {

constexpr std::string_view FlagOpen = "<flag";
constexpr std::string_view FlagClose = "</flag>";
constexpr const char* FlagsDirectory = "html/flags/";

bool IsFlagSize(const std::string& size) {
    return std::find(std::begin(html_limits::FlagSizes), std::end(html_limits::FlagSizes), size) !=
           std::end(html_limits::FlagSizes);
}

// The size a tag asks for: its attribute value, whatever the attribute is called.
std::string TagSize(const std::string& attributes) {
    auto equal = attributes.find('=');
    std::string value = equal == std::string::npos ? attributes : attributes.substr(equal + 1);
    return RemoveAll(value, "\"");
}

// A division name is typed by an organiser: it names a picture only inside the size folder.
bool NamesAPicture(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

} // namespace

std::string FlagImage(const std::string& name, const std::string& size, TFlagLayout layout,
                      const std::string& flagsRoot) {
    std::string path = FlagsDirectory + size + "/" + name + ".png";
    std::error_code error;
    if (!NamesAPicture(name) ||
        !std::filesystem::is_regular_file(IncludeTrailingDelimiter(flagsRoot) + path, error))
        return EscapeHTML(name);
    std::string label = layout == TFlagLayout::ImageOnly ? "" : EscapeHTML(name);
    std::string image = "<img src=\"" + EscapeHTML(path) + "\" width=\"" + size + "\" height=\"" +
                        size + "\" style=\"vertical-align:middle;\"/>";
    if (layout != TFlagLayout::NameThenImage)
        return image + "&nbsp;<span style=\"vertical-align:middle;\">" + label + "</span>";
    return "<span style=\"vertical-align:middle;\">" + label + " </span>&nbsp;" + image;
}

std::string FlagImage(const std::string& name, const std::string& size, TFlagLayout layout) {
    return FlagImage(name, size, layout, StationPaths()->Base);
}

std::string ReplaceFlags(std::string_view html, TFlagLayout layout, const std::string& flagsRoot) {
    std::string result;
    result.reserve(html.size());
    // A results table names the same few divisions in every row: each picture is looked up on
    // disk once per text, not once per row.
    std::map<std::pair<std::string, std::string>, std::string> images;
    std::string size = html_limits::DefaultFlagSize;
    std::size_t position = 0;
    while (position < html.size()) {
        auto open = html.find(FlagOpen, position);
        if (open == std::string_view::npos) {
            result.append(html.substr(position));
            break;
        }
        result.append(html.substr(position, open - position));
        position = open + FlagOpen.size();
        auto tagEnd = std::min(html.find('>', position), html.size());
        std::string asked = TagSize(Trim(html.substr(position, tagEnd - position)));
        if (IsFlagSize(asked)) size = asked;
        position = std::min(tagEnd + 1, html.size());
        // An opening tag without a closing one is dropped; the text after it stays.
        auto close = html.find(FlagClose, position);
        if (close == std::string_view::npos) continue;
        // The name between the tags is page text (escaped or not); it is written escaped.
        std::string name = ProperCase(UnescapeHTML(html.substr(position, close - position)));
        auto [image, added] = images.try_emplace({name, size});
        if (added) image->second = FlagImage(name, size, layout, flagsRoot);
        result += image->second;
        position = close + FlagClose.size();
    }
    return result;
}

std::string ReplaceFlags(std::string_view html, TFlagLayout layout) {
    return ReplaceFlags(html, layout, StationPaths()->Base);
}

} // namespace ws
