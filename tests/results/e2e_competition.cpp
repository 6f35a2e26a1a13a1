// Writes a competition file for the browser tests into a station's competitions directory,
// with the production creation code, and prints its file name. Three teams with weigh-ins:
// Alpha leads with 30 points from weigh-in 1, Bravo has 20, Charlie 10.
#include "db/competition_schema.h"
#include "db/sql_operations.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <competitions directory>/\n", argv[0]);
        return 2;
    }
    std::string file, error;
    if (!ws::CreateCompetitionDatabase(file, error, argv[1])) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const char* statements[] = {
        "UPDATE COMPETITION SET C_NAME = 'Browser Cup', C_VENUE = 'Test Lake', "
        "C_GRAND_PRIX_RULES = 'max=100\nmin=0\npointintervals=[1,100,1]\n'",
        "INSERT INTO SPECIES (S_ID, S_NAME, S_POINTS) VALUES (1, 'BASS', 1)",
        "INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_NAME, T_CATEGORY, T_DIVISION) VALUES "
        "(1, 1, 'Alpha', 'ADULT', 'North')",
        "INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_NAME, T_CATEGORY, T_DIVISION) VALUES "
        "(2, 2, 'Bravo', 'ADULT', 'South')",
        "INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_NAME, T_CATEGORY, T_DIVISION) VALUES "
        "(3, 3, 'Charlie', 'JUNIOR', 'South')",
        "INSERT INTO WEIGHIN (W_ID, W_TEAM_LINK, W_SPECIES_LINK, W_FISH, W_WEIGHT, W_POINTS) "
        "VALUES (1, 1, 1, 1, 3.5, 30)",
        "INSERT INTO WEIGHIN (W_ID, W_TEAM_LINK, W_SPECIES_LINK, W_FISH, W_WEIGHT, W_POINTS) "
        "VALUES (2, 2, 1, 1, 2.25, 20)",
        "INSERT INTO WEIGHIN (W_ID, W_TEAM_LINK, W_SPECIES_LINK, W_FISH, W_WEIGHT, W_POINTS) "
        "VALUES (3, 3, 1, 1, 1.125, 10)",
    };
    for (const char* statement : statements)
        if (!ws::ExecuteSQL(ws::DatabaseInfoFor(file), statement, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    std::printf("%s\n", file.c_str());
    return 0;
}
