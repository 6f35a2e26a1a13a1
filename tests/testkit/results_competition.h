#pragma once
// The competition file the results tests start from: the species BASS (1) and CARP (2), both
// worth one point; and its record as the station reads it.
#include "competition/comp_rec.h"
#include "testkit/competition_file.h"

namespace ws::testkit {

class TResultsCompetition : public TCompetitionFile {
  public:
    TResultsCompetition();

    // A team with one weigh-in worth points.
    void AddScoringTeam(const TTeamRow& team, double points, double weight = 1) const;

    TCompRec Record() const;
};

} // namespace ws::testkit
