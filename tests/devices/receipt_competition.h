#pragma once
// The receipt tests' competition file: two teams, two species and three weigh-ins.
//
//   W_ID 1: Sharks, BASS (1.5 points), 3 fish, 1 dead, length 0, 12.345 kg, other -1.5,
//           25.5 points, 2026-12-13 10:15:00
//   W_ID 2: Eels, CARP (no species points), 1 fish, 1 short, length 45.5, 2 kg, late 1,
//           4 points, discarded, 2026-12-13 11:00:00
//   W_ID 3: Sharks, BASS, 2 fish, 1.5 kg, 3 points, 2026-12-13 12:00:00
//   Sharks' totals: 5 fish, 1 dead, 0 short, 0 late, other -1.5, 13.845 kg, 28.5 points.
#include "testkit/competition_file.h"

namespace ws::testkit {

class TReceiptCompetition : public TCompetitionFile {
  public:
    TReceiptCompetition();
};

} // namespace ws::testkit
