#pragma once
// What the weigh station page shows of the chosen team while the catch is entered, and what it
// hands on to the public on-scale screens.
#include "competition/comp_rec.h"

#include <string>
#include <vector>

namespace ws {

struct TTeamSummary {
    std::string Html;             // both totals and the team id; empty without a team
    std::string DailyTotal;       // section "Daily Total"
    std::string CompetitionTotal; // section "Competition Total"
    std::string Profile;          // the team's side-by-side profile
};

// params are the query items "name=value" the page script sends ("TeamID", "Fish", ...).
// A "TeamID" that is empty, "-1" or not a whole number gives an empty summary.
TTeamSummary TeamSummary(const std::string& file, const std::vector<std::string>& params,
                         const TCompRec& record, const std::string& weighInDate);

// The values the page sent as a table for the on-scale screens (markers untranslated).
std::string ScaleInfoTable(const std::vector<std::string>& params);

// Backslash, double quote, "<br/>", control bytes and bytes from 127 made safe for a JSON text.
std::string JsonEscape(const std::string& text);

// "{ \"teamid\":\"...\" , \"teamname\":\"...\" }" of the first team with exactly this tag;
// teamid -1 and an empty name when none has it.
std::string TeamByTag(const std::string& teamList, const std::string& tag);

} // namespace ws
