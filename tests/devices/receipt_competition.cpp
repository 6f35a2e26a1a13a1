/*
 * Builds the competition file used by the receipt tests: two species, two teams and three
 * weigh-ins, added in the order the header's W_ID list gives them. Every figure on the printed
 * receipts and in the totals rows comes from these rows.
 */
#include "receipt_competition.h"

namespace ws::testkit {

TReceiptCompetition::TReceiptCompetition() {
    AddSpecies(1, 1.5, "BASS");
    // CARP is inserted with raw SQL so that its S_POINTS can be NULL. The body tests rely on this
    // to drop the Specie_Points row.
    Exec("INSERT INTO SPECIES (S_ID, S_NAME, S_POINTS) VALUES (2, 'CARP', NULL)");
    AddTeam({.Id = 1, .Name = "Sharks"});
    AddTeam({.Id = 2, .Name = "Eels"});
    AddWeighIn({.Team = 1,
                .Species = 1,
                .Fish = 3,
                .Weight = 12.345,
                .Points = 25.5,
                .When = "2026-12-13 10:15:00",
                .Dead = 1,
                .Other = -1.5});
    AddWeighIn({.Team = 2,
                .Species = 2,
                .Fish = 1,
                .Weight = 2,
                .Points = 4,
                .When = "2026-12-13 11:00:00",
                .Short = 1,
                .Length = 45.5,
                .Late = 1,
                .Discard = 1});
    AddWeighIn({.Team = 1,
                .Species = 1,
                .Fish = 2,
                .Weight = 1.5,
                .Points = 3,
                .When = "2026-12-13 12:00:00"});
}

} // namespace ws::testkit
