#pragma once
// The results tables the report builder can write; the numbers are fixed.

namespace ws {

// NOLINTBEGIN(readability-identifier-naming): the rk names the report statements, the tests'
// oracle and the results pages' table keep in step
enum class TReportKind {
    rkOverall = 0,
    rkCategory = 1,
    rkWeighed = 2,
    rkDiscardList = 3,
    rkHeaviestFish = 4,
    rkHeaviestFishByCategory = 5,
    rkHeaviestFishBySpecies = 6,
    rkHeaviestBag = 7,
    rkHeaviestBagByCategory = 8,
    rkDivisionTeams = 9,
    rkDivisionDaily = 10,
    rkStatistics = 11,
    rkDailyBags = 12,
    rkTopTenBags = 13,
};
// NOLINTEND(readability-identifier-naming)

// The kinds are numbered from 0 to ReportKindCount - 1.
inline constexpr int ReportKindCount = static_cast<int>(TReportKind::rkTopTenBags) + 1;

// Every kind but the weigh-in lists and the statistics has a position column.
bool IsNumbered(TReportKind kind);
// Kinds whose numbering starts afresh at each category.
bool RestartsPerCategory(TReportKind kind);
// Kinds whose positions are shared by equal ranking values (1, 1, 3).
bool SharesTiedPositions(TReportKind kind);
// Kinds with one group of columns per weigh-in day.
bool HasDayColumns(TReportKind kind);
// Kinds whose TEAM column shows the team's name with its anglers when the competition has them.
bool ShowsTeamColumn(TReportKind kind);

} // namespace ws
