// Writes a competition file for the browser tests into a station's competitions directory,
// with the production creation code, and prints its file name. Three teams with weigh-ins:
// Alpha leads with 30 points from weigh-in 1, Bravo has 20, Charlie 10. A team count after the
// directory adds that many more teams ("Team <id>", tag <id>) with one weigh-in each (for the
// benchmarks of large competitions).
#include "db/competition_schema.h"
#include "db/sql_operations.h"
#include "testkit/competition_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using ws::testkit::InsertSpecies;
using ws::testkit::InsertTeam;
using ws::testkit::InsertWeighIn;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <competitions directory>/ [more teams]\n", argv[0]);
        return 2;
    }
    ws::TValueOr<std::string> created = ws::CreateCompetitionDatabase({}, argv[1]);
    if (!created) {
        std::fprintf(stderr, "%s\n", created.Message().c_str());
        return 1;
    }
    const std::string& file = *created;
    std::vector<std::string> statements = {
        "UPDATE COMPETITION SET C_NAME = 'Browser Cup', C_VENUE = 'Test Lake', "
        "C_GRAND_PRIX_RULES = 'max=100\nmin=0\npointintervals=[1,100,1]\n'",
        InsertSpecies(1, 1, "BASS"),
        InsertTeam({.Id = 1, .Name = "Alpha", .Category = "ADULT", .Division = "North"}),
        InsertTeam({.Id = 2, .Name = "Bravo", .Category = "ADULT", .Division = "South"}),
        InsertTeam({.Id = 3, .Name = "Charlie", .Category = "JUNIOR", .Division = "South"}),
        InsertWeighIn({.Team = 1, .Weight = 3.5, .Points = 30, .When = "NOW", .Id = 1}),
        InsertWeighIn({.Team = 2, .Weight = 2.25, .Points = 20, .When = "NOW", .Id = 2}),
        InsertWeighIn({.Team = 3, .Weight = 1.125, .Points = 10, .When = "NOW", .Id = 3}),
    };
    for (const std::string& statement : statements)
        if (ws::TResult done = ws::ExecuteSQL(ws::DatabaseInfoFor(file), statement); !done) {
            std::fprintf(stderr, "%s\n", done.Message.c_str());
            return 1;
        }
    // The added teams go in as one script: a connection per statement takes minutes at 500.
    std::vector<std::string> added;
    const long long more = argc == 3 ? std::atoll(argv[2]) : 0;
    for (long long i = 0; i < more; ++i) {
        const long long id = 4 + i;
        added.push_back(InsertTeam({.Id = id,
                                    .Name = "Team " + std::to_string(id),
                                    .Category = i % 2 ? "ADULT" : "JUNIOR",
                                    .Division = i % 3 ? "North" : "South",
                                    .Tag = std::to_string(id)}));
        added.push_back(InsertWeighIn({.Team = id,
                                       .Fish = 1 + static_cast<int>(i % 5),
                                       .Weight = 0.5 + static_cast<double>(i % 97) / 10,
                                       .Points = static_cast<double>(i % 89),
                                       .When = "",
                                       .Id = id}));
    }
    for (std::string& row : added)
        row += ";";
    ws::TResult done =
        added.empty() ? ws::TResult::Success() : ws::RunSQLScript(ws::DatabaseInfoFor(file), added);
    if (!done) {
        std::fprintf(stderr, "%s\n", done.Message.c_str());
        return 1;
    }
    std::printf("%s\n", file.c_str());
    return 0;
}
