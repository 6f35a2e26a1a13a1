// Cost of a short-lived connection (attach, one select, commit, detach) to a competition file,
// with and without a TDatabaseHolder holding the file open (connections to a held file reuse
// its idle attachments). Prints the median of each and the ratio held / not held.
#include "db/competition_schema.h"
#include "db/database_holder.h"
#include "db/fb_connection.h"
#include "testkit/temp_dir.h"

#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// A competition file in a temporary directory of its own, created when the object is constructed.
// It aborts if creation fails, since neither benchmark can run without the file.
struct TBenchFile {
    ws::testkit::TempDir Directory;
    // File is built from Directory, so Directory must stay declared above it for members to
    // initialize in that order.
    std::string File = Directory.File("0123456789abcdef0123456789abcdef.FDB");

    TBenchFile() {
        if (ws::TValueOr<std::string> created = ws::CreateCompetitionDatabase(File); !created) {
            std::fprintf(stderr, "cannot create the benchmark file: %s\n",
                         created.Message().c_str());
            std::abort();
        }
    }
};

// Function-local static, so both benchmarks measure the same file, created on first use.
TBenchFile& BenchFile() {
    static TBenchFile file;
    return file;
}

void AttachSelectDetach(benchmark::State& state) {
    const ws::TDatabaseInfo info = ws::DatabaseInfoFor(BenchFile().File);
    for (auto _ : state) {
        // The connection lives for one iteration only, so its construction and destruction are
        // timed together with the query.
        ws::TfbConnection db(info);
        if (!db.OpenQuery("SELECT a.C_VERSION, a.C_COMPGUID FROM COMPETITION a")) {
            // After SkipWithError the loop must be left, so it breaks instead of continuing.
            state.SkipWithError(db.ErrorMessage().c_str());
            break;
        }
        // Reads the first column so the fetch is not optimized away.
        benchmark::DoNotOptimize(db.AsString(0));
    }
}

void WithoutHolder(benchmark::State& state) {
    AttachSelectDetach(state);
}

void WithHolder(benchmark::State& state) {
    // The holder lives until WithHolder returns, so every connection made in the loop finds the
    // file held.
    ws::TDatabaseHolder holder;
    if (!holder.Hold(BenchFile().File)) {
        state.SkipWithError("cannot hold the file");
        return;
    }
    AttachSelectDetach(state);
}

// With ReportAggregatesOnly, each benchmark reports only aggregates over the 9 repetitions;
// TMedianReporter keeps the median row.
constexpr int Repetitions = 9;

BENCHMARK(WithoutHolder)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(WithHolder)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ws::bench::TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter keys its medians by function name, so these names must match the registered
    // benchmark functions.
    auto without = reporter.Medians.find("WithoutHolder");
    auto with = reporter.Medians.find("WithHolder");
    // Prints only when both benchmarks ran and the unheld median is positive. For example, 2.0 ms
    // without the holder and 0.5 ms with it prints a ratio of 25.0%.
    if (without != reporter.Medians.end() && with != reporter.Medians.end() && without->second > 0)
        std::printf("median attach+select+detach: without holder %.3f ms, with holder %.3f ms, "
                    "ratio %.1f%% (cpu %.3f ms / %.3f ms, %.1f%%)\n",
                    without->second, with->second, 100.0 * with->second / without->second,
                    reporter.CpuMedians["WithoutHolder"], reporter.CpuMedians["WithHolder"],
                    100.0 * reporter.CpuMedians["WithHolder"] /
                        reporter.CpuMedians["WithoutHolder"]);
    benchmark::Shutdown();
    return 0;
}
