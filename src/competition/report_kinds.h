#pragma once
// The results tables the report builder can write; the numbers are fixed. Declared here so that
// the table of results pages can name the reports each page shows; their properties are in
// results/report_kind.h.

namespace ws {

// NOLINTBEGIN(readability-identifier-naming): the kinds keep their rk-prefixed names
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

} // namespace ws
