// One weigh-in posted to a running station ("addweight": insert, points, results refresh,
// dashboard, the page back) against the database work of a weigh-in on one attachment that is
// already open: the insert, its points, the tour points and the statements of the refresh.
#include "bench_competition.h"
#include "http_test_client.h"

#include "competition/current_competition.h"
#include "db/fb_connection.h"
#include "results/dashboard.h"
#include "results/report_statements.h"
#include "results/results_refresh.h"
#include "scoring/recalc.h"
#include "scoring/tour_points.h"
#include "scoring/tour_rules.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/translate.h"
#include "web/web_application.h"
#include "weighin/add_weight.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace ws {
namespace {

constexpr int BenchTeams = 500;
using TClock = std::chrono::steady_clock;

std::string WeighInBody(int iteration) {
    return "scaleteam=" + std::to_string(iteration % BenchTeams + 1) +
           "&scalespecies=1&scalefish=1&scaledead=0&scaleshort=0&scalelength=0"
           "&scaleweight=1.5&scalelate=0&scaletourbonus=0";
}

std::string InsertStatement(int iteration) {
    return "INSERT INTO WEIGHIN (W_TEAM_LINK,W_TOUR_LINK,W_SPECIES_LINK, W_FISH, W_DEAD, "
           "W_SHORT, W_LENGTH, W_WEIGHT, W_LATE, W_OTHER, W_UNIT,W_WHEN) VALUES ('" +
           std::to_string(iteration % BenchTeams + 1) +
           "','-1','1','1','0','0','0','1.5','0','0','0',current_timestamp) returning W_ID;";
}

// The statements a refresh runs besides the tour points (as the results bench counts them).
std::vector<std::string> RefreshStatements(const std::string& file, const TCompRec& record) {
    TTourRules rules(record.GPRules);
    TReportOptions options;
    options.WithAnglers = record.TeamMax != "1";
    TfbConnection days(DatabaseInfoFor(file));
    if (days.OpenQuery(FishDaysStatement))
        for (; !days.Eof(); days.Next())
            options.Days.push_back(days.AsString(0));
    std::vector<std::string> statements;
    for (int kind = rkOverall; kind <= rkTopTenBags; ++kind) {
        if (kind == rkDiscardList) continue;
        if (HasDayColumns(static_cast<TReportKind>(kind))) statements.push_back(FishDaysStatement);
        statements.push_back(ReportStatement(static_cast<TReportKind>(kind), rules, options));
    }
    statements.push_back(LastWeighedStatement);
    for (const auto& statement : DashboardStatements(record))
        statements.push_back(statement);
    return statements;
}

bool DatabaseWork(TfbConnection& db, const std::string& file, const TCompRec& record,
                  const std::vector<std::string>& statements, int iteration) {
    if (!db.OpenQuery(InsertStatement(iteration)) || db.Eof()) return false;
    long long id = db.AsInteger(0);
    db.CloseQuery();
    if (!db.Commit()) return false;
    std::string error;
    if (!RecalcWeighIn(id, ConvertFormulaWording(record.Expression), db, error)) return false;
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

// Each iteration: one weigh-in through the station, then the same work on the open attachment.
void BM_AddWeightRoundTripAgainstDatabaseWork(benchmark::State& state) {
    char pattern[] = "/tmp/ws-weighin-bench-XXXXXX";
    std::string dir = mkdtemp(pattern) ? std::string(pattern) + "/" : "";
    std::string error;
    std::string file = bench::MakeBenchCompetition(dir, BenchTeams, error);
    if (file.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    SetStationPaths(TStationPaths::At(dir));
    CreateSharedTranslators(dir);
    PublishSettings(TSettings{});
    TWebServerOptions options;
    options.Port = 0;
    options.BindIP = "127.0.0.1";
    options.CompFile = file;
    auto web = std::make_unique<TWebServer>(options);
    if (!web->Start()) {
        state.SkipWithError("station did not start");
        return;
    }
    TCompRec record = CurrentCompetition()->CompInfo;
    auto statements = RefreshStatements(file, record);
    http::testing::TRawClient client(web->BoundPort());
    TfbConnection db(DatabaseInfoFor(file));
    TClock::duration station{}, database{};
    int iteration = 0;
    for (auto _ : state) {
        std::string body = WeighInBody(iteration);
        auto start = TClock::now();
        client.Send("POST /addweight HTTP/1.1\r\nHost: x\r\nContent-Type: "
                    "application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
        auto answer = client.Read(false, std::chrono::seconds(60));
        station += TClock::now() - start;
        if (answer.Body.find("action=\"addweight\"") == std::string::npos) {
            state.SkipWithError("the station did not answer with its page");
            break;
        }
        start = TClock::now();
        if (!DatabaseWork(db, file, record, statements, iteration)) {
            state.SkipWithError(("database work failed: " + db.ErrorMessage()).c_str());
            break;
        }
        database += TClock::now() - start;
        ++iteration;
    }
    if (iteration > 0) {
        double stationMs = Milliseconds(station) / iteration;
        double databaseMs = Milliseconds(database) / iteration;
        state.counters["addweight_ms"] = stationMs;
        state.counters["database_ms"] = databaseMs;
        state.counters["ratio"] = stationMs / databaseMs;
    }
    web.reset();
    FreeSharedTranslators();
    PublishCurrentCompetition({});
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
// The weigh-in layer's own share: checks, insert and points, without refresh or page.
void BM_StoreWeighInOnly(benchmark::State& state) {
    char pattern[] = "/tmp/ws-weighin-bench-XXXXXX";
    std::string dir = mkdtemp(pattern) ? std::string(pattern) + "/" : "";
    std::string error;
    std::string file = bench::MakeBenchCompetition(dir, BenchTeams, error);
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
        if (!AddWeight(input).Stored) {
            state.SkipWithError("not stored");
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_StoreWeighInOnly)->Iterations(40)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AddWeightRoundTripAgainstDatabaseWork)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ws

BENCHMARK_MAIN();
