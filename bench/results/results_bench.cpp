// The results refresh (tour points, every cached fragment, the dashboard) against the statements
// as first written, run on one attachment that is already open, on a copy of the file without
// the indexes added for the refresh: the tour points stored with one statement per team, every
// report and dashboard statement as it was. 50, 500 and 2,000 teams with six weigh-ins per team
// over three days.
#include "bench_competition.h"
#include "competition/comp_info.h"
#include "testkit/plain_report_statements.h"

#include "competition/current_competition.h"
#include "db/database_holder.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "results/dashboard.h"
#include "results/refresh.h"
#include "results/report_statements.h"
#include "results/results_fragments.h"
#include "scoring/tour_points.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace ws {
namespace {

class TBenchFiles {
  public:
    TBenchFiles() {
        char pattern[] = "/tmp/ws-results-bench-XXXXXX";
        if (char* made = mkdtemp(pattern)) dir_ = std::string(made) + "/";
    }
    ~TBenchFiles() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    // asBefore: without the indexes added for the refresh.
    std::string For(int teams, bool asBefore, std::string& error) {
        auto key = std::make_pair(teams, asBefore);
        auto found = files_.find(key);
        if (found != files_.end()) return found->second;
        std::string file = bench::MakeBenchCompetition(dir_, teams, error);
        if (!file.empty() && asBefore &&
            !ExecuteSQL(DatabaseInfoFor(file), "DROP INDEX IDX_TEAM_DIVISION", error))
            return {};
        if (!file.empty()) files_[key] = file;
        return file;
    }

  private:
    std::string dir_;
    std::map<std::pair<int, bool>, std::string> files_;
};

TBenchFiles& Files() {
    static TBenchFiles files;
    return files;
}

// Argument: teams.
std::string Prepare(benchmark::State& state, bool asBefore = false) {
    std::string error;
    std::string file = Files().For(static_cast<int>(state.range(0)), asBefore, error);
    if (file.empty()) state.SkipWithError(error.c_str());
    return file;
}

// What one refresh ran before it was made faster, besides the tour points: the anchor.
std::vector<std::string> RefreshStatements(const TCompRec& record) {
    const std::string& file = CurrentCompetition()->CompFile;
    std::vector<std::string> statements = testkit::PlainRefreshStatements(file, record);
    statements.push_back(LastWeighedStatement);
    statements.push_back("SELECT MAX(f.W_ID) as WID FROM WEIGHIN f");
    for (const auto& statement : testkit::PlainDashboardStatements(record))
        statements.push_back(statement);
    return statements;
}

void BM_RefreshResultsAndDashboard(benchmark::State& state) {
    std::string file = Prepare(state);
    if (file.empty()) return;
    PublishCurrentCompetition({file, GetCompInfo(file)});
    for (auto _ : state)
        RefreshResultsAndDashboard(file);
    if (CurrentCompetition()->CompInfo.ResultsHtml.find("Team 1") == std::string::npos)
        state.SkipWithError("no results were published");
    PublishCurrentCompetition({});
}

// The same with the file held open the way the station can hold its current competition.
void BM_RefreshResultsAndDashboardHeld(benchmark::State& state) {
    std::string file = Prepare(state);
    if (file.empty()) return;
    TDatabaseHolder holder;
    if (!holder.Hold(file)) state.SkipWithError("cannot hold the file");
    PublishCurrentCompetition({file, GetCompInfo(file)});
    for (auto _ : state)
        RefreshResultsAndDashboard(file);
    PublishCurrentCompetition({});
}

// The tour points as they were stored: the standings read, then one update per team and the
// one for tagged teams without fish, each its own statement (the values are the current ones).
std::vector<std::string> TourPointsStatements(TfbConnection& db) {
    std::vector<std::string> statements{
        " SELECT a.T_ID,  a.T_TAG, T_OTHER, a.T_TOTALPOINTS,a.T_FISH FROM TEAM a order by "
        "a.T_TOTALPOINTS desc,a.T_FISH desc"};
    if (db.OpenQuery("SELECT T_ID, T_GPPOINTS FROM TEAM"))
        for (; !db.Eof(); db.Next())
            statements.push_back("UPDATE TEAM SET T_GPPOINTS = " + SQLQuote(db.AsString(1)) +
                                 " WHERE T_ID = " + SQLQuote(db.AsString(0)) + ";");
    db.CloseQuery();
    statements.push_back("UPDATE TEAM SET T_GPPOINTS = T_GPPOINTS + 0.000000 WHERE T_TAG <> '' "
                         "and  coalesce(T_FISH,0)=0;");
    return statements;
}

void BM_SameStatementsOneAttachment(benchmark::State& state) {
    std::string file = Prepare(state, true);
    if (file.empty()) return;
    TCompRec record = GetCompInfo(file);
    if (TResult tour = ComputeTourPoints(DatabaseInfoFor(file), record.GPRules); !tour)
        state.SkipWithError(("tour points failed: " + tour.Message).c_str());
    PublishCurrentCompetition({file, record});
    auto statements = RefreshStatements(record);
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.Connect()) state.SkipWithError("cannot attach");
    auto tourPoints = TourPointsStatements(db);
    std::size_t cells = 0;
    for (auto _ : state) {
        if (db.OpenQuery(tourPoints.front()))
            for (; !db.Eof(); db.Next())
                cells += db.AsString(0).size();
        db.CloseQuery();
        for (std::size_t i = 1; i < tourPoints.size(); ++i) {
            if (!db.ExecSQL(tourPoints[i])) state.SkipWithError(db.ErrorMessage().c_str());
            db.CloseQuery();
        }
        if (!db.Commit()) state.SkipWithError("commit failed");
        for (const auto& statement : statements) {
            if (!db.OpenQuery(statement)) continue;
            for (; !db.Eof(); db.Next())
                for (int f = 0; f < db.FieldCount(); ++f)
                    cells += db.AsString(f).size();
            db.CloseQuery();
        }
        if (!db.Commit()) state.SkipWithError("commit failed");
    }
    benchmark::DoNotOptimize(cells);
    state.counters["statements"] = static_cast<double>(statements.size() + tourPoints.size());
    PublishCurrentCompetition({});
}

