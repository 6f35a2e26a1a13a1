// Several real stations on one machine, each its own process with its own directory and ports,
// weighing one competition together: at a venue without internet, where the master serves its
// slaves itself, and through the (stand-in) online service over HTTPS.
#include "db/competition_schema.h"
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "http/certificates.h"
#include "station_ids.h"
#include "station_process.h"
#include "support/file_utils.h"
#include "support/reopen_state.h"
#include "support/text_utils.h"
#include "support/url_coding.h"
#include "testkit/competition_file.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace ws {
namespace {

using testkit::Exec;
using testkit::FreePort;
using testkit::SetCookieValue;
using testkit::TStationProcess;
using testkit::Value;
using testkit::WaitForPort;
using TSettingsLines = std::map<std::string, std::string>;

using testkit::MasterId;
using testkit::SlaveId;
// Used as the stranger station's own id, an id the master never hears of.
const char* const OtherSlaveId = "333-333-333";
// The "|1" suffix is what makes it differ from the wrong password tried later, and together with
// the space it checks that UrlEncode carries both characters intact.
const char* const StationPassword = "venue pw|1";

// Points are set equal to the fish count, and the weigh-in time is the database's NOW.
void AddWeighIn(const std::string& file, long long tourLink, int team, int species, int fish,
                double weight) {
    Exec(file, testkit::InsertWeighIn({.Team = team,
                                       .Species = species,
                                       .Fish = fish,
                                       .Weight = weight,
                                       .Points = static_cast<double>(fish),
                                       .When = "NOW",
                                       .TourLink = tourLink}));
}

// Logs the station in to its service from its own pages; the session the cookie holds.
std::string Login(TStationProcess& station, const std::string& email, const std::string& password,
                  std::string* page = nullptr) {
    // The form fields are URL-encoded, so passwords with '|' or spaces arrive intact.
    auto answer =
        station.Post("tfnlogin?", "email=" + UrlEncode(email) + "&password=" + UrlEncode(password));
    if (page) *page = answer.Body;
    // Empty when the response sets no SESSIONID cookie, which is how a refused login shows.
    return SetCookieValue(answer, "SESSIONID");
}

std::string Cookie(const std::string& session) {
    return "SESSIONID=" + session;
}

// The tournament listed by the service, made a competition of this station and selected; the
// new competition file.
std::string FetchTournament(TStationProcess& station, const std::string& session,
                            const std::string& archive) {
    // The list page must offer the archive before it is fetched.
    std::string list = station.Get("fetchcomp", Cookie(session)).Body;
    EXPECT_THAT(list, HasSubstr("fetch?" + archive)) << list;
    std::string page = station.Get("fetch?" + archive, Cookie(session)).Body;
    std::smatch found;
    // The fetch page names the new competition after "changecomp?", percent-encoded and ending at
    // the first '|' or quote.
    if (!std::regex_search(page, found, std::regex("changecomp\\?([^|']+)\\|"))) {
        ADD_FAILURE() << "no competition made: " << page;
        return "";
    }
    // Selecting the competition as the default makes the station open it at its next start.
    station.Get("setasdefault?" + found[1].str(), Cookie(session));
    // The captured name is still percent-encoded; decoded, it is the competition file's path.
    return PercentDecode(found[1].str());
}

// Seen holds only the numeric answers; the final 401 is recorded in Finished and is not added to
// Seen.
struct TProgress {
    std::vector<int> Seen; // the numbers answered while the send ran
    bool Finished = false; // the finished send answered 401 with "100"
};

// Starts the slave's send from its page and follows "getprogress" as the page's script does.
TProgress SendToMaster(TStationProcess& slave, const std::string& session) {
    // The page must contain the progress bar, because only a page that started a send shows it.
    TProgress progress;
    std::string page = slave.Get("uploadresults", Cookie(session)).Body;
    EXPECT_THAT(page, HasSubstr("id=\"progressbar\"")) << page;
    // At most 3000 polls, 10 ms apart, so a send that never finishes ends the loop after at least
    // 30 seconds.
    for (int i = 0; i < 3000 && !progress.Finished; ++i) {
        // Sent without the session cookie; the station answers it anyway.
        auto answer = slave.Get("getprogress?sendtomaster&");
        // stoi throws on any body that is not a number, so an unexpected answer stops the test.
        if (answer.StatusCode == 401)
            progress.Finished = Trim(answer.Body) == "100";
        else
            progress.Seen.push_back(std::stoi(Trim(answer.Body)));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return progress;
}

class Stations : public ::testing::Test {
  protected:
    // Each station gets its own directory under the fixture's temporary root, laid out by the
    // TStationProcess constructor.
    std::unique_ptr<TStationProcess> Station(const std::string& name) {
        return std::make_unique<TStationProcess>(root.Path().string() + "/" + name);
    }
    void ExpectStarted(TStationProcess& station, const TSettingsLines& settings) {
        ASSERT_TRUE(station.Start(settings)) << station.Output();
    }

    testkit::TempDir root;
};

// The master's competition, made on the station before it starts (tournament link -1): two
// teams, two species; selected, so the master opens it.
std::string MasterCompetition(TStationProcess& master) {
    std::string file = testkit::NewCompetitionFile(master.File("competitions/"));
    // Tournament link -1 is the one the slaves ask for later as "tournament_-1.zip", and the grand
    // prix expression makes a team's points its weight.
    Exec(file, "UPDATE COMPETITION SET C_NAME='Dam Cup', C_TOURNAMENT_LINK=-1, "
               "C_GRAND_PRIX_RULES='fishweight=1' || ASCII_CHAR(10) || 'expression=weight'");
    Exec(file, testkit::InsertTeam({.Id = 7, .Name = "Hooked"}));
    Exec(file, testkit::InsertTeam({.Id = 9, .Name = "Sinkers"}));
    Exec(file, testkit::InsertSpecies(31, 1, "Bass"));
    Exec(file, testkit::InsertSpecies(32, 2, "Carp"));
    // Written next to the master's ini before it starts, so the master opens this competition at
    // startup.
    EXPECT_TRUE(SaveSelectedCompetition(ReopenStatePath(master.File("weighstation.ini")), file));
    return file;
}

TEST_F(Stations, AMasterServesTwoSlavesOnTheVenueNetworkWithNoServiceAtAll) {
    auto master = Station("master"), slave = Station("slave"), stranger = Station("stranger");
    std::string masterFile = MasterCompetition(*master);
    // A second port for the venue service, apart from the web port that Start picks.
    const int lanPort = FreePort();
    ExpectStarted(*master, {{"MODE", "2"},
                            {"MASTERID", MasterId},
                            {"LANSERVICE", "1"},
                            {"LANPASSWORD", StationPassword},
                            {"LANPORT", std::to_string(lanPort)}});
    // Start only waited for the web port; the venue service listens on its own port.
    ASSERT_TRUE(WaitForPort(lanPort, master->Process())) << master->Output();
    std::string ini;
    ASSERT_TRUE(ReadFileText(master->File("weighstation.ini"), ini));
    EXPECT_THAT(ini, Not(HasSubstr(StationPassword)))
        << "the password typed into the file became a hash";

    // The slaves' copy of the certificate comes from the master's pages; its fingerprint is the
    // one the master's setup page shows.
    std::string certificate = master->Get("lancertificate").Body;
    // The fingerprint must not be empty, which shows that the body really was a certificate.
    std::string fingerprint = http::CertificateFingerprint(certificate);
    ASSERT_FALSE(fingerprint.empty()) << certificate;
    EXPECT_THAT(master->Get("setup").Body, HasSubstr(fingerprint));
    const std::string url = "https://127.0.0.1:" + std::to_string(lanPort) + "/";
    // For each slave: it trusts only the master's certificate file written into its own directory,
    // MASTERID is its own id, and SLAVEID is the master it follows.
    auto slaveSettings = [&](TStationProcess& station, const std::string& id,
                             const std::string& follows) {
        std::ofstream(station.File("master-ca.pem")) << certificate;
        return TSettingsLines{{"MODE", "3"},
                              {"MASTERID", id},
                              {"SLAVEID", follows},
                              {"ONLINEURL", url},
                              {"ONLINECAFILE", station.File("master-ca.pem")}};
    };
    const TSettingsLines slaveLines = slaveSettings(*slave, SlaveId, MasterId);
    // This one follows another master: the master takes none of its weigh-ins.
    const TSettingsLines strangerLines = slaveSettings(*stranger, OtherSlaveId, "444-444-444");
    ExpectStarted(*slave, slaveLines);
    ExpectStarted(*stranger, strangerLines);

    std::string page;
    // The password without its "|1" suffix is refused: no session, and a message on the page.
    EXPECT_EQ(Login(*slave, "ann@venue.test", "venue pw", &page), "");
    EXPECT_THAT(page, HasSubstr("Wrong station password")) << page;
    // A well-formed session id the master never issued gets no tournament list.
    page = slave->Get("fetchcomp", Cookie("0123456789ABCDEF0123456789ABCDEF")).Body;
    EXPECT_THAT(page, Not(HasSubstr("My Tournaments"))) << "a made-up session lists nothing";
    std::string session = Login(*slave, "ann@venue.test", StationPassword);
    std::string strangerSession = Login(*stranger, "bob@venue.test", StationPassword);
    ASSERT_FALSE(session.empty());
    std::string slaveFile = FetchTournament(*slave, session, "tournament_-1.zip");
    std::string strangerFile = FetchTournament(*stranger, strangerSession, "tournament_-1.zip");
    ASSERT_FALSE(slaveFile.empty());
    ASSERT_FALSE(strangerFile.empty());

    // Weighed on the slaves: 36 for the master's teams, 4 for a team only this slave has.
    slave->Stop();
    stranger->Stop();
    Exec(slaveFile, testkit::InsertTeam({.Id = 8, .Name = "Late entry"}));
    // Odd i goes to team 7 and even i to team 9, so each team gets 18 weigh-ins; i divisible by 3
    // goes to species 32, which is 12 of the 36. At 1 fish and 1.5 each, every team totals
    // 18:27.000, as the checks below expect.
    for (int i = 1; i <= 36; ++i)
        AddWeighIn(slaveFile, -1, i % 2 ? 7 : 9, i % 3 ? 31 : 32, 1, 1.5);
    // Team 8 exists only in the slave's file, so these 4 weigh-ins are the ones the master
    // refuses.
    for (int i = 37; i <= 40; ++i)
        AddWeighIn(slaveFile, -1, 8, 31, 1, 2);
    for (int i = 1; i <= 3; ++i)
        AddWeighIn(strangerFile, -1, 7, 31, 1, 9);
    ExpectStarted(*slave, slaveLines);
    ExpectStarted(*stranger, strangerLines);

    TProgress sent = SendToMaster(*slave, session);
    EXPECT_TRUE(sent.Finished);
    ASSERT_FALSE(sent.Seen.empty());
    // Only 36 of the 40 weigh-ins are taken, so progress stays at or below 36/40, which is 90
    // percent.
    EXPECT_LE(*std::max_element(sent.Seen.begin(), sent.Seen.end()), 90)
        << "the 4 refused weigh-ins never count";
    EXPECT_TRUE(std::is_sorted(sent.Seen.begin(), sent.Seen.end()));
    // Sent again, everything goes again, from 0 and under the same ids.
    TProgress again = SendToMaster(*slave, session);
    EXPECT_TRUE(again.Finished);
    ASSERT_FALSE(again.Seen.empty());
    EXPECT_EQ(again.Seen.front(), 0);
    // The stranger follows another master, so its progress never rises above 0.
    TProgress refused = SendToMaster(*stranger, strangerSession);
    EXPECT_TRUE(refused.Finished);
    for (int seen : refused.Seen)
        EXPECT_EQ(seen, 0);

    // A slave that names no master sends nothing and says so.
    stranger->Stop();
    TSettingsLines unnamed = strangerLines;
    // An empty SLAVEID means the station names no master to send to.
    unnamed["SLAVEID"] = "";
    ExpectStarted(*stranger, unnamed);
    page = stranger->Get("uploadresults", Cookie(strangerSession)).Body;
    // The message shows the station's own MASTERID and the empty SLAVEID.
    EXPECT_THAT(page, HasSubstr("Nothing updated for MasterID=333-333-333 SlaveID=<")) << page;
    EXPECT_THAT(page, Not(HasSubstr("id=\"progressbar\""))) << page;

    // The master fetches its slaves' weigh-ins from its own service, twice.
    std::string masterSession = Login(*master, "chief@venue.test", StationPassword);
    ASSERT_FALSE(masterSession.empty()) << master->Output();
    // Fetching twice must not double anything: the master still holds 36 weigh-ins afterwards.
    for (int round = 0; round < 2; ++round) {
        page = master->Get("fetchresults", Cookie(masterSession)).Body;
        EXPECT_THAT(page, Not(HasSubstr("Could not Process File"))) << page;
        EXPECT_THAT(page, HasSubstr("Hooked")) << page;
    }
    master->Stop();
    slave->Stop();
    stranger->Stop();

    // The master holds the 36 weigh-ins, each with a posted link of its own. The slave marks those
    // 36 as posted and keeps team 8's 4 at -1, and the stranger has nothing posted.
    struct Check {
        std::string file;
        const char* sql;
        const char* expected;
    } checks[] = {
        {masterFile, "SELECT COUNT(*) FROM WEIGHIN", "36"},
        {masterFile, "SELECT COUNT(*) FROM WEIGHIN WHERE W_SPECIES_LINK = 32", "12"},
        {masterFile, "SELECT T_FISH || ':' || T_WEIGHT FROM TEAM WHERE T_ID = 7", "18:27.000"},
        {masterFile, "SELECT T_FISH || ':' || T_WEIGHT FROM TEAM WHERE T_ID = 9", "18:27.000"},
        {masterFile, "SELECT COUNT(DISTINCT W_POSTED_LINK) FROM WEIGHIN", "36"},
        {slaveFile, "SELECT COUNT(*) FROM WEIGHIN WHERE W_POSTED_LINK > 0", "36"},
        {slaveFile, "SELECT COUNT(*) FROM WEIGHIN WHERE W_POSTED_LINK = -1 AND W_TEAM_LINK = 8",
         "4"},
        {strangerFile, "SELECT COUNT(*) FROM WEIGHIN WHERE W_POSTED_LINK > 0", "0"},
    };
    for (const auto& c : checks)
        EXPECT_EQ(Value(c.file, c.sql), c.expected) << c.sql;
}

// The stand-in online service as its own process; its address and CA file.
class TStandinProcess {
  public:
    // Only stdout goes to the log, which is truncated at each start; that is where the program
    // prints its "port=" and "ca=" lines.
    explicit TStandinProcess(const std::string& dir) {
        std::filesystem::create_directories(dir);
        const std::string log = dir + "/standin.log";
        pid_ = ::fork();
        if (pid_ == 0) {
            int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ::dup2(out, STDOUT_FILENO);
            ::execl(WS_STANDIN_PROGRAM, WS_STANDIN_PROGRAM, dir.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Polls the log up to 600 times, 50 ms apart, which is about 30 seconds. Url stays empty
        // when the lines never appear, and the test checks for that.
        for (int i = 0; i < 600 && Url.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            std::smatch port, ca;
            if (std::regex_search(text, port, std::regex("port=(\\d+)")) &&
                std::regex_search(text, ca, std::regex("ca=(\\S+)"))) {
                Url = "https://127.0.0.1:" + port[1].str() + "/";
                CaFile = ca[1].str();
            }
        }
    }
    // The program ends its loop on SIGTERM, and waitpid blocks until it has exited.
    ~TStandinProcess() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::string Url, CaFile;

  private:
    pid_t pid_ = -1;
};

TEST_F(Stations, AMasterMergesItsSlavesWeighInsThroughTheOnlineService) {
    TStandinProcess service(root.Path().string() + "/service");
    ASSERT_FALSE(service.Url.empty());
    auto master = Station("master"), slave = Station("slave");
    // Both stations reach the service at its HTTPS address and trust only the CA file it printed.
    const TSettingsLines common{{"ONLINEURL", service.Url}, {"ONLINECAFILE", service.CaFile}};
    TSettingsLines masterLines = common, slaveLines = common;
    // insert leaves keys that already exist as they are; none of the mode and id keys is in
    // common.
    masterLines.insert({{"MODE", "2"}, {"MASTERID", MasterId}});
    slaveLines.insert({{"MODE", "3"}, {"MASTERID", SlaveId}, {"SLAVEID", MasterId}});
    ExpectStarted(*master, masterLines);
    ExpectStarted(*slave, slaveLines);

    // The same account logs in from both stations.
    std::string slaveSession = Login(*slave, "ann@example.org", "pa|ss word#1");
    std::string masterSession = Login(*master, "ann@example.org", "pa|ss word#1");
    ASSERT_FALSE(slaveSession.empty());
    std::string slaveFile = FetchTournament(*slave, slaveSession, "tournament_4711.zip");
    std::string masterFile = FetchTournament(*master, masterSession, "tournament_4711.zip");
    ASSERT_FALSE(slaveFile.empty());
    ASSERT_FALSE(masterFile.empty());

    slave->Stop();
    // i runs from 1 to 6. Odd i goes to team 501 with 1+3+5 = 9 fish, and even i goes to 502 with
    // 2+4+6 = 12 fish; each team gets three weigh-ins of 1.25, which is 3.750. i = 3 and 6 go to
    // species 10, giving 2.
    for (int i = 1; i <= 6; ++i)
        AddWeighIn(slaveFile, 4711, i % 2 ? 501 : 502, i % 3 ? 9 : 10, i, 1.25);
    ExpectStarted(*slave, slaveLines);
    EXPECT_TRUE(SendToMaster(*slave, slaveSession).Finished);
    // The second fetch must leave the 6 weigh-ins as they are.
    for (int round = 0; round < 2; ++round) {
        std::string page = master->Get("fetchresults", Cookie(masterSession)).Body;
        EXPECT_THAT(page, Not(HasSubstr("Could not Process File"))) << page;
    }
    master->Stop();
    slave->Stop();

    struct Check {
        const char* sql;
        const char* expected;
    } checks[] = {
        {"SELECT COUNT(*) FROM WEIGHIN", "6"},
        {"SELECT COUNT(*) FROM WEIGHIN WHERE W_SPECIES_LINK = 10", "2"},
        {"SELECT T_FISH || ':' || T_WEIGHT FROM TEAM WHERE T_ID = 501", "9:3.750"},
        {"SELECT T_FISH || ':' || T_WEIGHT FROM TEAM WHERE T_ID = 502", "12:3.750"},
    };
    for (const auto& c : checks)
        EXPECT_EQ(Value(masterFile, c.sql), c.expected) << c.sql;
}

} // namespace
} // namespace ws
