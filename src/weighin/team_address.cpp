/*
 * Picks the address that a receipt's QR code points at. It uses the publishing hook's team page
 * when the hook yields one, otherwise a URL on the station itself. The station address comes from
 * the host-name addresses first and the interface list second. In each list the first entry that
 * is neither blank nor starts with "127." is taken.
 */
#include "weighin/team_address.h"

#include "competition/station_hooks.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/station_addresses.h"
#include "support/text_utils.h"

#include <algorithm>
#include <vector>

namespace ws {
namespace {

std::string FirstReachable(const std::vector<std::string>& addresses) {
    for (const auto& address : addresses) {
        std::string trimmed = Trim(address);
        if (!trimmed.empty() && !trimmed.starts_with("127.")) return trimmed;
    }
    return "";
}

std::vector<std::string> Listed(const std::string& commaList) {
    std::vector<std::string> items;
    // Empty items are kept: "a,,b" gives "a", "", "b", and "" gives one empty item. FirstReachable
    // skips these.
    for (std::size_t start = 0; start <= commaList.size();) {
        auto comma = std::min(commaList.find(',', start), commaList.size());
        items.push_back(commaList.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// The address the station shows as its own (from its host name), else one of its interfaces.
std::string StationAddress() {
    std::string shown = FirstReachable(Listed(LocalAddresses()));
    return shown.empty() ? FirstReachable(StationAddresses()) : shown;
}

} // namespace

std::string ReceiptTeamAddress(long long teamId) {
    // An installed hook that returns an empty string falls through to the station's own page.
    if (auto hooks = StationHooks(); hooks->PublishedTeamPage)
        if (std::string published = hooks->PublishedTeamPage(teamId); !published.empty())
            return published;
    std::string station = StationAddress();
    if (station.empty()) return "";
    return "http://" + station + ":" + Settings()->PORT + "/teampage?" + std::to_string(teamId);
}

} // namespace ws
