// Building the published results site of the bench competition (every report, the dashboard,
// a page per team, results.json) at 50 and 500 teams: the work each publish does before it
// sends the objects whose bytes changed. Counters: the site's objects and their gzip bytes.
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

void BM_BuildResultsSite(benchmark::State& state) {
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
        auto site = CurrentResultsSite();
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
BENCHMARK(BM_BuildResultsSite)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace ws

BENCHMARK_MAIN();
