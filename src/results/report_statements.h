#pragma once
// The query behind each results table. The order of rows is fixed by the statement and the
// tournament rules; nothing of the request goes into it.
#include "results/report_kind.h"
#include "scoring/tour_rules.h"

#include <string>
#include <vector>

namespace ws {

struct TReportOptions {
    // Teams are shown with their anglers' names in brackets.
    bool WithAnglers = false;
    // The discard list offers a reprint button per weigh-in.
    bool Reprint = false;
    // Weigh-in days "YYYY-MM-DD", for the kinds with day columns.
    std::vector<std::string> Days;
    // The TEAM column holds the team's link; the table writer puts in the name with the anglers
    // from LinkedTeamsStatement and AnglerNamesStatement, read once for all reports instead of once
    // per row.
    bool TeamIds = false;
    // Each day column holds its row's key (team id, division); the writer puts in the day sums of
    // DaySumsStatement, read in one pass instead of a subquery per cell.
    bool DayKeys = false;
};

// Tour points sort direction of the rules: " desc " for gptype 0, else " asc ".
std::string TourDirection(const TTourRules& rules);

std::string ReportStatement(TReportKind kind, const TTourRules& rules,
                            const TReportOptions& options);

// The day sums of a kind with day columns in one pass: key (team id or division), day, then one
// column per name of DaySumNames (a day column's name is that name and its day number).
std::string DaySumsStatement(TReportKind kind);
std::vector<std::string> DaySumNames(TReportKind kind);

// What the names with the anglers in brackets are made of, read in two passes instead of a list
// of anglers (a blob) per team: each linked team's link and name, and every angler's team link
// and name. Both are read in the tables' record order: the order in which the engine lists a
// team's anglers from their index is record order as well.
inline constexpr const char* LinkedTeamsStatement =
    "Select a.T_TOUR_TEAM_LINK, a.T_NAME from TEAM a where a.T_TOUR_TEAM_LINK is not null";
inline constexpr const char* AnglerNamesStatement = "Select c.A_TEAM_LINK, c.A_NAME from ANGLERS c";

// The distinct days with counted weigh-ins, in the order the database returns them.
inline constexpr const char* FishDaysStatement =
    "SELECT distinct Cast(a.W_WHEN as Date) as FishDate FROM WEIGHIN a where a.W_DISCARD=0;";

} // namespace ws