void BM_TourPointsOnly(benchmark::State& state) {
    std::string file = Prepare(state);
    if (file.empty()) return;
    TCompRec record = GetCompInfo(file);
    for (auto _ : state) {
        TResult tour = ComputeTourPoints(DatabaseInfoFor(file), record.GPRules);
        if (!tour) state.SkipWithError(tour.Message.c_str());
    }
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// Where a refresh spends its time: each statement once, printed with its rows and duration.
void BM_ProfileStatements(benchmark::State& state) {
    std::string file = Prepare(state);
    if (file.empty()) return;
    TCompRec record = GetCompInfo(file);
    PublishCurrentCompetition({file, record});
    auto statements = RefreshStatements(record);
    TfbConnection db(DatabaseInfoFor(file));
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        TResult tour = ComputeTourPoints(DatabaseInfoFor(file), record.GPRules);
        std::fprintf(stderr, "tour points %lld ms\n", MillisecondsSince(start));
        for (std::size_t i = 0; i < statements.size(); ++i) {
            start = std::chrono::steady_clock::now();
            int rows = 0;
            if (db.OpenQuery(statements[i])) {
                for (; !db.Eof(); db.Next())
                    ++rows;
                db.CloseQuery();
            }
            std::fprintf(stderr, "%2zu %5d rows %6lld ms  %.70s\n", i, rows,
                         MillisecondsSince(start), statements[i].c_str());
        }
    }
    PublishCurrentCompetition({});
}
BENCHMARK(BM_ProfileStatements)->Arg(500)->Iterations(1);

#define TEAM_SIZES ->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_RefreshResultsAndDashboard) TEAM_SIZES;
BENCHMARK(BM_RefreshResultsAndDashboardHeld) TEAM_SIZES;
BENCHMARK(BM_SameStatementsOneAttachment) TEAM_SIZES;
BENCHMARK(BM_TourPointsOnly) TEAM_SIZES;

} // namespace
} // namespace ws

BENCHMARK_MAIN();
