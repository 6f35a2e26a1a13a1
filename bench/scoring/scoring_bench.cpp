// Recalculating every weigh-in and computing tour points on a prepared competition file,
// each next to the same number of plain UPDATE statements on one attachment.
#include "db/competition_schema.h"
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "scoring/formula.h"
#include "scoring/recalc.h"
#include "scoring/tour_points.h"
#include "scoring/tour_rules.h"
#include "testkit/competition_file.h"
#include "testkit/temp_dir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <time.h>
#include <vector>

namespace {

using namespace ws;

// Used both as the row counts reported by the benchmarks and as loop bounds; the labels printed at
// the end of main spell out 500 and 5000, so they go stale if these change.
constexpr int TeamCount = 500;
constexpr int WeighInCount = 5000;
// Rules handed to ComputeTourPoints by BM_ComputeTourPoints, one key=value setting per line.
const char* TourRulesText = "max=600\nmin=0\npointintervals=[1,100,2],[101,1000,1]\ntie=1\n"
                            "bonusfrequency=1\nbonusbigfish=3\nbonusbigbag=2\ndailywinner=1\n"
                            "attendancebonus=1\nnofishbonustype=2\n";

// Wall and process CPU seconds summed over every run of a benchmark, and the number of runs.
struct TSpent {
    double Wall = 0;
    double Cpu = 0;
    int Runs = 0;
};
// Keyed by the name each benchmark passes to Timed; PrintRatio looks entries up by the same
// strings, and every repetition adds to the same entry.
std::map<std::string, TSpent> Spent;

// Whole-process CPU time, so work done on any thread the engine starts is counted too.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Built once through File(); the constructor creates an empty competition database in a temporary
// directory and fills it, and directory_ is declared before info_ because the constructor needs
// its path first.
class TPreparedFile {
  public:
    TPreparedFile() {
        std::string file = directory_.File("0123456789abcdef0123456789abcdef.FDB");
        if (TValueOr<std::string> created = CreateCompetitionDatabase(file); !created)
            Fail(created.Message());
        info_ = DatabaseInfoFor(file);
        Fill();
    }
    const TDatabaseInfo& Info() const { return info_; }

  private:
    // Exits the whole process, since no benchmark can run without the prepared file.
    [[noreturn]] static void Fail(const std::string& error) {
        std::fprintf(stderr, "preparing the competition file failed: %s\n", error.c_str());
        std::exit(1);
    }

    void Fill() {
        // All rows go in one transaction; each loop stops at the first failed statement, and the
        // lambda returns that result.
        TResult filled = RunInTransactionWithRetry(info_, [](TfbConnection& db) {
            bool ok = db.ExecSQL("UPDATE COMPETITION SET C_DEAD_POINTS = -1, C_SHORT_POINTS = "
                                 "-1.5, C_LENGTH_POINTS = 0, C_WEIGHT_POINTS = 1, "
                                 "C_LATE_POINTS = -2");
            db.CloseQuery();
            for (int s = 1; ok && s <= 5; ++s) {
                ok = db.ExecSQL(testkit::InsertSpecies(s, s, "S" + std::to_string(s)));
                db.CloseQuery();
            }
            // Category cycles through t % 4, so team 6 gets "C2" and team 8 gets "C0"; each tag is
            // unique.
            for (int t = 1; ok && t <= TeamCount; ++t) {
                ok = db.ExecSQL(testkit::InsertTeam({.Id = t,
                                                     .Category = "C" + std::to_string(t % 4),
                                                     .Tag = "T" + std::to_string(t)}));
                db.CloseQuery();
            }
            for (int w = 0; ok && w < WeighInCount; ++w) {
                // Every tenth team weighs nothing; weights repeat so that totals tie.
                int team = 1 + (w * 7) % TeamCount;
                // Team 10 from the example above becomes 9, so teams numbered by tens never weigh
                // in and the team just below each gets twice as many weigh-ins.
                if (team % 10 == 0) team = team - 1;
                // Weight is w % 40 quarters, from 0 to 9.75, so every fortieth weigh-in weighs
                // nothing; the day cycles over three, and every seventh weigh-in counts fish as
                // dead.
                ok = db.ExecSQL(testkit::InsertWeighIn(
                    {.Team = team,
                     .Species = 1 + w % 5,
                     .Fish = 1 + w % 3,
                     .Weight = w % 40 * 0.25,
                     .When = "2026-06-0" + std::to_string(1 + w % 3) + " 10:00",
                     .Dead = w % 7 == 0}));
                db.CloseQuery();
            }
            return ok;
        });
        if (!filled) Fail(filled.Message);
    }

    testkit::TempDir directory_;
    TDatabaseInfo info_;
};

TPreparedFile& File() {
    static TPreparedFile file;
    return file;
}

template <typename Work>
void Timed(benchmark::State& state, const char* name, int rows, Work work) {
    // Taken once, before the loop, so the lookup is outside the timed work; wall and CPU are
    // measured around work alone.
    TSpent& spent = Spent[name];
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = CpuSeconds();
        work(state);
        spent.Cpu += CpuSeconds() - cpuStart;
        spent.Wall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++spent.Runs;
    }
    // Set after the loop, so it reports the fixed row count, not anything the work returned.
    state.counters["rows"] = rows;
}

void BM_RecalcAll(benchmark::State& state) {
    const TDatabaseInfo& info = File().Info();
    Timed(state, "RecalcAll", WeighInCount, [&](benchmark::State& s) {
        if (TResult recalc = RecalcAll(info, DefaultFormula); !recalc)
            s.SkipWithError(recalc.Message.c_str());
    });
}

