// The model's tables of sums: the statistics, the daily bags and the divisional standings.
#include "results/limits.h"
#include "results/model_report_parts.h"
#include "results/model_reports.h"

#include <map>
#include <unordered_map>

namespace ws {
namespace {

using namespace model_report_parts;

// The sums of one team on one day; groups keep the order of their first weigh-in.
struct TBag {
    long long Team = 0;
    std::string Day;
    TSums Sums;
};

// Groups counted weigh-ins into one bag per team and day, keyed by team and day in the map. The
// index it stores keeps bags in the order of their first weigh-in. With withoutFish true,
// weigh-ins with zero fish also join a bag; otherwise they are skipped.
std::vector<TBag> Bags(const TResultsModel& model, bool withoutFish) {
    std::vector<TBag> bags;
    std::map<std::pair<long long, std::string>, std::size_t> at;
    for (const TModelWeighIn& w : model.WeighIns) {
        if (!w.Counted() || (!withoutFish && w.Fish == 0)) continue;
        auto [found, added] = at.try_emplace({w.Team, w.Day()}, bags.size());
        if (added) bags.push_back({w.Team, w.Day(), {}});
        bags[found->second].Sums.Add(w);
    }
    return bags;
}

// A weigh-in whose team is not in the model gets a null name rather than dropping the row.
TV TeamName(const TResultsModel& model, long long id) {
    const TModelTeam* team = model.Team(id);
    return team ? TV::OfNullable(team->Name) : TV::Nothing();
}

TModelRows Statistics(const TResultsModel& model) {
    TModelRows rows;
    for (auto [name, type] :
         std::initializer_list<std::pair<const char*, TFieldType>>{{"FISH", Sum},
                                                                   {"DEAD", Sum},
                                                                   {"SHORT", Sum},
                                                                   {"AVERAGE", Exact},
                                                                   {"LIVE", Sum},
                                                                   {"HEAVIEST", Exact},
                                                                   {"LIGHTEST", Exact},
                                                                   {"LONGEST", Exact},
                                                                   {"SHORTEST", Exact}})
        rows.AddField(name, type);
    // The extremes are taken only from single-fish weigh-ins, since only there are weight and
    // length one fish's. value_or seeds each extreme with the first such weigh-in.
    TSums sums;
    bool any = false;
    std::optional<TThousandths> heaviest, lightest, longest, shortest;
    for (const TModelWeighIn& w : model.WeighIns) {
        if (!w.Counted()) continue;
        any = true;
        sums.Add(w);
        if (w.Fish != 1) continue;
        heaviest = std::max(heaviest.value_or(w.Weight), w.Weight);
        lightest = std::min(lightest.value_or(w.Weight), w.Weight);
        longest = std::max(longest.value_or(w.Length), w.Length);
        shortest = std::min(shortest.value_or(w.Length), w.Length);
    }
    auto extreme = [](const std::optional<TThousandths>& v) {
        return v ? TV::OfThousandths(*v) : TV::Nothing();
    };
    // With no counted weigh-in, the result is still one row of nine null cells, as aggregates over
    // no rows give.
    if (!any) {
        rows.AddRow(std::vector<TV>(9));
        return rows;
    }
    // LIVE is the fish not reported dead: for example, 12 fish with 3 dead gives 9.
    rows.AddRow({TV::OfInteger(sums.Fish), TV::OfInteger(sums.Dead), TV::OfInteger(sums.Short),
                 AverageOrZero(sums), TV::OfInteger(sums.Fish - sums.Dead), extreme(heaviest),
                 extreme(lightest), extreme(longest), extreme(shortest)});
    return rows;
}

// The daily bags (only weigh-ins with fish, every bag, by day) or the ten heaviest bags.
TModelRows DailyBags(const TResultsModel& model, bool topTen) {
    TModelRows rows;
    rows.AddField("ONDATE", TFieldType::Date);
    rows.AddField("TEAM", Text);
    rows.AddField("FISH", Sum);
    rows.AddField("BAG_WEIGHT", Exact);
    rows.AddField("AVERAGE", Exact);
    std::vector<TBag> bags = Bags(model, topTen);
    // Daily mode orders by the day text first, then heaviest bag first. Top-ten mode uses weight
    // alone. The stable sort keeps bags of equal weight in first-weigh-in order.
    std::stable_sort(bags.begin(), bags.end(), [topTen](const TBag& a, const TBag& b) {
        if (!topTen && a.Day != b.Day) return a.Day < b.Day;
        return a.Sums.Weight > b.Sums.Weight;
    });
    // The tie key holds the same parts as the sort, with no day in top-ten mode, so rows equal in
    // every sort key share a key.
    for (const TBag& bag : bags)
        rows.AddRow({TV::OfText(bag.Day), TeamName(model, bag.Team), TV::OfInteger(bag.Sums.Fish),
                     TV::OfThousandths(bag.Sums.Weight),
                     topTen ? AverageOrZero(bag.Sums)
                            : TV::OfThousandths(Divide(bag.Sums.Weight, bag.Sums.Fish))},
                    KeyOf({topTen ? "" : bag.Day, std::to_string(bag.Sums.Weight)}));
    // Only the first TopBagsRows rows are read. The rest stay in the rows, so their tie keys can
    // still be compared.
    if (topTen) rows.Limit(results_limits::TopBagsRows);
    return rows;
}

// One division of the standings: its teams' totals and, by day, its weigh-ins' sums.
struct TDivision {
    std::string Name; // as the first of its teams holds it
    long long Fish = 0;
    TThousandths Weight = 0, Total = 0, Tour = 0;
};

} // namespace

// The three sum tables are handed off first. Everything below builds the divisional standings.
TModelRows TModelReports::SumRows(TReportKind kind) {
    if (kind == TReportKind::rkStatistics) return Statistics(model_);
    if (kind == TReportKind::rkDailyBags) return DailyBags(model_, false);
    if (kind == TReportKind::rkTopTenBags) return DailyBags(model_, true);

    const std::vector<std::string>& days = Days();
    std::vector<TDivision> divisions;
    std::unordered_map<std::string, std::size_t> at;
    for (const TModelTeam& t : model_.Teams) {
        // Only teams with positive tour points add to their division's totals, and a division with
        // no such team gets no row.
        if (t.TourPoints <= 0) continue;
        // Divisions are matched by trimmed name, but the row shows the name as its first counted
        // team holds it.
        auto [found, added] = at.try_emplace(Trimmed(t.Division), divisions.size());
        if (added) divisions.push_back({t.Division});
        TDivision& d = divisions[found->second];
        d.Fish += t.Fish;
        d.Weight += t.Weight;
        d.Total += t.TotalPoints;
        d.Tour += t.TourPoints;
    }
    // Every team's weigh-ins count for its division's days, whatever its tour points.
    std::unordered_map<std::string, std::map<std::string, TSums>> daySums;
    // A weigh-in that is not counted, or whose team is unknown, adds to no day.
    for (const TModelWeighIn& w : model_.WeighIns) {
        const TModelTeam* team = w.Counted() ? model_.Team(w.Team) : nullptr;
        if (team) daySums[Trimmed(team->Division)][w.Day()].Add(w);
    }
    // When the rules give a tour maximum, divisions rank by tour points; otherwise they rank by
    // total points. Ties go to more fish, then more weight.
    const bool tour = rules_.max > 0;
    std::stable_sort(
        divisions.begin(), divisions.end(), [&](const TDivision& a, const TDivision& b) {
            if (TOrder o = TourOrder(rules_, tour ? a.Tour : a.Total, tour ? b.Tour : b.Total))
                return o < 0;
            if (a.Fish != b.Fish) return a.Fish > b.Fish;
            return a.Weight > b.Weight;
        });
    TModelRows rows;
    rows.AddField("DIVISION", Text);
    // Each day in Days order gets four columns, numbered from 1: for two days, FISH1, BAG1, AVG1,
    // TOT1, then FISH2 and the rest.
    for (std::size_t d = 0; d < days.size(); ++d) {
        const std::string k = std::to_string(d + 1);
        rows.AddField("FISH" + k, Sum);
        rows.AddField("BAG" + k, Exact);
        rows.AddField("AVG" + k, Exact);
        rows.AddField("TOT" + k, Exact);
    }
    for (auto [name, type] : std::initializer_list<std::pair<const char*, TFieldType>>{
             {"FISH", Sum}, {"BAG", Exact}, {"AV", Exact}, {"TOTAL", Exact}, {"RESULTS", Exact}})
        rows.AddField(name, type);
    for (const TDivision& division : divisions) {
        std::vector<TV> cells{TV::OfText(Flag(division.Name))};
        const auto& byDay = daySums[Trimmed(division.Name)];
        for (const std::string& day : days) {
            auto sums = byDay.find(day);
            // A day on which the division weighed nothing gets four null cells, so the later
            // columns stay in place.
            if (sums == byDay.end()) {
                cells.insert(cells.end(), 4, TV::Nothing());
                continue;
            }
            const TSums& s = sums->second;
            for (TV cell : {TV::OfInteger(s.Fish), TV::OfThousandths(s.Weight), AverageOrZero(s),
                            TV::OfThousandths(s.Points)})
                cells.push_back(std::move(cell));
        }
        // Only fish and weight are filled, which is all AverageOrZero needs for the division's
        // overall average.
        TSums totals;
        totals.Fish = division.Fish;
        totals.Weight = division.Weight;
        for (TV cell : {TV::OfInteger(division.Fish), TV::OfThousandths(division.Weight),
                        AverageOrZero(totals), TV::OfThousandths(division.Total),
                        TV::OfThousandths(division.Tour)})
            cells.push_back(std::move(cell));
        // The tie key holds the three sort keys, so divisions equal in points, fish and weight
        // share a key.
        rows.AddRow(std::move(cells),
                    KeyOf({std::to_string(tour ? division.Tour : division.Total),
                           std::to_string(division.Fish), std::to_string(division.Weight)}));
    }
    return rows;
}

} // namespace ws
