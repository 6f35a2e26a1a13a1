// The figures of the results model, each printed beside its reference measured in the same run
// and its target, with "met" or "not met":
// - the refresh of every report and the dashboard after one weigh-in (500 teams), beside the
//   statements as first written on one open attachment;
// - the "addweight" round trip of a station in this process (500 and 2,000 teams, quiet), beside
//   the database work of a weigh-in as first written (insert, points, tour points, every
//   statement of a refresh) on one open attachment;
// - the memory of the model of 2,000 teams and 12,000 weigh-ins.
//   model_figures [runs [figures]]   (figures: any of "refresh,500,2000,memory", all by
//   default; prints "name value" lines on stderr for the bench script too)
#include "app/station_wiring.h"
#include "bench_competition.h"
#include "competition/comp_info.h"
#include "competition/current_competition.h"
#include "db/database_holder.h"
#include "db/fb_connection.h"
#include "results/refresh.h"
#include "results/results_fragments.h"
#include "results/results_model.h"
#include "scoring/recalc.h"
#include "scoring/tour_points.h"
#include "scoring/tour_rules.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/translate.h"
#include "testkit/plain_report_statements.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"
#include "web/web_application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <memory>

namespace ws {
namespace {

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianOf(int runs, const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = TClock::now();
        run();
        times.push_back(Milliseconds(TClock::now() - start));
    }
    return Median(times);
}

// Processor time of the calling thread, in ms: on a shared machine the wall time of a step
// mostly measures the other processes.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct TTimes {
    double Wall = 0, Cpu = 0;
};

// Medians of the wall and processor time of run, each run after its untimed prepare.
TTimes MediansOf(int runs, const std::function<void()>& prepare, const std::function<void()>& run) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const double cpuStart = ThreadCpuMilliseconds();
        auto start = TClock::now();
        run();
        wall.push_back(Milliseconds(TClock::now() - start));
        cpu.push_back(ThreadCpuMilliseconds() - cpuStart);
    }
    return {Median(wall), Median(cpu)};
}

void Report(const char* figure, double value, const char* unit, const std::string& reference,
            double target, const char* key) {
    std::printf("%-58s %9.1f %-3s  reference %-28s target <= %-6g %s\n", figure, value, unit,
                reference.c_str(), target, value <= target ? "met" : "not met");
    std::fprintf(stderr, "%s %.1f\n", key, value);
}

std::string Ms(double value, const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f ms (%s)", value, what);
    return text;
}

std::string InsertStatement(int team) {
    return "INSERT INTO WEIGHIN (W_TEAM_LINK,W_TOUR_LINK,W_SPECIES_LINK, W_FISH, W_DEAD, "
           "W_SHORT, W_LENGTH, W_WEIGHT, W_LATE, W_OTHER, W_UNIT,W_WHEN) VALUES ('" +
           std::to_string(team) +
           "','-1','1','1','0','0','0','1.5','0','0','0',current_timestamp) returning W_ID;";
}

// A weigh-in stored and every statement of a refresh as first written, on an open attachment.
bool DatabaseWork(TfbConnection& db, const std::string& file, const TCompRec& record,
                  const std::vector<std::string>& statements, int team) {
    if (!db.OpenQuery(InsertStatement(team)) || db.Eof()) return false;
    long long id = db.AsInteger(0);
    db.CloseQuery();
    if (!db.Commit()) return false;
    if (!RecalcWeighIn(id, ConvertFormulaWording(record.Expression), db)) return false;
    (void)ComputeTourPoints(DatabaseInfoFor(file), record.GPRules);
    for (const auto& statement : statements) {
        if (!db.OpenQuery(statement)) return false;
        for (; !db.Eof(); db.Next())
            for (int f = 0; f < db.FieldCount(); ++f)
                (void)db.AsStringView(f);
        db.CloseQuery();
    }
    return db.Commit();
}

std::vector<std::string> PlainStatements(const std::string& file, const TCompRec& record) {
    std::vector<std::string> statements = testkit::PlainRefreshStatements(file, record);
    statements.push_back(LastWeighedStatement);
    for (const auto& statement : testkit::PlainDashboardStatements(record))
        statements.push_back(statement);
    return statements;
}

// A station in this process on a fresh bench competition in a directory of its own.
class TStation {
  public:
    explicit TStation(int teams) {
        File = bench::MakeBenchCompetition(dir_.Path().string() + "/", teams, Error);
        if (File.empty()) return;
        SetStationPaths(TStationPaths::At(dir_.Path().string()));
        CreateSharedTranslators(dir_.Path().string() + "/");
        PublishSettings(TSettings{});
        TWebServerOptions options;
        options.Port = 0;
        options.BindIP = "127.0.0.1";
        options.CompFile = File;
        wiring_ = std::make_unique<TStationWiring>(options.Paths);
        web_ = std::make_unique<TWebServer>(options);
        if (!web_->Start()) Error = "station did not start";
    }
    ~TStation() {
        web_.reset();
        wiring_.reset();
        FreeSharedTranslators();
        PublishCurrentCompetition({});
    }
    int Port() const { return web_->BoundPort(); }

    std::string File, Error;

  private:
    testkit::TempDir dir_;
    std::unique_ptr<TStationWiring> wiring_;
    std::unique_ptr<TWebServer> web_;
};

