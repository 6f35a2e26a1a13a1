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
#include "results/results_report.h"
#include "scoring/tour_points.h"
#include "testkit/competition_file.h"
#include "testkit/temp_dir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <time.h>

namespace ws {
namespace {

class TBenchFiles {
  public:
    // asBefore: without the indexes added for the refresh.
    std::string For(int teams, bool asBefore, std::string& error) {
        auto key = std::make_pair(teams, asBefore);
        auto found = files_.find(key);
        if (found != files_.end()) return found->second;
        std::string file = bench::MakeBenchCompetition(dir_.Path().string() + "/", teams, error);
        if (!file.empty() && asBefore) {
            if (TResult dropped = ExecuteSQL(DatabaseInfoFor(file), "DROP INDEX IDX_TEAM_DIVISION");
                !dropped) {
                error = dropped.Message;
                return {};
            }
        }
        if (!file.empty()) files_[key] = file;
        return file;
    }

  private:
    testkit::TempDir dir_;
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
    if (CurrentCompetition()->CompInfo.Fragment(TResultsPage::Overall).find("Team 1") ==
        std::string::npos)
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

// The tour points after a weigh-in that takes the last team to the top, so every team moves down
// a place and has its value written (timed); the weigh-in is then discarded again (not timed).
void BM_TourPointsAfterALeap(benchmark::State& state) {
    std::string file = Prepare(state);
    if (file.empty()) return;
    TCompRec record = GetCompInfo(file);
    TDatabaseHolder holder;
    (void)holder.Hold(file);
    const TDatabaseInfo info = DatabaseInfoFor(file);
    std::string error;
    long long last = 0;
    {
        TfbConnection db(info);
        if (db.OpenQuery("SELECT FIRST 1 T_ID FROM TEAM ORDER BY T_TOTALPOINTS, T_ID"))
            last = db.AsInteger(0);
    }
    (void)ComputeTourPoints(info, record.GPRules);
    for (auto _ : state) {
        state.PauseTiming();
        if (TResult added = ExecuteSQL(
                info,
                testkit::InsertWeighIn(
                    {.Team = last, .Weight = 1, .Points = 100000, .When = "2026-06-01 09:00:00"}));
            !added)
            state.SkipWithError(added.Message.c_str());
        state.ResumeTiming();
        TResult tour = ComputeTourPoints(info, record.GPRules);
        if (!tour) state.SkipWithError(tour.Message.c_str());
        state.PauseTiming();
        (void)ExecuteSQL(info, "UPDATE WEIGHIN SET W_DISCARD = 1 WHERE W_POINTS = 100000");
        (void)ComputeTourPoints(info, record.GPRules);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TourPointsAfterALeap)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(10);

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// CPU time of the calling thread; the embedded engine runs a statement on its caller's thread.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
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

// The statements the refresh runs now, besides the tour points, as the report source builds them.
std::vector<std::string> CurrentRefreshStatements(const std::string& file, const TCompRec& record) {
    TTourRules rules(record.GPRules);
    TReportOptions options;
    options.WithAnglers = record.TeamMax != "1";
    options.TeamIds = options.WithAnglers;
    std::vector<std::string> statements{
        FishDaysStatement, AnglerNamesStatement, LinkedTeamsStatement,
        DaySumsStatement(TReportKind::rkOverall), DaySumsStatement(TReportKind::rkDivisionDaily)};
    TfbConnection db(DatabaseInfoFor(file));
    if (db.OpenQuery(FishDaysStatement))
        for (; !db.Eof(); db.Next())
            options.Days.push_back(db.AsString(0));
    db.CloseQuery();
    for (TReportKind kind :
         {TReportKind::rkStatistics, TReportKind::rkOverall, TReportKind::rkCategory,
          TReportKind::rkWeighed, TReportKind::rkDivisionTeams, TReportKind::rkDivisionDaily,
          TReportKind::rkHeaviestFish, TReportKind::rkHeaviestFishByCategory,
          TReportKind::rkHeaviestFishBySpecies, TReportKind::rkHeaviestBag,
          TReportKind::rkHeaviestBagByCategory, TReportKind::rkDailyBags,
          TReportKind::rkTopTenBags}) {
        TReportOptions forKind = options;
        forKind.DayKeys = HasDayColumns(kind);
        if (!HasDayColumns(kind)) forKind.Days.clear();
        statements.push_back(ReportStatement(kind, rules, forKind));
    }
    statements.push_back(LastWeighedStatement);
    statements.push_back("SELECT MAX(f.W_ID) as WID FROM WEIGHIN f");
    for (const auto& statement : DashboardStatements(record))
        statements.push_back(statement);
    return statements;
}

// The same for the statements as they run now, on one attachment; argument 1 times each twice
// in one transaction to tell preparing and first reads from the rest.
void BM_ProfileCurrentStatements(benchmark::State& state) {
    std::string file = Prepare(state);
    if (file.empty()) return;
    TCompRec record = GetCompInfo(file);
    auto statements = CurrentRefreshStatements(file, record);
    TfbConnection db(DatabaseInfoFor(file));
    for (auto _ : state) {
        long long sum = 0;
        double cpuSum = 0;
        for (std::size_t i = 0; i < statements.size(); ++i) {
            auto start = std::chrono::steady_clock::now();
            double cpu = ThreadCpuMilliseconds();
            int rows = 0;
            if (db.OpenQuery(statements[i])) {
                for (; !db.Eof(); db.Next())
                    ++rows;
                db.CloseQuery();
            } else {
                std::fprintf(stderr, "failed: %s\n", db.ErrorMessage().c_str());
            }
            long long ms = MillisecondsSince(start);
            cpu = ThreadCpuMilliseconds() - cpu;
            sum += ms;
            cpuSum += cpu;
            std::fprintf(stderr, "%2zu %5d rows %6lld ms %6.1f ms cpu  %.80s\n", i, rows, ms, cpu,
                         statements[i].c_str());
        }
        std::fprintf(stderr, "sum %lld ms, %.1f ms cpu\n", sum, cpuSum);
        (void)db.Commit();
    }
}
BENCHMARK(BM_ProfileCurrentStatements)->Arg(500)->Iterations(2);

// Where the refresh as it runs now spends its time: each step once (tour points, each report
// on the shared source, the last weigh-in, the dashboard), printed with its duration.
void BM_ProfileRefreshSteps(benchmark::State& state) {
    std::string file = Prepare(state);
    if (file.empty()) return;
    TCompRec record = GetCompInfo(file);
    PublishCurrentCompetition({file, record});
    TDatabaseHolder holder;
    (void)holder.Hold(file);
    for (auto _ : state) {
        auto total = std::chrono::steady_clock::now();
        auto start = total;
        double cpu = ThreadCpuMilliseconds(), totalCpu = cpu;
        auto step = [&start, &cpu](const char* name, std::size_t bytes) {
            double now = ThreadCpuMilliseconds();
            std::fprintf(stderr, "%-28s %8zu bytes %6lld ms %7.1f ms cpu\n", name, bytes,
                         MillisecondsSince(start), now - cpu);
            start = std::chrono::steady_clock::now();
            cpu = ThreadCpuMilliseconds();
        };
        TfbConnection connection(DatabaseInfoFor(file));
        TResult tour = ComputeTourPoints(connection, record.GPRules);
        step("tour points", tour ? 0 : 1);
        {
            TReportSource reports(connection, record);
            const std::pair<const char*, TReportKind> kinds[] = {
                {"statistics", TReportKind::rkStatistics},
                {"overall", TReportKind::rkOverall},
                {"category", TReportKind::rkCategory},
                {"weighed", TReportKind::rkWeighed},
                {"division teams", TReportKind::rkDivisionTeams},
                {"division daily", TReportKind::rkDivisionDaily},
                {"heaviest fish", TReportKind::rkHeaviestFish},
                {"heaviest fish by category", TReportKind::rkHeaviestFishByCategory},
                {"heaviest fish by species", TReportKind::rkHeaviestFishBySpecies},
                {"heaviest bag", TReportKind::rkHeaviestBag},
                {"heaviest bag by category", TReportKind::rkHeaviestBagByCategory},
                {"daily bags", TReportKind::rkDailyBags},
                {"top ten bags", TReportKind::rkTopTenBags},
            };
            for (const auto& [name, kind] : kinds)
                step(name, reports.Report(kind).size());
        }
        step("last weighed", LastWeighedTable(connection).size());
        step("last weigh-in id", ReadLastWeighInID(connection).size());
        TDashboard dashboard = ComputeDashboard(connection, record);
        step("dashboard", dashboard.EverybodyDetail.size());
        (void)connection.Commit();
        step("commit", 0);
        step("record reload", GetCompInfo(file).TeamList.size());
        std::fprintf(stderr, "total %lld ms, %.1f ms cpu\n", MillisecondsSince(total),
                     ThreadCpuMilliseconds() - totalCpu);
    }
    PublishCurrentCompetition({});
}
BENCHMARK(BM_ProfileRefreshSteps)->Arg(500)->Iterations(3);

// One statement of the refresh as it runs now, over and over (argument: its number in the list
// BM_ProfileCurrentStatements prints), for a profiler.
void BM_ProfileOneStatement(benchmark::State& state) {
    std::string error;
    std::string file = Files().For(500, false, error);
    TCompRec record = GetCompInfo(file);
    PublishCurrentCompetition({file, record});
    auto statements = CurrentRefreshStatements(file, record);
    const std::string& statement = statements[static_cast<std::size_t>(state.range(0))];
    TfbConnection db(DatabaseInfoFor(file));
    for (auto _ : state) {
        if (db.OpenQuery(statement))
            for (; !db.Eof(); db.Next()) {
            }
        db.CloseQuery();
    }
    PublishCurrentCompetition({});
}
BENCHMARK(BM_ProfileOneStatement)->DenseRange(0, 27)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// One report as the refresh writes it, over and over, each time on a new source (so with the
// reads it shares with other reports), for a profiler (argument: the report kind).
void BM_ProfileOneReport(benchmark::State& state) {
    std::string error;
    std::string file = Files().For(500, false, error);
    TCompRec record = GetCompInfo(file);
    PublishCurrentCompetition({file, record});
    TfbConnection db(DatabaseInfoFor(file));
    std::size_t bytes = 0;
    for (auto _ : state) {
        TReportSource reports(db, record);
        bytes += reports.Report(static_cast<TReportKind>(state.range(0))).size();
    }
    benchmark::DoNotOptimize(bytes);
    PublishCurrentCompetition({});
}
BENCHMARK(BM_ProfileOneReport)->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// CPU time is the whole process's, the engine's own threads included.
#define TEAM_SIZES                                                                                 \
    ->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
BENCHMARK(BM_RefreshResultsAndDashboard) TEAM_SIZES;
BENCHMARK(BM_RefreshResultsAndDashboardHeld) TEAM_SIZES;
BENCHMARK(BM_SameStatementsOneAttachment) TEAM_SIZES;
BENCHMARK(BM_TourPointsOnly) TEAM_SIZES;

} // namespace
} // namespace ws

BENCHMARK_MAIN();
