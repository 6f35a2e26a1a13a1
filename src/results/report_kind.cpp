/*
 * Holds one constant row of table traits per report kind and finds a kind's row by using the
 * kind's number as the index. A compile-time check keeps the rows in kind order, so that lookup
 * always lands on the matching row.
 */
#include "results/report_kind.h"

#include <array>

namespace ws {
namespace {

using enum TReportKind;

// Kind, numbered, restarts per category, shares tied positions, day columns, team column.
constexpr std::array<TReportKindTraits, ReportKindCount> Traits{{
    {rkOverall, true, false, true, true, true},
    {rkCategory, true, true, true, false, true},
    {rkWeighed, false, false, false, false, true},
    {rkDiscardList, false, false, false, false, true},
    {rkHeaviestFish, true, false, false, false, true},
    {rkHeaviestFishByCategory, true, true, false, false, true},
    {rkHeaviestFishBySpecies, true, false, false, false, true},
    {rkHeaviestBag, true, false, false, false, true},
    {rkHeaviestBagByCategory, true, true, false, false, true},
    {rkDivisionTeams, true, false, false, false, true},
    {rkDivisionDaily, true, false, false, true, false},
    {rkStatistics, false, false, false, false, false},
    {rkDailyBags, true, false, false, false, false},
    {rkTopTenBags, true, false, false, false, false},
}};

// Fails the build when a row is missing, doubled or out of place: row i must carry the kind whose
// number is i. For example, rkCategory sits at index 1, so its number must be 1.
constexpr bool EachKindAtItsNumber() {
    for (int i = 0; i < ReportKindCount; ++i)
        if (static_cast<int>(Traits[i].Kind) != i) return false;
    return true;
}
static_assert(EachKindAtItsNumber(), "one row per report kind, at the kind's number");

} // namespace

// There is no range check, so kind must be one of the ReportKindCount kinds listed in Traits.
const TReportKindTraits& ReportKindTraits(TReportKind kind) {
    return Traits[static_cast<int>(kind)];
}

} // namespace ws
