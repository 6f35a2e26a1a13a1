#pragma once
// Team names in the published reports lead to the teams' own static pages, as the station's
// page script links them to its team page.
#include <map>
#include <string>

namespace ws {

// The published page of a team.
std::string TeamPageKey(long long teamId);

// Every cell of a results table's TEAM column whose text is a key of pages (a name as the
// reports show it) becomes a link to its page; other cells and markup stay as they are.
std::string LinkTeamNames(const std::string& html, const std::map<std::string, std::string>& pages);

} // namespace ws
