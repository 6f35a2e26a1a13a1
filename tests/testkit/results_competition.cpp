#include "testkit/results_competition.h"

namespace ws::testkit {

TResultsCompetition::TResultsCompetition() {
    AddSpecies(1, 1, "BASS");
    AddSpecies(2, 1, "CARP");
}

void TResultsCompetition::AddScoringTeam(const TTeamRow& team, double points, double weight) const {
    AddTeam(team);
    AddWeighIn({.Team = team.Id, .Weight = weight, .Points = points});
}

TCompRec TResultsCompetition::Record() const {
    TCompRec record;
    std::string error;
    if (!ReadCompInfo(File(), record, error)) ADD_FAILURE() << error;
    return record;
}

} // namespace ws::testkit
