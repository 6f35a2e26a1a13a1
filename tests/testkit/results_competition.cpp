/*
 * Builds the results test competition: the constructor adds both species, AddScoringTeam pairs a
 * new team with one weigh-in, and Record reads the file back. A read error fails the test, which
 * then continues with an empty record.
 */
#include "testkit/results_competition.h"

#include "competition/comp_info.h"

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
    TValueOr<TCompRec> record = ReadCompInfo(File());
    if (!record) ADD_FAILURE() << record.Message();
    return record ? *record : TCompRec{};
}

} // namespace ws::testkit
