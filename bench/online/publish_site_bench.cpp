// Building the published results site of the bench competition at 50 and 500 teams, part by
// part as each publish builds it (every report, the dashboard and results.json; then a page
// per team): the work before the objects whose bytes changed are sent. Counters: the part's
// objects and their gzip bytes.
#include "bench/results/bench_competition.h"
#include "competition/comp_info.h"
#include "competition/current_competition.h"
#include "http/compression.h"
#include "online/site_publisher.h"
#include "results/refresh.h"
#include "testkit/temp_dir.h"

#include <benchmark/benchmark.h>

namespace ws {
namespace {

using TBuild = TValueOr<std::optional<std::vector<TSiteObject>>> (*)();

// One part of the site as each publish builds it.
void BuildPart(benchmark::State& state, TBuild buildPart) {
    testkit::TempDir dir;
    std::string error;
    std::string file = bench::MakeBenchCompetition(dir.Path().string() + "/",
                                                   static_cast<int>(state.range(0)), error);
    if (file.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    PublishCurrentCompetition({file, GetCompInfo(file)});
    if (!RefreshResultsAndDashboard(file)) state.SkipWithError("the refresh failed");
    std::vector<TSiteObject> built;
    for (auto _ : state) {
        auto site = buildPart();
        if (!site || !*site) {
            state.SkipWithError("no site was built");
            break;
        }
        built = std::move(**site);
    }
    std::size_t bytes = 0;
    for (const TSiteObject& object : built)
        bytes += http::GzipCompress(object.Body).size();
    state.counters["objects"] = static_cast<double>(built.size());
    state.counters["gzip_bytes"] = static_cast<double>(bytes);
    PublishCurrentCompetition({});
}
// The index, reports, dashboard and results.json; then the page per team.
BENCHMARK_CAPTURE(BuildPart, ResultsSite, CurrentResultsSite)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BuildPart, TeamPages, CurrentTeamPages)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace ws

BENCHMARK_MAIN();
