/*
 * Reads what a page builder needs from a parsed request: query items and posted fields found by
 * name without regard to case, the rule for who may weigh in, and the kiosk and scroll options of
 * public screens. SplitParams builds the item list, and FindNamedValue serves both Params and
 * PostFields.
 */
#include "support/page_request.h"

#include "support/text_utils.h"

namespace ws {

bool MayWeighIn(bool isLocal, bool pairedDevice, bool manyDevices, bool pairDevices) {
    // A local sender always may. Others may only with manyDevices, and then any device when
    // pairDevices is off, or a paired one when it is on.
    return isLocal || (manyDevices && (!pairDevices || pairedDevice));
}

std::string AuditSender(const TPageRequest& request) {
    return request.WeighDevice.empty() ? request.RemoteIP
                                       : request.RemoteIP + " " + request.WeighDevice;
}

std::vector<std::string> SplitParams(const std::string& params) {
    std::vector<std::string> items;
    if (params.empty()) return items;
    // The separator is chosen once for the whole string, so "a|b&c" splits into "a|b" and "c".
    char separator = params.find('&') != std::string::npos ? '&' : '|';
    std::size_t start = 0;
    while (start < params.size()) {
        auto end = params.find(separator, start);
        if (end == std::string::npos) end = params.size();
        items.push_back(params.substr(start, end - start));
        // Empty items between separators are kept, but a trailing one adds none: "a&&b&" gives
        // "a", "" and "b".
        start = end + 1;
    }
    return items;
}

bool FindNamedValue(const std::vector<std::string>& entries, const std::string& name,
                    std::string& value) {
    // The first entry with the name wins. Entries without "=" never match, and the value is not
    // trimmed.
    for (const auto& entry : entries) {
        auto equals = entry.find('=');
        if (equals != std::string::npos &&
            SameText(std::string_view(entry).substr(0, equals), name)) {
            value = entry.substr(equals + 1);
            return true;
        }
    }
    return false;
}

std::string TPageRequest::FirstParam() const {
    return Params.empty() ? "" : Params.front();
}

std::string TPageRequest::Param(const std::string& name) const {
    std::string value;
    // A missing item and an empty value both give empty; HasParam tells them apart.
    FindNamedValue(Params, name, value);
    return value;
}

bool TPageRequest::HasParam(const std::string& name) const {
    std::string value;
    return FindNamedValue(Params, name, value);
}

std::string TPageRequest::Posted(const std::string& name) const {
    std::string value;
    FindNamedValue(PostFields, name, value);
    return value;
}

bool TPageRequest::HasPosted(const std::string& name) const {
    std::string value;
    return FindNamedValue(PostFields, name, value);
}

} // namespace ws

namespace ws {
namespace {

// "1", "on", "yes", "true" and an empty value (the bare item) switch an option on.
std::optional<bool> SwitchValue(const std::vector<std::string>& params, const std::string& name) {
    for (const auto& item : params) {
        auto equals = item.find('=');
        // With no "=", substr(0, npos) compares the whole item, so a bare "kiosk" matches.
        if (!SameText(std::string_view(item).substr(0, equals), name)) continue;
        if (equals == std::string::npos) return true;
        std::string value = Trim(item.substr(equals + 1));
        // Any other text, such as "0" or "off", switches the option off. The first item with the
        // name decides.
        return value.empty() || value == "1" || SameText(value, "on") || SameText(value, "yes") ||
               SameText(value, "true");
    }
    return std::nullopt;
}

} // namespace

bool TScreenOptions::Scrolls(bool stationSetting) const {
    // An explicit scroll=1 or scroll=0 wins over the station's setting.
    return Scroll.value_or(Kiosk && stationSetting);
}

std::string TScreenOptions::VariantKey() const {
    std::string key = Kiosk ? "kiosk" : "";
    // Kiosk with scroll=0 gives "kiosk-scroll", and scroll=1 alone gives "+scroll".
    if (Scroll) key += *Scroll ? "+scroll" : "-scroll";
    return key;
}

std::string TScreenOptions::Query() const {
    std::string query = Kiosk ? "kiosk=1" : "";
    if (Scroll)
        query += std::string(query.empty() ? "" : "&") + (*Scroll ? "scroll=1" : "scroll=0");
    return query;
}

TScreenOptions ScreenOptionsOf(const std::vector<std::string>& params) {
    TScreenOptions options;
    options.Kiosk = SwitchValue(params, "kiosk").value_or(false);
    options.Scroll = SwitchValue(params, "scroll");
    return options;
}

} // namespace ws
