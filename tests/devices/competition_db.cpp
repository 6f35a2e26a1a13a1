/*
 * Builds a competition database file for the device tests, named after TestCompetitionGuid inside
 * the given directory and optionally filled with a small set of sample weigh-ins. Failures come
 * back as false with the reason in error, and file is set even then.
 */
#include "competition_db.h"

#include "db/competition_schema.h"
#include "db/database_info.h"
#include "db/sql_operations.h"

#include <vector>

namespace ws::devtest {

bool CreateCompetitionFile(const testkit::TempDir& dir, bool withWeighIns, std::string& file,
                           std::string& error) {
    file = dir.File(std::string(TestCompetitionGuid) + ".FDB");
    if (!CreateCompetitionDatabase(file, error)) return false;
    if (!withWeighIns) return true;
    // Two species (one with null points), two teams and three weigh-ins, two of them for Sharks
    // with bass; the first failing insert stops the loop and returns its error.
    const std::vector<std::string> rows = {
        "INSERT INTO SPECIES (S_ID, S_NAME, S_POINTS) VALUES (1, 'BASS', 1.5)",
        "INSERT INTO SPECIES (S_ID, S_NAME, S_POINTS) VALUES (2, 'CARP', NULL)",
        "INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_NAME) VALUES (1, 1, 'Sharks')",
        "INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_NAME) VALUES (2, 2, 'Eels')",
        "INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK, W_WHEN, W_FISH, W_DEAD, W_SHORT, "
        "W_LENGTH, W_WEIGHT, W_LATE, W_OTHER, W_POINTS, W_DISCARD) VALUES "
        "(1, 1, '2026-12-13 10:15:00', 3, 1, 0, 0, 12.345, 0, -1.5, 25.5, 0)",
        "INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK, W_WHEN, W_FISH, W_DEAD, W_SHORT, "
        "W_LENGTH, W_WEIGHT, W_LATE, W_OTHER, W_POINTS, W_DISCARD) VALUES "
        "(2, 2, '2026-12-13 11:00:00', 1, 0, 1, 45.5, 2, 1, 0, 4, 1)",
        "INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK, W_WHEN, W_FISH, W_DEAD, W_SHORT, "
        "W_LENGTH, W_WEIGHT, W_LATE, W_OTHER, W_POINTS, W_DISCARD) VALUES "
        "(1, 1, '2026-12-13 12:00:00', 2, 0, 0, 0, 1.5, 0, 0, 3, 0)",
    };
    TDatabaseInfo info = DatabaseInfoFor(file);
    for (const auto& row : rows)
        if (!ExecuteSQL(info, row, error)) return false;
    return true;
}

} // namespace ws::devtest