// The same number of single-row updates, each committed like a recalculated weigh-in.
void BM_PlainWeighInUpdates(benchmark::State& state) {
    const TDatabaseInfo& info = File().Info();
    Timed(state, "PlainWeighInUpdates", WeighInCount, [&](benchmark::State& s) {
        // A new attachment each run, so connecting is part of the time.
        TfbConnection db(info);
        for (int id = 1; id <= WeighInCount; ++id) {
            bool ok = db.ExecSQL("UPDATE WEIGHIN SET W_POINTS = " + SQLQuote("  12.5000") +
                                 " WHERE W_ID = " + SQLQuote(std::to_string(id)) + ";");
            db.CloseQuery();
            // One commit per row, 5000 in a run; on the first failure the rest of that run is
            // skipped.
            if (!ok || !db.Commit()) {
                s.SkipWithError(db.ErrorMessage().c_str());
                return;
            }
        }
    });
}

// The formula alone for as many weigh-ins: parsed once, as RecalcAll does, and parsed per row.
void BM_FormulaParsedOnce(benchmark::State& state) {
    Timed(state, "FormulaOnce", WeighInCount, [](benchmark::State&) {
        // Parsed before the loop, so only evaluation repeats; numdead cycles 0, 1, 2 below.
        TPointsFormula formula(DefaultFormula);
        TWeighInValues values{.numfish = 3, .valweight = 2.5, .pntweight = 1, .pntspecies = 2};
        for (int row = 0; row < WeighInCount; ++row) {
            values.numdead = row % 3;
            benchmark::DoNotOptimize(formula.CalcPoints(values));
        }
    });
}

void BM_FormulaParsedPerRow(benchmark::State& state) {
    Timed(state, "FormulaPerRow", WeighInCount, [](benchmark::State&) {
        TWeighInValues values{.numfish = 3, .valweight = 2.5, .pntweight = 1, .pntspecies = 2};
        for (int row = 0; row < WeighInCount; ++row) {
            values.numdead = row % 3;
            // Takes the formula text, so parsing happens inside every one of the 5000 calls.
            benchmark::DoNotOptimize(CalcPoints(DefaultFormula, values));
        }
    });
}

void BM_ComputeTourPoints(benchmark::State& state) {
    const TDatabaseInfo& info = File().Info();
    Timed(state, "TourPoints", TeamCount, [&](benchmark::State& s) {
        TResult result = ComputeTourPoints(info, TourRulesText);
        if (!result) s.SkipWithError(result.Message.c_str());
    });
}

// One UPDATE per team on one attachment, committed together like the tour points batch.
void BM_PlainTeamUpdates(benchmark::State& state) {
    const TDatabaseInfo& info = File().Info();
    Timed(state, "UpdateTeams", TeamCount, [&](benchmark::State& s) {
        TfbConnection db(info);
        for (int id = 1; id <= TeamCount; ++id) {
            bool ok = db.ExecSQL("UPDATE TEAM SET T_GPPOINTS = " + SQLQuote("98.5") +
                                 " WHERE T_ID = " + SQLQuote(std::to_string(id)) + ";");
            db.CloseQuery();
            if (!ok) {
                s.SkipWithError(db.ErrorMessage().c_str());
                return;
            }
        }
        // A single commit after all 500 updates.
        if (!db.Commit()) s.SkipWithError(db.ErrorMessage().c_str());
    });
}

// Runs of the compared benchmarks are interleaved at random (see main) so that the load of
// other processes on the disk falls on both alike.
BENCHMARK(BM_RecalcAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PlainWeighInUpdates)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FormulaParsedOnce)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_FormulaParsedPerRow)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ComputeTourPoints)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PlainTeamUpdates)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// Prints mean wall and CPU per run for measured against baseline; a ratio above 1 means measured
// was slower. E.g. 3.0 s wall over 3 runs gives 1000 ms.
void PrintRatio(const char* what, const char* measured, const char* baseline) {
    // Entries are absent when a benchmark was filtered out; checking count first keeps operator[]
    // below from adding empty ones.
    if (!Spent.count(measured) || !Spent.count(baseline)) return;
    const TSpent& m = Spent[measured];
    const TSpent& b = Spent[baseline];
    if (m.Runs == 0 || b.Runs == 0) return;
    double mWall = m.Wall / m.Runs, bWall = b.Wall / b.Runs;
    double mCpu = m.Cpu / m.Runs, bCpu = b.Cpu / b.Runs;
    std::printf("%s\n  wall %9.1f ms vs %9.1f ms  ratio %.2f\n  cpu  %9.1f ms vs %9.1f ms  "
                "ratio %.2f\n",
                what, mWall * 1000, bWall * 1000, mWall / bWall, mCpu * 1000, bCpu * 1000,
                mCpu / bCpu);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Inserted right after the program name, so the flags given on the command line follow it.
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    // Initialize takes out the flags it recognizes and lowers count.
    benchmark::Initialize(&count, args.data());
    // Builds and fills the competition file before any benchmark starts, so preparing it is never
    // timed.
    File();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nMeans per run, against the same number of plain UPDATE statements:\n");
    // Each name pair here has to match a string passed to Timed, or the line is silently skipped.
    PrintRatio("RecalcAll, 5000 weigh-ins, one commit each", "RecalcAll", "PlainWeighInUpdates");
    PrintRatio("Formula parsed once, 5000 evaluations, against RecalcAll", "FormulaOnce",
               "RecalcAll");
    PrintRatio("Formula parsed per row against parsed once", "FormulaPerRow", "FormulaOnce");
    PrintRatio("ComputeTourPoints, 500 teams, one batch", "TourPoints", "UpdateTeams");
    return 0;
}
