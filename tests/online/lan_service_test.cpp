// The venue-network service of a master station, served in this process over real HTTPS on
// loopback, with this station's own online client (the one a slave uses) talking to it.
#include "competition/archive_import.h"
#include "competition/comp_info.h"
#include "competition/comp_rec.h"
#include "lan_master.h"
#include "online/lan_certificate.h"
#include "online/lan_service.h"
#include "online/limits.h"
#include "online/master_results.h"
#include "online/online_service.h"
#include "online/slave_send.h"
#include "online/station_pages.h"
#include "online_fixture.h"
#include "station_ids.h"
#include "support/password_hash.h"
#include "support/text_utils.h"
#include "testkit/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace ws {
namespace {

using testkit::Has;
using testkit::OnlineTest;

using testkit::MasterId;
using testkit::SlaveId;
// Carries a "|" and a space through login and is ten or more characters long, so it passes the
// length rule tested at the end; its prefix "venue|pass" must still be refused.
const char* const StationPassword = "venue|pass word";

// Each test starts with a master competition published as the current one, the service running on
// a free loopback port, and this process's settings set up as a slave of that service.
class LanService : public OnlineTest {
  protected:
    // The service has to start before AsSlave, because the settings' URL comes from Base(), which
    // reads the service's bound port.
    void SetUp() override {
        OnlineTest::SetUp();
        master = MasterCompetition();
        PublishCurrentCompetition(TCurrentCompetition{master, GetCompInfo(master)});
        StartService();
        AsSlave();
    }
    void TearDown() override {
        // Waits at most 3000 × 10 ms, about 30 s, for a background send to end before the service
        // goes away.
        for (int i = 0; i < 3000 && SendRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lan.reset();
        OnlineTest::TearDown();
    }
    void StartService(long long maxWeighInsPerSlave = online_limits::MaxLanWeighInsPerSlave) {
        // The service binds port 0, so the kernel picks a free port; Base() reads it back through
        // BoundPort().
        lan = testkit::StartMasterService(StationPassword, maxWeighInsPerSlave);
        ASSERT_TRUE(lan);
    }
    std::string Base() const { return testkit::ServiceBase(*lan); }
    // The settings of a station working with this service: mode and identifier.
    void As(int mode, const std::string& stationId) {
        // MASTERID holds this station's own id in both modes; only mode 3 also names the master in
        // SLAVEID. AsSlave, for example, gives MODE 3, MASTERID = SlaveId and SLAVEID = MasterId.
        UseSettings([&](TSettings& s) {
            s.ONLINEURL = Base();
            s.ONLINECAFILE = LanCertificateFile();
            s.MODE = mode;
            s.MASTERID = stationId;
            s.SLAVEID = mode == 3 ? MasterId : "";
        });
    }
    void AsSlave() { As(3, SlaveId); }
    void AsMaster() { As(2, MasterId); }
    // A competition made on the master station (tournament link -1), with names the archive's
    // comma-separated lines must survive.
    std::string MasterCompetition() {
        std::string file = NewCompetition("-1");
        // The rules hold a comma, the categories a CRLF and the grand prix rules a bare LF
        // (ASCII_CHAR(10)), so the archive's line and field splitting is exercised.
        Run(file,
            "UPDATE COMPETITION SET C_RULES='<p>Fair, square</p>', C_CATEGORIES='Open\r\nJunior', "
            "C_GRAND_PRIX_RULES='fishweight=1' || ASCII_CHAR(10) || 'expression=weight'");
        // The comma in this name comes back as "Hooked; Lined" on the slave, as the checks in the
        // competition-copy test expect.
        Run(file, testkit::InsertTeam({.Id = 7, .Name = "Hooked, Lined", .Category = "Open"}));
        Run(file, testkit::InsertTeam({.Id = 9, .Name = "Sinkers", .Category = "Junior"}));
        // A newline and a "%" in the angler info must reach the slave unchanged.
        Run(file, testkit::InsertAngler(7, "Ann", "Line one\n100% sure, really"));
        Run(file, testkit::InsertSpecies(31, 1.5, "Bass"));
        Run(file, testkit::InsertSpecies(32, 2, "Carp"));
        return file;
    }
    std::string Login() {
        // On a failed login this returns an empty session, which no request accepts, so later
        // steps fail visibly instead of crashing.
        auto login = RemoteLogin("ann@example.org", StationPassword);
        EXPECT_TRUE(login) << login.Message();
        return login ? login->SessionId : "";
    }
    // One slave weigh-in line as the slave sends it, with the fields given replaced.
    std::string SlaveLine(const std::string& session, std::map<std::string, std::string> change) {
        // Defaults for a weigh-in that the master accepts: the sender's own id goes in w_masterid
        // and the receiving master's id in w_slaveid, mirroring the settings that As(3, ...)
        // writes.
        std::map<std::string, std::string> f = {{"sessionid", session},
                                                {"W_ID", "5"},
                                                {"W_COMPGUID", "abc123"},
                                                {"W_TOUR_LINK", "-1"},
                                                {"W_POSTED_LINK", "-1"},
                                                {"W_TEAM_LINK", "7"},
                                                {"W_WHEN", "2026-03-07 10:11:12.0000"},
                                                {"W_SPECIES_LINK", "31"},
                                                {"W_FISH", "2"},
                                                {"W_WEIGHT", "3.250"},
                                                {"W_POINTS", "5.25"},
                                                {"w_masterid", SlaveId},
                                                {"w_slaveid", MasterId}};
        for (auto& [name, value] : change)
            f[name] = value;
        std::string line;
        // std::map iterates in key order, so the fields come out sorted, with the upper-case W_
        // names before "sessionid" and the w_ ids; every field, the last included, ends in "&".
        for (auto& [name, value] : f)
            if (value != "<none>") line += name + "=" + value + "&";
        return line;
    }
    std::string Send(const std::string& line) {
        // The whole line is encoded with SlaveUrlEncode, as the slave client does. A transport
        // failure comes back as "<failed message>" text, so its cause shows up in the assertion
        // output.
        auto answer = FetchText(Base() + "updatefromslave?" + SlaveUrlEncode(line));
        return answer ? *answer : "<failed " + answer.Message() + ">";
    }
    // A competition made on the slave from the master's archive.
    std::string SlaveCompetition(const std::string& session) {
        // Takes the archive name from the first "fetch?" link up to the next quote; for a list
        // holding fetch?tournament_-1.zip" the name is "tournament_-1.zip".
        std::string list = ListMyTournaments(session, "1.0.0.1");
        auto start = list.find("fetch?");
        EXPECT_NE(start, std::string::npos) << list;
        std::string name = list.substr(start + 6, list.find('"', start) - start - 6);
        auto archive = DownloadArchive(session, "10001", name);
        EXPECT_TRUE(archive) << archive.Message();
        if (!archive) return "";
        std::string file;
        // The slave's competition file is created from the downloaded archive, and only then is
        // the download discarded.
        CreateFromArchive(*archive, file);
        DiscardDownload(*archive);
        return file;
    }

    // A weigh-in sent on a session in a slave's name, and whether the master takes it.
    struct TSendCase {
        const char* name;
        std::string session;
        std::string slave;
        std::string weighInId;
        bool taken;
    };

    std::string master;
    std::unique_ptr<TLanService> lan;
};

TEST_F(LanService, TheCertificateIsMadeOnceAndOnlyItsHoldersAreTrusted) {
    struct stat key {};
    // The authority's private key must be readable by its owner only, mode 0600.
    ASSERT_EQ(::stat((LanDirectory() + "station-ca.key").c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    std::string fingerprint = CertificateFileFingerprint(LanCertificateFile());
    EXPECT_EQ(fingerprint.size(), 95u) << fingerprint;

    // Started again, the service keeps its authority: the slaves' copy stays valid.
    lan.reset();
    // A restart reuses the key and certificate already in the LAN directory, so the fingerprint
    // stays the same and the slaves' copy of the certificate still verifies.
    StartService();
    AsSlave();
    EXPECT_EQ(CertificateFileFingerprint(LanCertificateFile()), fingerprint);
    EXPECT_TRUE(GetLatestVersion());

    // A station trusting another certificate does not talk to this service.
    UseSettings([&](TSettings& s) {
        s.ONLINEURL = Base();
        // service.CaFile() is the fixture's other authority; trusting it instead of this service's
        // certificate makes the TLS handshake fail.
        s.ONLINECAFILE = service.CaFile();
    });
    EXPECT_FALSE(RemoteLogin("ann@example.org", StationPassword));
    // Even the version check, which needs no session, fails here, so the refusal comes from the
    // TLS trust and not from the login.
    EXPECT_FALSE(GetLatestVersion());
}

TEST_F(LanService, OnlyTheStationPasswordOpensASessionAndEveryRequestNeedsALiveOne) {
    auto wrong = RemoteLogin("ann@example.org", "venue|pass");
    EXPECT_FALSE(wrong);
    EXPECT_THAT(wrong.Message(), HasSubstr("Wrong station password")) << wrong.Message();

    std::string session = Login();
    // A session id is 32 characters; the cases below show it is matched without regard to case.
    ASSERT_EQ(session.size(), 32u);
    EXPECT_NE(session, Login()) << "every login has a session of its own";
    struct Case {
        const char* name;
        std::string session;
        bool served;
    } cases[] = {{"live session", session, true},
                 {"live session in lower case", LowerCase(session), true},
                 {"made-up session", "0123456789ABCDEF0123456789ABCDEF", false},
                 {"no session", "", false}};
    for (const auto& c : cases) {
        // Each case is tried on three paths: the tournament list (which answers with "error"), the
        // archive download (refused with 403) and a weigh-in send (answered "-1|-1").
        EXPECT_EQ(!Has(ListMyTournaments(c.session, "1.0.0.1"), "error"), c.served) << c.name;
        auto download = DownloadArchive(c.session, "10001", "tournament_-1.zip");
        EXPECT_EQ(static_cast<bool>(download), c.served) << c.name << " " << download.Message();
        EXPECT_EQ(Has(download.Message(), "403"), !c.served) << c.name << download.Message();
        if (download) DiscardDownload(*download);
        EXPECT_EQ(Send(SlaveLine(c.session, {})) != "-1|-1", c.served) << c.name;
    }
    // The version needs none: the stations' background check carries no session.
    auto version = GetLatestVersion();
    EXPECT_TRUE(version) << version.Message();

    // After logout the same id is refused; W_ID 6 is used so the refusal can't come from a
    // weigh-in already stored.
    RemoteLogout(session);
    EXPECT_THAT(ListMyTournaments(session, "1.0.0.1"), HasSubstr("error"));
    EXPECT_EQ(Send(SlaveLine(session, {{"W_ID", "6"}})), "-1|-1");
}

TEST_F(LanService, ASlaveCreatesTheMastersCompetitionWithTheSameIds) {
    // The copy on the slave keeps the master's ids for teams, species and anglers, and tournament
    // link -1.
    std::string slave = SlaveCompetition(Login());
    ASSERT_FALSE(slave.empty());
    struct Check {
        const char* sql;
        const char* expected;
    } checks[] = {
        {"SELECT C_TOURNAMENT_LINK FROM COMPETITION", "-1"},
        {"SELECT C_NAME FROM COMPETITION", "Local Cup"},
        {"SELECT C_CATEGORIES FROM COMPETITION", "Open\r\nJunior"},
        {"SELECT LIST(T_ID || ':' || T_NAME || ':' || T_CATEGORY, ' ') FROM "
         "(SELECT T_ID, T_NAME, T_CATEGORY FROM TEAM ORDER BY T_ID)",
         "7:Hooked; Lined:Open 9:Sinkers:Junior"},
        {"SELECT LIST(S_ID || ':' || S_NAME || ':' || S_POINTS, ' ') FROM "
         "(SELECT S_ID, S_NAME, S_POINTS FROM SPECIES ORDER BY S_ID)",
         "31:Bass:1.500 32:Carp:2.000"},
        {"SELECT A_TEAM_LINK || ':' || A_NAME FROM ANGLERS", "7:Ann"},
        {"SELECT A_INFO FROM ANGLERS", "Line one\n100% sure, really"},
    };
    for (const auto& c : checks)
        EXPECT_EQ(Value(slave, c.sql), c.expected) << c.sql;

    // A sync asks for the tournament by its link: only the current one is there.
    std::string session = Login();
    auto current = DownloadArchive(session, "10001", "gettournament_-1.zip");
    EXPECT_TRUE(current) << current.Message();
    if (current) DiscardDownload(*current);
    // Only the current competition's link is served; asking for another link fails.
    EXPECT_FALSE(DownloadArchive(session, "10001", "gettournament_4711.zip"));
}

TEST_F(LanService, ASlaveWeighInIsTakenOnlyWhenEveryValueFitsThisMasterAndCompetition) {
    std::string session = Login();
    std::string first = Send(SlaveLine(session, {}));
    // A weigh-in that is taken echoes its W_ID between bars; a refused one is answered "-1|-1".
    ASSERT_TRUE(first.ends_with("|5|")) << first;
    // The same W_ID sent again with another weight gets the same answer, so it is treated as the
    // same weigh-in and not stored as a new one.
    EXPECT_EQ(Send(SlaveLine(session, {{"W_WEIGHT", "4"}})), first) << "sent again, same id";

    struct Case {
        const char* name;
        std::map<std::string, std::string> change;
    } refused[] = {
        {"for another master", {{"w_slaveid", "333-333-333"}}},
        {"from a station without a valid id", {{"w_masterid", "22-222-222"}}},
        {"for another tournament", {{"W_TOUR_LINK", "4711"}}},
        {"for a team the master does not have", {{"W_TEAM_LINK", "8"}}},
        {"for a species the master does not have", {{"W_SPECIES_LINK", "33"}}},
        {"with a weight that is no number", {{"W_WEIGHT", "3.25'); DELETE FROM TEAM; --"}}},
        {"with a team link that is no number", {{"W_TEAM_LINK", "7 OR 1=1"}}},
        {"with a date that does not exist", {{"W_WHEN", "2026-13-45 10:11:12"}}},
        {"without its time", {{"W_WHEN", "<none>"}}},
        {"without its id", {{"W_ID", "<none>"}}},
        {"with a name twice", {{"W_ID", "5&W_ID=6"}}},
    };
    for (const auto& c : refused)
        EXPECT_EQ(Send(SlaveLine(session, c.change)), "-1|-1") << c.name;
    // After the injection attempts in the weight and team link, both teams still exist.
    EXPECT_EQ(Value(master, "SELECT COUNT(*) FROM TEAM"), "2");
}

TEST_F(LanService, TheMasterMergesItsSlavesWeighInsOnceEvenAcrossARestart) {
    std::string session = Login();
    std::string slave = SlaveCompetition(session);
    ASSERT_FALSE(slave.empty());
    // Odd i goes to team 7 and even i to team 9: three weigh-ins of 1.5 each per team.
    for (int i = 1; i <= 6; ++i)
        Run(slave, testkit::InsertWeighIn({.Team = i % 2 ? 7 : 9,
                                           .Species = 31,
                                           .Weight = 1.5,
                                           .Points = 2,
                                           .When = "NOW",
                                           .TourLink = -1}));
    // One weigh-in on the master itself.
    Run(master, testkit::InsertWeighIn(
                    {.Team = 9, .Species = 32, .Weight = 4, .When = "NOW", .TourLink = -1}));
    SendToMaster(slave, session);
    for (int i = 0; i < 3000 && SendRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Every slave weigh-in must have received a link from the master before the merge is checked.
    ASSERT_EQ(Value(slave, "SELECT COUNT(*) FROM WEIGHIN WHERE W_POSTED_LINK > 0"), "6");
    // The posted links are kept so that the resend after a restart can be compared with them.
    std::string links = Value(slave, "SELECT LIST(W_POSTED_LINK) FROM WEIGHIN");

    AsMaster();
    // The results page is fetched twice; the count staying at 7 (six slave weigh-ins plus the
    // master's one) shows that a merge does not add the same weigh-ins again.
    for (int round = 0; round < 2; ++round) {
        std::string page = FetchResultsPage(Login(), master);
        EXPECT_THAT(page, Not(HasSubstr("Could not Process File"))) << page;
        EXPECT_EQ(Value(master, "SELECT COUNT(*) FROM WEIGHIN"), "7") << round;
    }
    // Team 7: 3 × 1.5 = 4.500. Team 9: 3 × 1.5 from the slave plus the master's 4 gives 8.500 and
    // four fish.
    EXPECT_EQ(Value(master, "SELECT T_FISH || ':' || T_WEIGHT FROM TEAM WHERE T_ID = 7"),
              "3:4.500");
    EXPECT_EQ(Value(master, "SELECT T_FISH || ':' || T_WEIGHT FROM TEAM WHERE T_ID = 9"),
              "4:8.500");

    // After a restart of the master the same weigh-ins keep their ids and are merged in place.
    lan.reset();
    StartService();
    AsSlave();
    SendToMaster(slave, Login());
    for (int i = 0; i < 3000 && SendRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The slave's weigh-ins get the same links as before the restart, so the master recognises
    // them and merges them in place.
    EXPECT_EQ(Value(slave, "SELECT LIST(W_POSTED_LINK) FROM WEIGHIN"), links);
    AsMaster();
    FetchResultsPage(Login(), master);
    EXPECT_EQ(Value(master, "SELECT COUNT(*) FROM WEIGHIN"), "7");

    // The results of another station are not here.
    TCompRec other = GetCompInfo(master);
    As(2, "333-333-333");
    // A station that logs in under another id gets no results for this master's competition.
    EXPECT_FALSE(GetMasterResults(Login(), other));
}

TEST_F(LanService, OnlyTheStationItselfLeavesArchivesInItsFolder) {
    std::string upl = dir.File("competitions/results.upl");
    // Not a valid zip file; the station's own upload is kept all the same.
    dir.Write("competitions/results.upl", "PK archive bytes");
    TResult own = UploadArchive(upl, Base() + "upload");
    EXPECT_TRUE(own) << own.Message;
    std::size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(lan->KeptUploadsDirectory()))
        kept += entry.path().filename().string().find("results") != std::string::npos;
    EXPECT_EQ(kept, 1u);

    // Another device on the network (another loopback address here) may not.
    int status = 0;
    std::string code = testkit::RunCommand(
        "curl -s -o /dev/null -w '%{http_code}' --interface 127.0.0.2 --cacert " +
            LanCertificateFile() + " -F uploadfile=@" + upl + " '" + Base() + "upload?md5='",
        status);
    EXPECT_EQ(code, "403");
    // The refused upload left no file: the folder still holds just the station's own archive.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lan->KeptUploadsDirectory()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(LanService, AStationServingItsNetworkUsesItsOwnServiceUnlessAnotherIsNamed) {
    struct Case {
        const char* name;
        bool lanService;
        std::string password;
        std::string url;
        std::string expectedBase;
    } cases[] = {
        {"own service", true, HashPassword("x"), "", "https://127.0.0.1:1443/"},
        {"another service named", true, HashPassword("x"), "https://tfn.test/",
         "https://tfn.test/"},
        {"service off", false, HashPassword("x"), "", ""},
        {"no password", true, "", "", ""},
    };
    for (const auto& c : cases) {
        TSettings s;
        s.LANSERVICE = c.lanService;
        s.LANPASSWORD = c.password;
        s.ONLINEURL = c.url;
        PublishSettings(s);
        EXPECT_EQ(OnlineBase(), c.expectedBase) << c.name;
        // The service's own CA file is used only when the station's own service is the base;
        // another named service, or none, gets no CA file.
        bool own = c.url.empty() && !c.expectedBase.empty();
        EXPECT_EQ(OnlineCaFile(), own ? LanCertificateFile() : "") << c.name;
    }
}

// A TLS connection to the service from another loopback address, whose request body is sent
// only in part and then held, as a device holding an upload open would.
class HeldUpload {
  public:
    // Binds the socket to the given loopback address before connecting, so the service sees the
    // request coming from that address rather than 127.0.0.1.
    HeldUpload(int port, const char* from) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{}, remote{};
        local.sin_family = remote.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        remote.sin_port = htons(static_cast<uint16_t>(port));
        context_ = SSL_CTX_new(TLS_client_method());
        ssl_ = SSL_new(context_);
        // Each step runs only when the one before it succeeded; Send refuses to write if any of
        // them failed.
        connected_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     ::connect(socket_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 &&
                     SSL_set_fd(ssl_, socket_) == 1 && SSL_connect(ssl_) == 1;
    }
    ~HeldUpload() {
        SSL_free(ssl_);
        SSL_CTX_free(context_);
        ::close(socket_);
    }
    // Announces a file part of total bytes and sends sent of them.
    bool Send(std::size_t total, std::size_t sent) {
        const std::string boundary = "heldheldheld";
        std::string part =
            "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"uploadfile\"; "
            "filename=\"held.upl\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        // Content-Length announces the full body: the part header, total file bytes and the
        // closing "\r\n--" + boundary + "--\r\n" (boundary + 8 bytes, 20 with this 12-character
        // boundary), although only sent bytes follow.
        std::string head = "POST /upload?md5= HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                           "multipart/form-data; boundary=" +
                           boundary + "\r\nContent-Length: " +
                           std::to_string(part.size() + total + boundary.size() + 8) + "\r\n\r\n";
        if (!connected_ || !Write(head + part)) return false;
        // The file bytes go out in 1 MiB pieces, with the last one cut to what is left; 60 MiB,
        // for example, takes 60 full pieces.
        const std::string chunk(1024 * 1024, 'h');
        for (std::size_t done = 0; done < sent; done += chunk.size())
            if (!Write(chunk.substr(0, std::min(chunk.size(), sent - done)))) return false;
        return true;
    }

  private:
    bool Write(const std::string& bytes) {
        // Succeeds only when the whole buffer went out in a single SSL_write.
        return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) ==
               static_cast<int>(bytes.size());
    }
    int socket_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    bool connected_ = false;
};

TEST_F(LanService, AnotherDevicesUploadIsRefusedBeforeItsFilePartIsTaken) {
    // Two other devices hold most of the uploads' budget in bodies they never finish (each
    // just under the largest body a request may have).
    const std::size_t held = 60 * 1024 * 1024;
    HeldUpload first(lan->BoundPort(), "127.0.0.2"), second(lan->BoundPort(), "127.0.0.3");
    ASSERT_TRUE(first.Send(held + 1024, held));
    ASSERT_TRUE(second.Send(held + 1024, held));
    // The two held bodies plus the station's own archive exceed the total upload budget, so the
    // own archive could only fit if the held bodies had no claim on the budget.
    ASSERT_GT(2 * held + online_limits::MaxLanUploadsTotal / 4, online_limits::MaxLanUploadsTotal);
    // With an error_code the iterator ends instead of throwing when the incoming folder does not
    // exist, which is the expected case.
    std::error_code noFolder;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(LanDirectory() + "incoming/", noFolder))
        ADD_FAILURE() << "saved for another device: " << entry.path();

    // The station's own archive, larger than what the budget would have left, is still taken.
    std::string upl = dir.File("competitions/results.upl");
    {
        std::ofstream out(upl, std::ios::binary);
        out << "PK";
        // Seeking past the end and writing again gives a file of MaxLanUploadsTotal / 4 + 3 bytes
        // that starts with "PK" and holds zeros in between.
        out.seekp(static_cast<std::streamoff>(online_limits::MaxLanUploadsTotal / 4));
        out << "end";
    }
    TResult own = UploadArchive(upl, Base() + "upload");
    EXPECT_TRUE(own) << own.Message;
}

TEST_F(LanService, ASessionSendsOnlyTheWeighInsOfTheSlaveItFirstNamed) {
    const std::string other = "333-333-333";
    std::string first = Login(), second = Login();
    const TSendCase cases[] = {
        {"a session's first slave", first, SlaveId, "5", true},
        {"the same slave again", first, SlaveId, "6", true},
        {"another slave on the same session", first, other, "5", false},
        {"another session's first slave", second, other, "5", true},
        {"that session replacing the first slave's row", second, SlaveId, "5", false},
    };
    for (const auto& c : cases) {
        std::string answer =
            Send(SlaveLine(c.session, {{"w_masterid", c.slave},
                                       {"W_ID", c.weighInId},
                                       {"W_WEIGHT", c.session == first ? "3.25" : "9.99"}}));
        EXPECT_EQ(answer != "-1|-1", c.taken) << c.name << ": " << answer;
    }
    // The first slave's weigh-in kept its own weight.
    EXPECT_EQ(Value(LanDirectory() + "slaveweighins.fdb",
                    "SELECT LIST(W, ',') FROM (SELECT SW_SLAVE || ':' || SW_WEIGHT AS W FROM "
                    "SLAVEWEIGHIN WHERE SW_SLAVE_WID = 5 ORDER BY SW_SLAVE)"),
              std::string(SlaveId) + ":3.250," + other + ":9.990");
}

TEST_F(LanService, EachSlaveLeavesAtMostItsCapOfWeighInsInACompetition) {
    lan.reset();
    // A cap of three weigh-ins per slave makes the limit reachable with a handful of sends.
    StartService(3);
    AsSlave();
    std::string session = Login(), otherSession = Login();
    const TSendCase cases[] = {
        {"first", session, SlaveId, "1", true},
        {"second", session, SlaveId, "2", true},
        {"third", session, SlaveId, "3", true},
        {"one more than the cap", session, SlaveId, "4", false},
        {"one of the three sent again", session, SlaveId, "2", true},
        {"another slave's first", otherSession, "333-333-333", "1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Send(SlaveLine(c.session, {{"w_masterid", c.slave}, {"W_ID", c.weighInId}})) !=
                      "-1|-1",
                  c.taken)
            << c.name;

    // The count survives a restart of the service.
    lan.reset();
    StartService(3);
    AsSlave();
    // Slave already holds three weigh-ins from before the restart, so a new id 5 is refused.
    EXPECT_EQ(Send(SlaveLine(Login(), {{"W_ID", "5"}})), "-1|-1");
}

TEST(LanSessions, ParallelWrongPasswordsAreCountedBeforeTheirHash) {
    TLanSessions sessions(HashPassword("right password"));
    std::atomic<int> wrong{0}, refused{0};
    std::vector<std::thread> tries;
    // Sixteen parallel wrong passwords from one address: exactly MaxLanLoginFailures are judged,
    // the rest are refused as too many, since each try is counted before its hash is checked.
    for (int i = 0; i < 16; ++i)
        tries.emplace_back([&] {
            std::string session;
            TLanLogin result = sessions.Login("wrong", "127.0.0.2", session);
            (result == TLanLogin::WrongPassword ? wrong : refused)++;
        });
    for (auto& t : tries)
        t.join();
    EXPECT_EQ(wrong.load(), online_limits::MaxLanLoginFailures);
    EXPECT_EQ(refused.load(), 16 - online_limits::MaxLanLoginFailures);
}

TEST(LanSessions, WrongPasswordsFromManyAddressesShutEveryoneOutForAWhile) {
    auto now = std::chrono::steady_clock::now();
    // The clock is a lambda that reads now by reference, so the test moves time forward without
    // waiting.
    TLanSessions sessions(HashPassword("right"), [&now] { return now; });
    std::string session;
    // A right password takes back the count it was given before its hash.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(sessions.Login("right", "127.0.0.3", session), TLanLogin::Ok);
    // Each wrong password comes from a different 10.0.0.x address, so no single address reaches
    // its own limit; only the station-wide count shuts everyone out.
    for (std::size_t i = 0; i < online_limits::MaxLanStationLoginFailures; ++i)
        EXPECT_EQ(sessions.Login("wrong", "10.0.0." + std::to_string(i), session),
                  TLanLogin::WrongPassword)
            << i;
    EXPECT_EQ(sessions.Login("right", "127.0.0.3", session), TLanLogin::TooManyFailures);
    now += online_limits::LanStationFailureWindow;
    // After LanStationFailureWindow the station-wide count no longer blocks the right password.
    EXPECT_EQ(sessions.Login("right", "127.0.0.3", session), TLanLogin::Ok);
}

TEST(LanSessions, AStationPasswordNeedsTenCharacters) {
    struct Case {
        const char* password;
        bool accepted;
    } cases[] = {
        {"", false},
        {"123456789", false},
        {"1234567890", true},
        {"venue pw|1", true},
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", false}, // five characters in ten bytes
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
         true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsLongEnoughStationPassword(c.password), c.accepted) << c.password;
}

TEST(LanSessions, ASessionEndsAfterItsLifetimeAndRepeatedWrongPasswordsShutAnAddressOut) {
    auto now = std::chrono::steady_clock::now();
    TLanSessions sessions(HashPassword("right"), [&now] { return now; });
    std::string session;
    ASSERT_EQ(sessions.Login("right", "127.0.0.2", session), TLanLogin::Ok);
    // A minute before its lifetime ends the session is live; at exactly LanSessionLifetime it is
    // not.
    now += online_limits::LanSessionLifetime - std::chrono::minutes(1);
    EXPECT_TRUE(sessions.IsLive(session));
    now += std::chrono::minutes(1);
    EXPECT_FALSE(sessions.IsLive(session));

    for (int i = 0; i < online_limits::MaxLanLoginFailures; ++i)
        EXPECT_EQ(sessions.Login("wrong", "127.0.0.2", session), TLanLogin::WrongPassword);
    EXPECT_EQ(sessions.Login("right", "127.0.0.2", session), TLanLogin::TooManyFailures);
    EXPECT_EQ(sessions.Login("right", "127.0.0.3", session), TLanLogin::Ok) << "another address";
    now += online_limits::LanLoginFailureWindow;
    EXPECT_EQ(sessions.Login("right", "127.0.0.2", session), TLanLogin::Ok);
}

} // namespace
} // namespace ws
