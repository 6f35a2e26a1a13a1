// The "addweight" round trip of a running station on the 500-team competition of the results
// bench, each figure next to its anchor measured in the same run:
// - the round trip (insert, points, results refresh, dashboard, the page back), its CPU time, and
//   the time until "rawresults" shows the new weigh-in, next to the database work of a weigh-in on
//   one attachment that is already open (the insert, its points, the tour points and the statements
//   of a refresh as first written);
// - four devices posting 50 weigh-ins each at once, next to the same 200 weigh-ins stored back
//   to back on one attachment; afterwards the rows and every team's totals are checked.
#include "app/station_wiring.h"
#include "bench_competition.h"
#include "competition/comp_info.h"
#include "testkit/competition_file.h"
#include "testkit/plain_report_statements.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"

#include "competition/current_competition.h"
#include "db/fb_connection.h"
#include "results/dashboard.h"
#include "results/results_fragments.h"
#include "scoring/recalc.h"
#include "scoring/tour_points.h"
#include "scoring/tour_rules.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/translate.h"
#include "web/web_application.h"
#include "weighin/add_weight.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <time.h>

namespace ws {
namespace {

constexpr int BenchTeams = 500;
constexpr int Devices = 4;
constexpr int WeighInsPerDevice = 50;
using TClock = std::chrono::steady_clock;

std::string WeighInBody(int iteration) {
    return "scaleteam=" + std::to_string(iteration % BenchTeams + 1) +
           "&scalespecies=1&scalefish=1&scaledead=0&scaleshort=0&scalelength=0"
           "&scaleweight=1.5&scalelate=0&scaletourbonus=0";
}

// The station answers changes only to requests that name it as their host.
std::string HostLine(int port) {
    return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

std::string AddWeightRequest(int iteration, int port) {
    std::string body = WeighInBody(iteration);
    return "POST /addweight HTTP/1.1\r\n" + HostLine(port) +
           "Content-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The station's own insert of a weigh-in.
std::string InsertStatement(int iteration) {
    return testkit::InsertWeighIn(
               {.Team = iteration % BenchTeams + 1, .Weight = 1.5, .When = "NOW", .TourLink = -1}) +
           " returning W_ID;";
}

// The statements a refresh ran before it was made faster: the fixed anchor of every figure.
std::vector<std::string> RefreshStatements(const std::string& file, const TCompRec& record) {
    std::vector<std::string> statements = testkit::PlainRefreshStatements(file, record);
    statements.push_back(LastWeighedStatement);
    for (const auto& statement : testkit::PlainDashboardStatements(record))
        statements.push_back(statement);
    return statements;
}

// Inserts one weigh-in and computes its points on the open attachment.
bool StoreWeighIn(TfbConnection& db, const TCompRec& record, int iteration) {
    if (!db.OpenQuery(InsertStatement(iteration)) || db.Eof()) return false;
    long long id = db.AsInteger(0);
    db.CloseQuery();
    if (!db.Commit()) return false;
    return static_cast<bool>(RecalcWeighIn(id, ConvertFormulaWording(record.Expression), db));
}

bool DatabaseWork(TfbConnection& db, const std::string& file, const TCompRec& record,
                  const std::vector<std::string>& statements, int iteration) {
    if (!StoreWeighIn(db, record, iteration)) return false;
    TResult tour = ComputeTourPoints(DatabaseInfoFor(file), record.GPRules);
    benchmark::DoNotOptimize(tour);
    std::size_t cells = 0;
    for (const auto& statement : statements) {
        if (!db.OpenQuery(statement)) return false;
        for (; !db.Eof(); db.Next())
            for (int f = 0; f < db.FieldCount(); ++f)
                cells += db.AsString(f).size();
        db.CloseQuery();
    }
    benchmark::DoNotOptimize(cells);
    return db.Commit();
}

double Milliseconds(TClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// CPU time of the whole process (the station runs in it): unlike the wall clock, not stretched
// by other programs on a busy machine.
double ProcessCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A station on a fresh 500-team competition in a directory of its own.
class TBenchStation {
  public:
    explicit TBenchStation(bool manyDevices = false) {
        File = bench::MakeBenchCompetition(dir_.Path().string() + "/", BenchTeams, Error);
        if (File.empty()) return;
        SetStationPaths(TStationPaths::At(dir_.Path().string()));
        CreateSharedTranslators(dir_.Path().string() + "/");
        TSettings settings;
        settings.MANYDEVICES = manyDevices;
        settings.PAIRDEVICES = false; // the devices weigh without pairing
        PublishSettings(settings);
        TWebServerOptions options;
        options.Port = 0;
        options.BindIP = "127.0.0.1";
        options.CompFile = File;
        wiring_ = std::make_unique<TStationWiring>(options.Paths);
        web_ = std::make_unique<TWebServer>(options);
        if (!web_->Start()) Error = "station did not start";
    }
    ~TBenchStation() {
        web_.reset();
        wiring_.reset();
        FreeSharedTranslators();
        PublishCurrentCompetition({});
    }
    bool Ready() const { return Error.empty(); }
    int Port() const { return web_->BoundPort(); }

    std::string File;
    std::string Error;

  private:
    testkit::TempDir dir_;
    std::unique_ptr<TStationWiring> wiring_;
    std::unique_ptr<TWebServer> web_;
};

long long CountOf(const std::string& file, const std::string& query) {
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.OpenQuery(query) || db.Eof()) return -1;
    return db.AsInteger(0);
}

// The fish count of the statistics under the overall results: it grows by one per weigh-in.
long long StatisticsFish(const std::string& rawResults) {
    auto at = rawResults.find("Competition Statistics");
    if (at == std::string::npos) return -1;
    at = rawResults.find("<td", rawResults.find("</tr>", at));
    at = rawResults.find('>', at);
    if (at == std::string::npos) return -1;
    return std::atoll(rawResults.c_str() + at + 1);
}

long long RawResultsFish(int port) {
    testkit::TRawClient reader(port);
    reader.Send("GET /rawresults HTTP/1.1\r\n" + HostLine(port) + "\r\n");
    return StatisticsFish(reader.Read(false, std::chrono::seconds(30)).Body);
}

// Each iteration: one weigh-in through the station, then the same work on the open attachment.
void BM_AddWeightRoundTripAgainstDatabaseWork(benchmark::State& state) {
    TBenchStation station;
    if (!station.Ready()) {
        state.SkipWithError(station.Error.c_str());
        return;
    }
    const std::string& file = station.File;
    TCompRec record = CurrentCompetition()->CompInfo;
    auto statements = RefreshStatements(file, record);
    testkit::TRawClient client(station.Port());
    TfbConnection db(DatabaseInfoFor(file));
    std::vector<double> roundTrips, roundTripCpu, visible, database;
    long long fish = RawResultsFish(station.Port());
    int iteration = 0;
    for (auto _ : state) {
        auto start = TClock::now();
        double cpu = ProcessCpuMilliseconds();
        client.Send(AddWeightRequest(iteration, station.Port()));
        auto answer = client.Read(false, std::chrono::seconds(60));
        roundTrips.push_back(Milliseconds(TClock::now() - start));
        roundTripCpu.push_back(ProcessCpuMilliseconds() - cpu);
        if (answer.Body.find("action=\"addweight\"") == std::string::npos) {
            state.SkipWithError("the station did not answer with its page");
            break;
        }
        ++fish;
        while (RawResultsFish(station.Port()) < fish &&
               TClock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        visible.push_back(Milliseconds(TClock::now() - start));
        start = TClock::now();
        if (!DatabaseWork(db, file, record, statements, iteration)) {
            state.SkipWithError(("database work failed: " + db.ErrorMessage()).c_str());
            break;
        }
        database.push_back(Milliseconds(TClock::now() - start));
        ++fish;
        ++iteration;
    }
    if (iteration > 0) {
        state.counters["addweight_median_ms"] = Median(roundTrips);
        state.counters["addweight_cpu_median_ms"] = Median(roundTripCpu);
        state.counters["rawresults_shows_it_median_ms"] = Median(visible);
        state.counters["rawresults_shows_it_max_ms"] =
            *std::max_element(visible.begin(), visible.end());
        state.counters["database_median_ms"] = Median(database);
        state.counters["ratio"] = Median(roundTrips) / Median(database);
    }
}

// Rows of the bench file with their team's totals out of step with its weigh-ins.
long long TeamsWithWrongTotals(const std::string& file) {
    return CountOf(file, "SELECT count(*) FROM TEAM t WHERE t.T_FISH IS DISTINCT FROM (SELECT "
                         "sum(w.W_FISH) FROM WEIGHIN w WHERE w.W_TEAM_LINK = t.T_ID AND "
                         "w.W_DISCARD = 0) OR t.T_WEIGHT IS DISTINCT FROM (SELECT "
                         "sum(w.W_WEIGHT) FROM WEIGHIN w WHERE w.W_TEAM_LINK = t.T_ID AND "
                         "w.W_DISCARD = 0)");
}

// Four devices each posting 50 weigh-ins on a keep-alive connection, all at once; then the
// same 200 weigh-ins stored back to back on one attachment.
void BM_FourDevicesAgainstOneAttachment(benchmark::State& state) {
    TBenchStation station(true);
    if (!station.Ready()) {
        state.SkipWithError(station.Error.c_str());
        return;
    }
    const std::string& file = station.File;
    TCompRec record = CurrentCompetition()->CompInfo;
    const int total = Devices * WeighInsPerDevice;
    for (auto _ : state) {
        long long before = CountOf(file, "SELECT count(*) FROM WEIGHIN");
        std::atomic<int> answered{0};
        auto start = TClock::now();
        std::vector<std::thread> devices;
        for (int d = 0; d < Devices; ++d)
            devices.emplace_back([&, d] {
                std::string source = "127.0.0." + std::to_string(d + 2);
                testkit::TRawClient client(station.Port(), source.c_str());
                for (int i = 0; i < WeighInsPerDevice; ++i) {
                    client.Send(AddWeightRequest(d * WeighInsPerDevice + i, station.Port()));
                    auto answer = client.Read(false, std::chrono::seconds(120));
                    if (answer.Body.find("action=\"addweight\"") != std::string::npos) ++answered;
                }
            });
        for (auto& device : devices)
            device.join();
        double http = Milliseconds(TClock::now() - start);
        long long stored = CountOf(file, "SELECT count(*) FROM WEIGHIN") - before;

        TfbConnection db(DatabaseInfoFor(file));
        start = TClock::now();
        for (int i = 0; i < total; ++i)
            if (!StoreWeighIn(db, record, i)) {
                state.SkipWithError(("store failed: " + db.ErrorMessage()).c_str());
                return;
            }
        double backToBack = Milliseconds(TClock::now() - start);
        (void)db.Commit();
        if (answered != total || stored != total) {
            state.SkipWithError(("answered " + std::to_string(answered.load()) + ", stored " +
                                 std::to_string(stored) + " of " + std::to_string(total))
                                    .c_str());
            return;
        }
        if (long long wrong = TeamsWithWrongTotals(file); wrong != 0) {
            state.SkipWithError(("teams with wrong totals: " + std::to_string(wrong)).c_str());
            return;
        }
        state.counters["four_devices_ms"] = http;
        state.counters["back_to_back_ms"] = backToBack;
        state.counters["ratio"] = http / backToBack;
        state.counters["rows"] = static_cast<double>(stored);
    }
}

// The weigh-in layer's own share: checks, insert and points, without refresh or page.
void BM_StoreWeighInOnly(benchmark::State& state) {
    testkit::TempDir dir;
    std::string error;
    std::string file = bench::MakeBenchCompetition(dir.Path().string() + "/", BenchTeams, error);
    if (file.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    TCompRec record = GetCompInfo(file);
    int iteration = 0;
    for (auto _ : state) {
        std::string body = WeighInBody(iteration++);
        TAddWeightInput input{file, record.TourLink,
                              {},   ConvertFormulaWording(record.Expression),
                              0,    "2026-06-01 10:00:00"};
        for (std::string rest = body; !rest.empty();) {
            auto amp = rest.find('&');
            input.Posted.push_back(rest.substr(0, amp));
            rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
        }
        if (!AddWeight(input)) {
            state.SkipWithError("not stored");
            break;
        }
    }
}
BENCHMARK(BM_StoreWeighInOnly)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddWeightRoundTripAgainstDatabaseWork)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourDevicesAgainstOneAttachment)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ws

BENCHMARK_MAIN();
