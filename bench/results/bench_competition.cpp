#include "bench_competition.h"

#include "db/competition_schema.h"
#include "db/sql_operations.h"

namespace ws::bench {
namespace {

constexpr int WeighInsPerTeam = 6;
constexpr int Days = 3;
const char* const Categories[] = {"ADULT", "JUNIOR", "LADIES", "SENIOR"};
const char* const Divisions[] = {"North", "South", "East", "West", "Central"};

bool FillCompetition(TfbConnection& db, int teams) {
    auto run = [&db](const std::string& sql) {
        bool ok = db.ExecSQL(sql);
        db.CloseQuery();
        return ok;
    };
    if (!run("UPDATE COMPETITION SET C_NAME = 'Bench Cup', C_VENUE = 'Bench Lake', C_TEAM_MAX = "
             "2, C_GRAND_PRIX_RULES = 'max=100\nmin=0\ndeadfish=-1\nfishweight=1\n"
             "pointintervals=[1,100,1]\n'"))
        return false;
    for (int s = 1; s <= 3; ++s)
        if (!run("INSERT INTO SPECIES (S_ID, S_NAME, S_POINTS) VALUES (" + std::to_string(s) +
                 ", 'SPECIES" + std::to_string(s) + "', 1)"))
            return false;
    for (int t = 1; t <= teams; ++t) {
        std::string id = std::to_string(t);
        if (!run("INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_NAME, T_CATEGORY, T_DIVISION, "
                 "T_TAG) VALUES (" +
                 id + ", " + id + ", 'Team " + id + "', '" + Categories[t % 4] + "', '" +
                 Divisions[t % 5] + "', '" + id + "')"))
            return false;
        for (int a = 1; a <= 2; ++a)
            if (!run("INSERT INTO ANGLERS (A_TEAM_LINK, A_NAME) VALUES (" + id + ", 'Angler " + id +
                     "-" + std::to_string(a) + "')"))
                return false;
        for (int w = 0; w < WeighInsPerTeam; ++w) {
            int fish = 1 + (t + w) % 3;
            double weight = 0.5 + ((t * 7 + w * 13) % 400) / 100.0;
            std::string day = "2026-06-0" + std::to_string(1 + w % Days);
            std::string discard = (t % 10 == 0 && w == 0) ? "1" : "0";
            if (!run("INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK, W_FISH, W_DEAD, "
                     "W_WEIGHT, W_POINTS, W_WHEN, W_DISCARD) VALUES (" +
                     id + ", " + std::to_string(1 + w % 3) + ", " + std::to_string(fish) + ", " +
                     std::to_string(w % 2) + ", " + std::to_string(weight) + ", " +
                     std::to_string(fish + weight) + ", '" + day + " 1" + std::to_string(w) +
                     ":00:00', " + discard + ")"))
                return false;
        }
    }
    return true;
}

} // namespace

std::string MakeBenchCompetition(const std::string& directory, int teams, std::string& error) {
    TValueOr<std::string> created = CreateCompetitionDatabase({}, directory);
    if (!created) {
        error = created.Message();
        return {};
    }
    const std::string& file = *created;
    TResult filled = RunInTransactionWithRetry(
        DatabaseInfoFor(file), [teams](TfbConnection& db) { return FillCompetition(db, teams); });
    if (!filled) {
        error = filled.Message;
        return {};
    }
    return file;
}

} // namespace ws::bench
