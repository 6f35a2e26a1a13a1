/*
 * Turns the results model into prize standings. Every team with nonzero total points is ranked
 * once overall and once within its trimmed, non-empty category. Ranked then turns each ranked list
 * into places with anglers and thousandths figures. Under tour rules (max > 0) only tour points
 * rank: higher first when gptype is 0, lower first otherwise. Without them total points rank,
 * higher first.
 */
#include "results/prize_standings.h"

#include "results/model_rows.h"

#include <algorithm>
#include <map>

namespace ws {
namespace {

// -1 when a ranks before b, 0 when tied, 1 after; the category standings' order.
int CompareRank(const TModelTeam& a, const TModelTeam& b, const TTourRules& rules) {
    if (rules.max > 0 && a.TourPoints != b.TourPoints) {
        bool before = rules.gptype == 0 ? a.TourPoints > b.TourPoints : a.TourPoints < b.TourPoints;
        return before ? -1 : 1;
    }
    // Under tour rules, equal tour points tie even when total points differ: total points never
    // break the tie.
    if (rules.max > 0) return 0;
    if (a.TotalPoints != b.TotalPoints) return a.TotalPoints > b.TotalPoints ? -1 : 1;
    return 0;
}

std::vector<std::string> AnglersOf(const TResultsModel& model, const TModelTeam& team) {
    std::vector<std::string> names;
    // A team without a link gets no anglers. Otherwise its anglers are listed in model order,
    // skipping any with a missing or empty name.
    if (!team.Link) return names;
    for (const auto& angler : model.Anglers)
        if (angler.TeamLink == team.Link && angler.Name && !angler.Name->empty())
            names.push_back(*angler.Name);
    return names;
}

TPrizeCategory Ranked(std::string name, std::vector<const TModelTeam*> teams,
                      const TResultsModel& model, const TTourRules& rules, int lastPlace) {
    // The sort is stable, so tied teams keep model order, which becomes their order within a
    // shared place.
    std::stable_sort(teams.begin(), teams.end(), [&rules](const auto* a, const auto* b) {
        return CompareRank(*a, *b, rules) < 0;
    });
    TPrizeCategory category{std::move(name), {}};
    for (std::size_t i = 0; i < teams.size(); ++i) {
        const TModelTeam& team = *teams[i];
        // Totals 12, 12, 9 give places 1, 1, 3: a tie copies the previous place, otherwise the
        // place is position i + 1. Tied teams at lastPlace therefore all stay, and the loop stops
        // at the first place beyond it.
        bool tied = i > 0 && CompareRank(*teams[i - 1], team, rules) == 0;
        int place = tied ? category.Places.back().Place : static_cast<int>(i) + 1;
        if (place > lastPlace) break;
        category.Places.push_back(
            {place, team.Name.value_or(""), team.Tag, AnglersOf(model, team), team.Fish,
             ThousandthsText(team.Weight), ThousandthsText(team.TotalPoints),
             rules.max > 0 ? ThousandthsText(team.TourPoints) : std::string()});
    }
    return category;
}

} // namespace

std::string OrdinalPlace(int place) {
    // Places whose last two digits are 11 to 13 take "th" (11th, 112th); otherwise the last digit
    // decides (21st, 102nd).
    int tens = place % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        if (place % 10 == 1) suffix = "st";
        if (place % 10 == 2) suffix = "nd";
        if (place % 10 == 3) suffix = "rd";
    }
    return std::to_string(place) + suffix;
}

std::string AnglerNames(const TPrizePlace& place) {
    std::string text;
    for (const auto& name : place.Anglers)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::vector<TPrizeCategory> PrizeStandingsOf(const TResultsModel& model, const TTourRules& rules,
                                             int lastPlace) {
    std::vector<const TModelTeam*> scored;
    std::map<std::string, std::vector<const TModelTeam*>> byCategory;
    for (const auto& team : model.Teams) {
        if (team.TotalPoints == 0) continue; // as the category standings: only teams that scored
        scored.push_back(&team);
        std::string category = team.Category;
        // Trailing spaces are trimmed so "Junior " and "Junior" share a category; teams with an
        // empty category appear only in the overall standings.
        while (!category.empty() && category.back() == ' ')
            category.pop_back();
        if (!category.empty()) byCategory[category].push_back(&team);
    }
    std::vector<TPrizeCategory> standings;
    // Overall always comes first, even when no team scored and its places are empty; the
    // categories follow in the map's name order.
    standings.push_back(Ranked("Overall", scored, model, rules, lastPlace));
    for (auto& [name, teams] : byCategory)
        standings.push_back(Ranked(name, std::move(teams), model, rules, lastPlace));
    return standings;
}

TValueOr<std::vector<TPrizeCategory>> PrizeStandings(const std::string& file,
                                                     const TCompRec& record, int lastPlace) {
    TfbConnection connection(DatabaseInfoFor(file));
    TValueOr<TResultsModel> model = LoadResultsModel(connection);
    if (!model) return model.Failure();
    return PrizeStandingsOf(*model, TTourRules(record.GPRules), lastPlace);
}

} // namespace ws
