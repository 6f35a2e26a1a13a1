// A slave with 3,000 weigh-ins sends them all to its master over the venue network: the
// master's own service over HTTPS on loopback, one request per weigh-in as the protocol has it,
// each checked and stored by the master before it answers, each answer stored on the slave.
// Next to it, in the same run, the master stores the same 3,000 weigh-ins itself on one open
// attachment, each in a transaction of its own (as a weigh-in at the station is), and the ratio
// of the two rates (lan_over_direct).
#include "competition/comp_info.h"
#include "competition/current_competition.h"
#include "db/competition_schema.h"
#include "db/database_info.h"
#include "db/engine.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "online/lan_certificate.h"
#include "online/lan_service.h"
#include "online/online_service.h"
#include "online/slave_send.h"
#include "support/password_hash.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "testkit/competition_file.h"
#include "testkit/temp_dir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace ws {
namespace {

// LAN_BENCH_WEIGHINS sets another count for a quick look.
const int WeighIns =
    std::getenv("LAN_BENCH_WEIGHINS") ? std::atoi(std::getenv("LAN_BENCH_WEIGHINS")) : 3000;
constexpr int Teams = 50;
constexpr int Species = 3;
const char* const MasterId = "111-111-111";
const char* const SlaveId = "222-222-222";
const char* const Password = "bench password";
using TClock = std::chrono::steady_clock;

// A competition made on a station (tournament link -1) with the bench's teams and species.
std::string Competition(const std::string& dir) {
    TValueOr<std::string> file = CreateCompetitionDatabase({}, dir);
    if (!file) return "";
    std::vector<std::string> script;
    for (int t = 1; t <= Teams; ++t)
        script.push_back(testkit::InsertTeam({.Id = t, .Name = "Team " + std::to_string(t)}) + ";");
    for (int s = 1; s <= Species; ++s)
        script.push_back(testkit::InsertSpecies(s, 1, "Species " + std::to_string(s)) + ";");
    script.push_back("UPDATE COMPETITION SET C_TOURNAMENT_LINK = -1;");
    return RunSQLScript(DatabaseInfoFor(*file), script) ? *file : "";
}

std::string InsertWeighIn(int i) {
    return testkit::InsertWeighIn({.Team = i % Teams + 1,
                                   .Species = i % Species + 1,
                                   .Weight = 1.25 + i % 7,
                                   .Points = 2,
                                   .When = "NOW",
                                   .TourLink = -1});
}

long long Count(const std::string& file, const std::string& sql) {
    TfbConnection db(DatabaseInfoFor(file));
    return db.OpenQuery(sql) && !db.Eof() ? db.AsInteger(0) : -1;
}

double PerSecond(int count, TClock::duration duration) {
    return count / std::chrono::duration<double>(duration).count();
}

void BM_SlaveSendsToMasterAgainstDirectStores(benchmark::State& state) {
    testkit::TempDir station;
    const std::string dir = station.Path().string() + "/";
    SetStationPaths(TStationPaths::At(dir));
    (void)InitDatabaseEngine(dir + "fblock");
    std::filesystem::create_directories(dir + "competitions");
    std::filesystem::create_directories(dir + "tmp");
    const std::string master = Competition(dir + "competitions/");
    const std::string direct = Competition(dir + "competitions/");
    const std::string slave = Competition(dir + "competitions/");
    if (master.empty() || direct.empty() || slave.empty())
        return state.SkipWithError("no competitions");
    std::vector<std::string> script;
    for (int i = 0; i < WeighIns; ++i)
        script.push_back(InsertWeighIn(i) + ";");
    if (TResult stored = RunSQLScript(DatabaseInfoFor(slave), script); !stored)
        return state.SkipWithError(stored.Message.c_str());
    PublishCurrentCompetition(TCurrentCompetition{master, GetCompInfo(master)});

    TLanServiceOptions options;
    options.Port = 0;
    options.BindIP = "127.0.0.1";
    options.StationId = MasterId;
    options.PasswordHash = HashPassword(Password);
    options.Directory = LanDirectory();
    options.Names = {"127.0.0.1"};
    auto service = std::make_unique<TLanService>(options);
    if (TResult started = service->Start(); !started)
        return state.SkipWithError(started.Message.c_str());
    TSettings settings;
    settings.ONLINEURL = "https://127.0.0.1:" + std::to_string(service->BoundPort()) + "/";
    settings.ONLINECAFILE = LanCertificateFile();
    settings.MODE = 3;
    settings.MASTERID = SlaveId;
    settings.SLAVEID = MasterId;
    PublishSettings(settings);
    auto login = RemoteLogin("bench@venue.test", Password);
    if (!login) return state.SkipWithError(login.Message().c_str());

    for (auto _ : state) {
        auto start = TClock::now();
        SendToMaster(slave, login->SessionId);
        while (SendRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto sent = TClock::now() - start;

        TfbConnection db(DatabaseInfoFor(direct));
        start = TClock::now();
        for (int i = 0; i < WeighIns; ++i) {
            bool inserted = db.ExecSQL(InsertWeighIn(i));
            db.CloseQuery();
            if (!inserted || !db.Commit()) return state.SkipWithError(db.ErrorMessage().c_str());
        }
        auto stored = TClock::now() - start;

        long long posted = Count(slave, "SELECT COUNT(*) FROM WEIGHIN WHERE W_POSTED_LINK > 0");
        if (posted != WeighIns) return state.SkipWithError("not every weigh-in was taken");
        state.counters["lan_weighins_per_s"] = PerSecond(WeighIns, sent);
        state.counters["direct_weighins_per_s"] = PerSecond(WeighIns, stored);
        state.counters["lan_over_direct"] = PerSecond(WeighIns, sent) / PerSecond(WeighIns, stored);
    }
    service.reset();
    PublishCurrentCompetition({});
}

BENCHMARK(BM_SlaveSendsToMasterAgainstDirectStores)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace ws

BENCHMARK_MAIN();
