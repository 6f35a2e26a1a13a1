#pragma once
// The standings the prize-giving reads: overall and per category, best first, with the teams'
// anglers and figures, computed from the results model as the category standings rank them.
#include "competition/comp_rec.h"
#include "results/results_model.h"
#include "scoring/tour_rules.h"
#include "support/result.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ws {

struct TPrizePlace {
    int Place = 0; // tied teams share one (1, 1, 3)
    std::string Team;
    std::string Tag;
    std::vector<std::string> Anglers;
    long long Fish = 0;
    std::string Weight; // "12.5"
    std::string Points; // "12.5"
    // The tour result the place is ranked by when the rules rank by one; empty when the points
    // rank.
    std::string Result;
};

// The place as spoken: "1st", "2nd", "3rd", "4th", "11th", "21st".
std::string OrdinalPlace(int place);
// The place's anglers on one line: "Ann Angler, Ben Bait".
std::string AnglerNames(const TPrizePlace& place);

struct TPrizeCategory {
    std::string Name; // "Overall", or a category of the teams
    std::vector<TPrizePlace> Places;
};

// Every team that scored, ranked overall and then in each category (categories by name); only
// the places up to lastPlace are kept (teams tied at it are all kept).
std::vector<TPrizeCategory> PrizeStandingsOf(const TResultsModel& model, const TTourRules& rules,
                                             int lastPlace);
// The same read from the competition's file.
TValueOr<std::vector<TPrizeCategory>> PrizeStandings(const std::string& file,
                                                     const TCompRec& record, int lastPlace);

} // namespace ws
