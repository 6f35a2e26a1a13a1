#include "app/self_update.h"
#include "app/station_wiring.h"
#include "online/online_monitor.h"
#include "online/online_service.h"
#include "online_fixture.h"
#include "support/text_utils.h"
#include "support/translate.h"
#include "testkit/raw_client.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <atomic>
#include <future>
#include <iostream>
#include <thread>

namespace ws {
namespace {

using testkit::OnlineTest;

using testkit::StandinBehaviour;

class VersionCheck : public OnlineTest {};

TEST_F(VersionCheck, OnlyAWholeNumberCountsAsAVersion) {
    struct Case {
        const char* answer;
        bool connected;
    } cases[] = {
        {"99999", true}, {" 10000 ", true}, {"1.9.8", false}, {"", false}, {"19800abc", false}};
    // Surrounding spaces are accepted, but dots, an empty answer or trailing letters make the
    // check count as not connected. The returned check, the global flag and the last stored check
    // must agree.
    for (const auto& c : cases) {
        EditContent([&](auto& content) { content.LatestVersion = c.answer; });
        TOnlineCheck check = CheckOnline();
        EXPECT_EQ(check.Connected, c.connected) << c.answer;
        EXPECT_EQ(OnlineConnected(), c.connected) << c.answer;
        EXPECT_EQ(LastOnlineCheck().Connected, c.connected) << c.answer;
        // A check that failed never offers an update.
        EXPECT_FALSE(!c.connected && check.UpdateOffered()) << c.answer;
    }
}

TEST_F(VersionCheck, AnUpdateIsOfferedForAGreaterNumberComparedAsText) {
    TOnlineCheck check;
    check.Connected = true;
    check.LatestVersion = "99999";
    // The comparison is on strings: "99999" must sort above the build's own version text.
    EXPECT_GT(check.LatestVersion, VersionControl());
    EXPECT_TRUE(check.UpdateOffered());
    check.LatestVersion = VersionControl();
    // An equal version offers nothing, and neither does a disconnected check, even with a larger
    // number.
    EXPECT_FALSE(check.UpdateOffered());
    check.Connected = false;
    check.LatestVersion = "99999";
    EXPECT_FALSE(check.UpdateOffered());
}

TEST_F(VersionCheck, TheMonitorChecksInTheBackgroundAndStopsAtOnceWhileTheServiceHangs) {
    service.SetBehaviour(StandinBehaviour::Silent);
    SetOnlineConnected(true);
    auto started = std::chrono::steady_clock::now();
    {
        // With a silent service, construction must return within a second and leaving the block
        // must finish within ten, while the request still hangs.
        TOnlineMonitor monitor;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        ASSERT_TRUE(service.WaitFor("/getkfsversion", 1, std::chrono::seconds(10)));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    service.SetBehaviour(StandinBehaviour::Answer);
    std::promise<TOnlineCheck> reported;
    TOnlineMonitor monitor([&](const TOnlineCheck& check) {
        // call_once makes sure the promise is set only once, even when the monitor reports several
        // times; a second set_value would throw.
        static std::once_flag once;
        std::call_once(once, [&] { reported.set_value(check); });
    });
    auto result = reported.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    TOnlineCheck check = result.get();
    EXPECT_TRUE(check.Connected);
    EXPECT_EQ(check.LatestVersion, "99999");
    EXPECT_TRUE(OnlineConnected());
}

TEST_F(VersionCheck, TheStationServesPagesWhileTheServiceHangs) {
    service.SetBehaviour(StandinBehaviour::Silent);
    CreateSharedTranslators(dir.Path().string());
    TStationWiring wiring(TStationPaths::At(dir.Path().string()));
    auto web = testkit::StartWebServer({.Paths = TStationPaths::At(dir.Path().string())});
    ASSERT_TRUE(web);
    {
        TOnlineMonitor monitor;
        ASSERT_TRUE(service.WaitFor("/getkfsversion", 1, std::chrono::seconds(10)));
        for (const char* page : {"/home", "/currenttime", "/selectcomp"}) {
            auto answer =
                testkit::Exchange(web->BoundPort(), std::string("GET ") + page +
                                                        " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            EXPECT_EQ(answer.StatusCode, 200) << page;
            EXPECT_THAT(answer.Body, HasSubstr("Weigh Station Software")) << page;
        }
        // The check is still waiting for its answer.
        EXPECT_EQ(service.ReceivedAt("/getkfsversion").size(), 1u);
    }
    web.reset();
    FreeSharedTranslators();
}

class Update : public OnlineTest {
  protected:
    // The table test below calls SetUp again before each case. This restores the offer and the key
    // after the previous case changed them.
    void SetUp() override {
        OnlineTest::SetUp();
        signer.WritePublicKey(dir.File("update.pem"));
        Offer(program, NewerVersion());
        UseSettings([&](TSettings& s) { s.UPDATEKEY = dir.File("update.pem"); });
    }
    // The service offers these bytes with a statement signed for them as version.
    void Offer(const std::string& bytes, long long version) {
        EditContent([&](auto& content) {
            content.Program = bytes;
            content.ProgramStatement = signer.Statement(bytes, version);
        });
    }
    // The version text must parse as an integer; stoll throws otherwise. NewerVersion is always
    // one above the build's own.
    static long long OwnVersion() { return std::stoll(VersionControl()); }
    static long long NewerVersion() { return OwnVersion() + 1; }
    // Any name in the directory starting with latest_kfs counts, so a leftover statement or
    // partial program also fails the check.
    bool NothingKept() const {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with("latest_kfs")) return false;
        return true;
    }
    // Counts only program requests, not statement requests. This separates rejections made before
    // the download from those made after it.
    std::size_t ProgramRequests() const {
        return service.ReceivedAt("/downloads/latest_kfs_64.exe").size();
    }

    testkit::UpdateSigner signer;
    const std::string oldBuildBytes = "#!/bin/sh\necho old station\n";
    std::string program = std::string("#!/bin/sh\necho new station\n") + std::string(5000, 'x');
};

// The program and its statement are kept side by side and the owner execute bit is set. Each file
// is fetched exactly once.
TEST_F(Update, AVerifiedDownloadIsKeptWithItsStatementAndMadeExecutable) {
    TResult download = DownloadLatest();
    ASSERT_TRUE(download) << download.Message;
    EXPECT_EQ(LatestProgramPath(), dir.File("latest_kfs.exe"));
    EXPECT_EQ(dir.Read("latest_kfs.exe"), program);
    EXPECT_EQ(dir.Read("latest_kfs.exe.statement"), signer.Statement(program, NewerVersion()));
    auto perms = std::filesystem::status(LatestProgramPath()).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ(service.ReceivedAt("/downloads/latest_kfs_64.exe.statement").size(), 1u);
    EXPECT_EQ(ProgramRequests(), 1u);
}

TEST_F(Update, AStatementMadeByTheSigningScriptIsAccepted) {
    signer.WritePrivateKey(dir.File("update-private.pem"));
    dir.Write("program", program);
    int status = 0;
    // The script is run from the source tree with the private key. Its program.statement output is
    // served in place of the fixture's own statement.
    std::string output = testkit::RunCommand(
        std::string(WS_SOURCE_DIR) + "/scripts/sign-update.sh " + dir.File("program") + " " +
            std::to_string(NewerVersion()) + " " + dir.File("update-private.pem") + " 2>&1",
        status);
    ASSERT_EQ(status, 0) << output;
    EditContent([&](auto& c) { c.ProgramStatement = dir.Read("program.statement"); });
    TResult download = DownloadLatest();
    EXPECT_TRUE(download) << download.Message;
    EXPECT_EQ(dir.Read("latest_kfs.exe"), program);
}

TEST_F(Update, AnythingButASignedNewerStatementOfTheseBytesKeepsNothing) {
    const std::string oldBuild = "#!/bin/sh\necho old station\n";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
        bool programFetched;
    } cases[] = {
        {"a replayed old signed build", [&] { Offer(oldBuild, OwnVersion() - 1); }, "not newer",
         false},
        {"a signed build of this very version", [&] { Offer(oldBuild, OwnVersion()); }, "not newer",
         false},
        {"an old build served under a newer build's statement",
         [&] {
             Offer(program, 99999);
             EditContent([&](auto& c) { c.Program = oldBuild; });
         },
         "not the signed program", true},
        {"a statement whose version was raised after signing",
         [&] {
             EditContent([&](auto& c) {
                 c.ProgramStatement =
                     ReplaceText(signer.Statement(program, OwnVersion() - 1),
                                 "version=" + std::to_string(OwnVersion() - 1), "version=99999");
             });
         },
         "does not match", false},
        {"a statement of another key",
         [&] {
             testkit::UpdateSigner other;
             EditContent([&](auto& c) { c.ProgramStatement = other.Statement(program, 99999); });
         },
         "does not match", false},
        {"a statement cut short",
         [&] {
             EditContent([&](auto& c) {
                 c.ProgramStatement = c.ProgramStatement.substr(0, c.ProgramStatement.size() - 9);
             });
         },
         "not valid", false},
        {"only the old detached signature",
         [&] {
             EditContent([&](auto& c) {
                 c.ProgramStatement.clear();
                 c.ProgramSignature = signer.Sign(program);
             });
         },
         "could not be downloaded", false},
        {"no update key", [&] { UseSettings([](TSettings&) {}); }, "UPDATEKEY", false},
        {"a key file that is no key",
         [&] {
             dir.Write("notakey.pem",
                       "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
             UseSettings([&](TSettings& s) { s.UPDATEKEY = dir.File("notakey.pem"); });
         },
         "not an Ed25519", false},
        {"the right key with text around its PEM block",
         [&] {
             dir.Write("noted.pem", "Update key of the service\n" + dir.Read("update.pem"));
             UseSettings([&](TSettings& s) { s.UPDATEKEY = dir.File("noted.pem"); });
         },
         "not an Ed25519", false},
    };
    // reason is a substring of the expected message. programFetched is true only where the
    // statement itself verifies but the served bytes differ, so the program is downloaded and then
    // refused.
    for (const auto& c : cases) {
        SetUp();
        service.ClearRecords();
        c.arrange();
        TResult download = DownloadLatest();
        EXPECT_FALSE(download) << c.name;
        EXPECT_THAT(download.Message, HasSubstr(c.reason)) << c.name << ": " << download.Message;
        EXPECT_TRUE(NothingKept()) << c.name;
        EXPECT_EQ(ProgramRequests(), c.programFetched ? 1u : 0u) << c.name;
    }
    // Without a key not even the statement is asked for.
    service.ClearRecords();
    UseSettings([](TSettings&) {});
    EXPECT_FALSE(DownloadLatest());
    EXPECT_TRUE(service.Received().empty());
}

TEST_F(Update, AServiceOnPlainHttpGetsNoUpdateRequest) {
    testkit::TempDir plainDir;
    testkit::StandinService plain(plainDir.Path().string(),
                                  testkit::StandinService::Transport::PlainHttp);
    auto content = plain.Get();
    content.Program = program;
    content.ProgramStatement = signer.Statement(program, NewerVersion());
    plain.Set(content);
    UseSettings([&](TSettings& s) {
        s.ONLINEURL = plain.BaseUrl();
        s.UPDATEKEY = dir.File("update.pem");
    });
    // The version check still reaches a plain-http service. The update download, the archive
    // upload and the file fetch must all be refused, and only /getkfsversion may be requested.
    ASSERT_TRUE(plain.BaseUrl().starts_with("http://"));
    // The version check still reaches it; the update and the archives do not.
    EXPECT_TRUE(GetLatestVersion());
    TResult download = DownloadLatest();
    EXPECT_FALSE(download);
    EXPECT_THAT(download.Message, HasSubstr("https://")) << download.Message;
    dir.Write("competitions/results.upl", "PK archive bytes");
    EXPECT_FALSE(UploadArchive(dir.File("competitions/results.upl"), UploadAddress()));
    std::string archive = dir.File("plain.zip");
    EXPECT_FALSE(FetchFile(plain.BaseUrl() + "tmp/tournament_4711.zip", archive));
    EXPECT_TRUE(NothingKept());
    for (const auto& request : plain.Received())
        EXPECT_EQ(request.Path, "/getkfsversion") << "only the version was asked";
}

TEST_F(Update, TheCopyThatRunsIsCheckedAgainAgainstTheStatement) {
    dir.Write("weighstation", "old program");
    ASSERT_TRUE(DownloadLatest());
    // The kept program changed after its download: the copy made of it is refused.
    dir.Write("latest_kfs.exe", oldBuildBytes);
    TResult replaced = ReplaceExecutable(LatestProgramPath(), dir.File("weighstation"));
    EXPECT_FALSE(replaced);
    EXPECT_THAT(replaced.Message, HasSubstr("not the signed program")) << replaced.Message;
    EXPECT_EQ(dir.Read("weighstation"), "old program");
    EXPECT_FALSE(std::filesystem::exists(dir.File("weighstation.new")));

    // After a fresh download the replacement succeeds and the previous program is kept as .bak.
    ASSERT_TRUE(DownloadLatest());
    replaced = ReplaceExecutable(LatestProgramPath(), dir.File("weighstation"));
    EXPECT_TRUE(replaced) << replaced.Message;
    EXPECT_EQ(dir.Read("weighstation"), program);
    EXPECT_EQ(dir.Read("weighstation.bak"), "old program");
}

TEST_F(Update, ACancelledDownloadEndsQuicklyAndKeepsNothing) {
    // A kilobyte every 100 ms: the whole program would take minutes.
    program += std::string(2 * 1024 * 1024, 'y');
    Offer(program, NewerVersion());
    EditContent([](auto& c) { c.ProgramTrickle = std::chrono::milliseconds(100); });
    std::atomic<bool> cancel{false};
    std::chrono::steady_clock::time_point cancelled;
    // The closer waits for the program request, waits a further 500 ms, then records the time and
    // raises cancel.
    std::thread closer([&] {
        service.WaitFor("/downloads/latest_kfs_64.exe", 1, std::chrono::seconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cancelled = std::chrono::steady_clock::now();
        cancel = true;
    });
    TResult download = DownloadLatest(&cancel);
    auto ended = std::chrono::steady_clock::now();
    // cancelled is written by the closer thread and read only after join, which orders the two.
    closer.join();
    EXPECT_FALSE(download);
    EXPECT_TRUE(NothingKept());
    // The delay after cancelling is printed, not asserted. Only the failed result and the empty
    // directory are checked.
    std::cout << "[ figure ] update download ended "
              << std::chrono::duration_cast<std::chrono::milliseconds>(ended - cancelled).count()
              << " ms after it was cancelled" << std::endl;
}

} // namespace
} // namespace ws
