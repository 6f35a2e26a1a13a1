// Translation of a whole page against a plain scan of the same page for the opening marker:
// the part of a page's cost that translation adds. A 100 KB page holds 300 marked phrases, all
// known to the language. Prints the median of each and their ratio.
#include "support/translate.h"
#include "testkit/temp_dir.h"

#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

namespace {

constexpr int PageBytes = 100 * 1024;
constexpr int MarkedPhrases = 300;
constexpr int DistinctPhrases = 120;
constexpr const char* Language = "AFRIKAANS";

struct TBenchPage {
    ws::testkit::TempDir Directory;
    std::string Page;
    ws::TcvxTranslate* Translator = nullptr;

    TBenchPage() {
        std::ofstream file(Directory.Path() / "AFRIKAANS.lang", std::ios::binary);
        for (int i = 0; i < DistinctPhrases; ++i)
            file << "Phrase number " << i << "=Frase nommer " << i << "\r\n";
        file.close();
        Translator = new ws::TcvxTranslate(Directory.Path().string());
        // Table rows of ordinary markup, with a marked phrase every so often.
        std::string filler = "<tr><td class=\"cell\" style=\"text-align:right\">12.345</td>"
                             "<td><a href=\"teamprofile?teamid=17&\">Team name</a></td></tr>\n";
        int fillerPerPhrase = PageBytes / MarkedPhrases / static_cast<int>(filler.size());
        for (int i = 0; i < MarkedPhrases; ++i) {
            for (int f = 0; f < fillerPerPhrase; ++f)
                Page += filler;
            Page += "<th><tl>Phrase number " + std::to_string(i % DistinctPhrases) + "</tl></th>";
        }
        while (Page.size() < PageBytes)
            Page += ' ';
    }
    ~TBenchPage() { delete Translator; }
};

TBenchPage& BenchPage() {
    static TBenchPage page;
    return page;
}

void PlainScan(benchmark::State& state) {
    std::string_view page = BenchPage().Page;
    for (auto _ : state) {
        int found = 0;
        for (auto at = page.find("<tl>"); at != std::string_view::npos;
             at = page.find("<tl>", at + 4))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

void TranslateText(benchmark::State& state) {
    TBenchPage& page = BenchPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(page.Translator->TranslateText(page.Page, Language));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.Page.size()));
}

constexpr int Repetitions = 9;

BENCHMARK(PlainScan)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(TranslateText)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ws::bench::TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The machine may be shared: wall and CPU time are both shown.
    for (auto* medians : {&reporter.Medians, &reporter.CpuMedians}) {
        auto scan = medians->find("PlainScan");
        auto translate = medians->find("TranslateText");
        if (scan == medians->end() || translate == medians->end() || scan->second <= 0) continue;
        std::printf(
            "median %s time over a %zu-byte page with %d marked phrases: plain scan %.1f us, "
            "TranslateText %.1f us, ratio %.2fx (target at most 3x)\n",
            medians == &reporter.Medians ? "wall" : "CPU", BenchPage().Page.size(), MarkedPhrases,
            scan->second, translate->second, translate->second / scan->second);
    }
    benchmark::Shutdown();
    return 0;
}