std::string AddWeightRequest(int team, int port) {
    std::string body = "scaleteam=" + std::to_string(team) +
                       "&scalespecies=1&scalefish=1&scaledead=0&scaleshort=0&scalelength=0"
                       "&scaleweight=1.5&scalelate=0&scaletourbonus=0";
    return "POST /addweight HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nOrigin: http://127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Median round trip of weigh-ins through the station, and of the same work as first written.
bool RoundTrips(int teams, int runs, double& station, double& reference) {
    TStation s(teams);
    if (!s.Error.empty()) {
        std::fprintf(stderr, "%s\n", s.Error.c_str());
        return false;
    }
    TCompRec record = CurrentCompetition()->CompInfo;
    testkit::TRawClient client(s.Port());
    int team = 0;
    bool answered = true;
    station = MedianOf(runs, [&] {
        client.Send(AddWeightRequest(++team % teams + 1, s.Port()));
        auto answer = client.Read(false, std::chrono::seconds(60));
        answered = answered && answer.Body.find("action=\"addweight\"") != std::string::npos;
    });
    if (!answered) std::fprintf(stderr, "the station did not answer with its page\n");
    auto statements = PlainStatements(s.File, record);
    TfbConnection db(DatabaseInfoFor(s.File));
    bool worked = true;
    reference = MedianOf(runs, [&] {
        worked = worked && DatabaseWork(db, s.File, record, statements, ++team % teams + 1);
    });
    return answered && worked;
}

// Stores one weigh-in of team as the station stores it (row, then its points), committed.
bool StoreWeighIn(TfbConnection& db, const TCompRec& record, int team) {
    if (!db.OpenQuery(InsertStatement(team)) || db.Eof()) return false;
    long long id = db.AsInteger(0);
    db.CloseQuery();
    if (!db.Commit()) return false;
    return RecalcWeighIn(id, ConvertFormulaWording(record.Expression), db) && db.Commit();
}

// The refresh after one weigh-in now, and the statements of a refresh as first written on one
// open attachment after one weigh-in; the weigh-in itself is stored untimed before each.
bool Refresh(int teams, int runs, TTimes& now, TTimes& reference) {
    testkit::TempDir dir;
    std::string error;
    std::string file = bench::MakeBenchCompetition(dir.Path().string() + "/", teams, error);
    if (file.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    TCompRec record = GetCompInfo(file);
    PublishCurrentCompetition({file, record});
    TDatabaseHolder holder;
    (void)holder.Hold(file);
    RefreshResultsAndDashboard(file);
    TfbConnection writer(DatabaseInfoFor(file));
    int team = 0;
    bool stored = true;
    auto storeOne = [&] { stored = StoreWeighIn(writer, record, ++team % teams + 1) && stored; };
    now = MediansOf(runs, storeOne, [&] { RefreshResultsAndDashboard(file); });
    auto statements = PlainStatements(file, record);
    TfbConnection db(DatabaseInfoFor(file));
    reference = MediansOf(runs, storeOne, [&] {
        (void)ComputeTourPoints(db, record.GPRules);
        for (const auto& statement : statements) {
            if (!db.OpenQuery(statement)) continue;
            for (; !db.Eof(); db.Next())
                for (int f = 0; f < db.FieldCount(); ++f)
                    (void)db.AsStringView(f);
            db.CloseQuery();
        }
        (void)db.Commit();
    });
    PublishCurrentCompetition({});
    if (!stored) std::fprintf(stderr, "a weigh-in could not be stored\n");
    return stored;
}

// Heap bytes the model of a 2,000-team competition (six weigh-ins a team) holds.
bool ModelMemory(double& megabytes, std::size_t& weighIns) {
    testkit::TempDir dir;
    std::string error;
    std::string file = bench::MakeBenchCompetition(dir.Path().string() + "/", 2000, error);
    if (file.empty()) return false;
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.Connect()) return false;
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    auto model = std::make_unique<TValueOr<TResultsModel>>(LoadResultsModel(db));
    const std::size_t after = mallinfo2().uordblks;
    if (!*model) return false;
    weighIns = (**model).WeighIns.size();
    megabytes = static_cast<double>(after - before) / (1024.0 * 1024.0);
    return true;
}

} // namespace
} // namespace ws

int main(int argc, char** argv) {
    using namespace ws;
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    const std::string only = argc > 2 ? argv[2] : "refresh,500,2000,memory";
    auto wanted = [&only](const char* figure) { return only.find(figure) != std::string::npos; };
    bool ok = true;
    double now = 0, reference = 0;
    TTimes refresh, plain;
    if (!wanted("refresh")) {
    } else if (Refresh(500, runs, refresh, plain)) {
        Report("refresh of every report and dashboard, 500 teams", refresh.Wall, "ms",
               Ms(plain.Wall, "as first written"), 10, "refresh_500_ms");
        Report("  the same, processor time of the refreshing thread", refresh.Cpu, "ms",
               Ms(plain.Cpu, "as first written"), 10, "refresh_500_cpu_ms");
    } else {
        ok = false;
    }
    if (!wanted("500")) {
    } else if (RoundTrips(500, runs, now, reference)) {
        Report("weigh-in round trip, median, quiet, 500 teams", now, "ms",
               Ms(reference, "db work as first written"), 60, "roundtrip_500_ms");
    } else {
        ok = false;
    }
    if (!wanted("2000")) {
    } else if (RoundTrips(2000, runs, now, reference)) {
        Report("weigh-in round trip, median, quiet, 2,000 teams", now, "ms",
               Ms(reference, "db work as first written"), 100, "roundtrip_2000_ms");
    } else {
        ok = false;
    }
    double megabytes = 0;
    std::size_t weighIns = 0;
    if (!wanted("memory")) {
    } else if (ModelMemory(megabytes, weighIns)) {
        Report(("memory of the model, 2,000 teams, " + std::to_string(weighIns) + " weigh-ins")
                   .c_str(),
               megabytes, "MB", "-", 50, "model_2000_mb");
    } else {
        ok = false;
    }
    return ok ? 0 : 1;
}
