// Cost of the pages that open competition files: the competition list (every file in the
// competitions directory is opened and read) by number of files, and the team edit page by
// number of teams.
#include "competition/comp_pages.h"
#include "competition/teams.h"
#include "db/competition_schema.h"
#include "db/sql_operations.h"
#include "support/station_paths.h"
#include "testkit/competition_file.h"
#include "testkit/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Returns an insert statement for a team named after its id, with its tag as the decimal text of
// tag; callers add the ";" themselves before running it as a script line.
std::string BenchTeam(int id, int tag) {
    return ws::testkit::InsertTeam(
        {.Id = id, .Name = "Team " + std::to_string(id), .Tag = std::to_string(tag)});
}

// One temporary station shared by both benchmarks through Station(). Its constructor points the
// station paths at the temp directory and creates the competitions directory there, so the list
// page reads only the files made here.
struct TBenchStation {
    ws::testkit::TempDir Directory;
    TBenchStation() {
        ws::SetStationPaths(ws::TStationPaths::At(Directory.Path().string()));
        std::filesystem::create_directories(ws::StationPaths()->Competitions());
    }
    // Makes competitions until there are count of them, each with teams teams.
    void Ensure(std::size_t count, int teams) {
        // Only ever adds files. When Files already holds count or more, nothing is made, and teams
        // applies only to files made by this call. For example, Arg(1) makes one file, then
        // Arg(10) makes nine more.
        while (Files.size() < count) {
            ws::TValueOr<std::string> created =
                ws::CreateCompetitionDatabase({}, ws::StationPaths()->Competitions());
            // Aborting keeps a failed setup from being measured with fewer files than the counter
            // reports.
            if (!created) std::abort();
            const std::string& file = *created;
            std::vector<std::string> script{"UPDATE COMPETITION SET C_NAME = 'Bench', C_DATE = "
                                            "'2026-01-01';"};
            for (int t = 1; t <= teams; ++t)
                script.push_back(BenchTeam(t, t) + ";");
            if (!ws::RunSQLScript(ws::DatabaseInfoFor(file), script)) std::abort();
            Files.push_back(file);
        }
    }
    std::vector<std::string> Files;
};

// Created on first call and kept for the whole process, so files made for one benchmark stay for
// the next.
TBenchStation& Station() {
    static TBenchStation station;
    return station;
}

void CompetitionList(benchmark::State& state) {
    Station().Ensure(static_cast<std::size_t>(state.range(0)), 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(ws::CompetitionListPage(""));
    state.counters["files"] = static_cast<double>(state.range(0));
}
BENCHMARK(CompetitionList)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void TeamEditPage(benchmark::State& state) {
    // Static, so the 200 teams go into the file once per process and not again on each later run
    // of this benchmark. In a full run CompetitionList runs first, so Ensure(1, 0) makes nothing
    // and the front file already has 30 teams, giving 230.
    static std::string file;
    if (file.empty()) {
        Station().Ensure(1, 0);
        file = Station().Files.front();
        std::vector<std::string> script;
        // Ids 1000 to 1199 stay clear of the ids 1 to 30 that Ensure inserts; the tags run 0 to
        // 199.
        for (int t = 1000; t < 1000 + 200; ++t)
            script.push_back(BenchTeam(t, t % 1000) + ";");
        if (!ws::RunSQLScript(ws::DatabaseInfoFor(file), script)) std::abort();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ws::TeamEditPage(file));
}
BENCHMARK(TeamEditPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
