#pragma once
// The page of one team, opened from a team's name in any report: its anglers, category and
// division, its places, its day totals and every weigh-in (discarded ones marked) with the
// thumbnail of its catch photo (none for a discarded one).
#include "competition/comp_rec.h"

#include <optional>
#include <string>
#include <vector>

namespace ws {

// The team a request names: "teampage?<team id>", or "teampage?name=<name>" with the name as a
// report shows it (with its anglers in brackets, or without). None when nothing matches.
std::optional<long long> TeamOfRequest(const std::string& file,
                                       const std::vector<std::string>& params);

// Each team with its name as the reports show it: alone, and with its anglers in brackets when
// it has any ("Red Reel (Ann,Bob)"). In the teams' record order.
struct TTeamReportName {
    long long Id = 0;
    std::string Name;
    std::string WithAnglers; // empty when the team has no anglers
};
std::vector<TTeamReportName> TeamReportNames(const std::string& file);

// The page's sections in order; a section added later goes in TeamPageBody's list.
std::string TeamPageBody(const std::string& file, const TCompRec& record, long long teamId);

} // namespace ws
