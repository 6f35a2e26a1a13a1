#include "app/station_wiring.h"
#include "online/online_monitor.h"
#include "online/online_service.h"
#include "online_fixture.h"
#include "support/translate.h"
#include "testkit/raw_client.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <future>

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
    for (const auto& c : cases) {
        EditContent([&](auto& content) { content.LatestVersion = c.answer; });
        TOnlineCheck check = CheckOnline();
        EXPECT_EQ(check.Connected, c.connected) << c.answer;
        EXPECT_EQ(OnlineConnected(), c.connected) << c.answer;
        EXPECT_EQ(LastOnlineCheck().Connected, c.connected) << c.answer;
        EXPECT_FALSE(!c.connected && check.UpdateOffered()) << c.answer;
    }
}

TEST_F(VersionCheck, AnUpdateIsOfferedForAGreaterNumberComparedAsText) {
    TOnlineCheck check;
    check.Connected = true;
    check.LatestVersion = "99999";
    EXPECT_GT(check.LatestVersion, VersionControl());
    EXPECT_TRUE(check.UpdateOffered());
    check.LatestVersion = VersionControl();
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
        TOnlineMonitor monitor;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        ASSERT_TRUE(service.WaitFor("/getkfsversion", 1, std::chrono::seconds(10)));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    service.SetBehaviour(StandinBehaviour::Answer);
    std::promise<TOnlineCheck> reported;
    TOnlineMonitor monitor([&](const TOnlineCheck& check) {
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
    void SetUp() override {
        OnlineTest::SetUp();
        signer.WritePublicKey(dir.File("update.pem"));
        EditContent([&](auto& content) {
            content.Program = program;
            content.ProgramSignature = signer.Sign(program);
        });
        UseSettings([&](TSettings& s) { s.UPDATEKEY = dir.File("update.pem"); });
    }
    bool NothingKept() const {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with("latest_kfs")) return false;
        return true;
    }

    testkit::UpdateSigner signer;
    std::string program = std::string("#!/bin/sh\necho new station\n") + std::string(5000, 'x');
};

TEST_F(Update, AVerifiedDownloadIsKeptAndMadeExecutable) {
    TResult download = DownloadLatest();
    ASSERT_TRUE(download) << download.Message;
    EXPECT_EQ(LatestProgramPath(), dir.File("latest_kfs.exe"));
    EXPECT_EQ(dir.Read("latest_kfs.exe"), program);
    auto perms = std::filesystem::status(LatestProgramPath()).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ(service.ReceivedAt("/downloads/latest_kfs_64.exe.sig").size(), 1u);
}

TEST_F(Update, ABadSignatureOrNoKeyKeepsNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    } cases[] = {
        {"signature of other bytes",
         [&] { EditContent([&](auto& c) { c.ProgramSignature = signer.Sign(program + "!"); }); },
         "does not match"},
        {"signature of another key",
         [&] {
             testkit::UpdateSigner other;
             EditContent([&](auto& c) { c.ProgramSignature = other.Sign(program); });
         },
         "does not match"},
        {"signature cut short",
         [&] {
             EditContent([&](auto& c) { c.ProgramSignature = signer.Sign(program).substr(0, 63); });
         },
         "not valid"},
        {"no signature file", [&] { EditContent([&](auto& c) { c.ProgramSignature.clear(); }); },
         "not valid"},
        {"no update key", [&] { UseSettings([](TSettings&) {}); }, "UPDATEKEY"},
        {"a key file that is no key",
         [&] {
             dir.Write("notakey.pem",
                       "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
             UseSettings([&](TSettings& s) { s.UPDATEKEY = dir.File("notakey.pem"); });
         },
         "not an Ed25519"},
    };
    for (const auto& c : cases) {
        SetUp();
        c.arrange();
        TResult download = DownloadLatest();
        EXPECT_FALSE(download) << c.name;
        EXPECT_THAT(download.Message, HasSubstr(c.reason)) << c.name << ": " << download.Message;
        EXPECT_TRUE(NothingKept()) << c.name;
    }
    // Without a key not even the program is asked for.
    service.ClearRecords();
    UseSettings([](TSettings&) {});
    EXPECT_FALSE(DownloadLatest());
    EXPECT_TRUE(service.Received().empty());
}

} // namespace
} // namespace ws
