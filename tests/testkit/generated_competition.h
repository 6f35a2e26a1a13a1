#pragma once
// Random competitions for the results tests and benchmarks: teams of 1-3 anglers (some join
// late, leave or are replaced, some names empty), several days, few distinct weights and
// points so that every sort key ties somewhere, weigh-ins discarded and restored. The same
// seed gives the same rows.
#include "testkit/results_competition.h"

#include <string>

namespace ws::testkit {

struct TGeneratedShape {
    unsigned Seed = 1;
    int Teams = 40;
    int Days = 3;
    int WeighInsPerTeam = 4; // on average; some teams weigh none
    int Species = 4;
};

// Fills comp (species 1 and 2 exist) in one transaction; fails the test on an error.
void FillGeneratedCompetition(const TResultsCompetition& comp, const TGeneratedShape& shape);

} // namespace ws::testkit
