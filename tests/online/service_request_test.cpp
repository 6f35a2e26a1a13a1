/*
 * Checks the online service requests: how parameters are escaped into the bar-separated query, and
 * how login, listing, file fetches, certificate checks and failures behave against the local
 * service run by the OnlineTest fixture. Tests read the service's record of received requests to
 * prove what was sent, or that nothing was.
 */
#include "online/online_service.h"
#include "online/service_request.h"
#include "online_fixture.h"
#include "testkit/event_capture.h"

#include <fstream>

namespace ws {
namespace {

using testkit::Has;
using testkit::OnlineTest;

using testkit::StandinBehaviour;

// Bars stay as separators. Blanks, #, control bytes, bytes above 127 and % itself become %XX in
// upper-case hex, while + & = pass through. "%41" becomes "%2541", so text that already looks
// escaped is escaped again.
TEST(ServiceParams, KeepBarsAndEncodeWhatWouldBreakTheAddress) {
    struct Case {
        const char* typed;
        const char* sent;
    } cases[] = {
        {"pa|ss", "pa|ss"},          {"two words", "two%20words"},     {"a#b", "a%23b"},
        {"tab\there", "tab%09here"}, {"line\r\nend", "line%0D%0Aend"}, {"caf\xC3\xA9", "caf%C3%A9"},
        {"del\x7F", "del%7F"},       {"50%+x&y=z", "50%25+x&y=z"}, {"%41", "%2541"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeServiceParam(c.typed), c.sent) << c.typed;
    // Each part is encoded and followed by a bar, the last one included.
    EXPECT_EQ(ServiceParams({"a b", "c|d"}), "a%20b|c|d|");
}

class Requests : public OnlineTest {};

TEST_F(Requests, LoginSendsThePasswordAsTypedAndReadsSessionAndUser) {
    struct Case {
        const char* name;
        std::string password;
        bool ok;
    } cases[] = {{"right password with bar, blank and hash", "pa|ss word#1", true},
                 {"wrong password", "nope", false}};
    for (const auto& c : cases) {
        // Clears earlier records so exactly one /remotelogin request belongs to this case.
        service.ClearRecords();
        auto login = RemoteLogin("ann@example.org", c.password);
        EXPECT_EQ(static_cast<bool>(login), c.ok) << c.name << ": " << login.Message();
        auto sent = service.ReceivedAt("/remotelogin");
        ASSERT_EQ(sent.size(), 1u) << c.name;
        // The query is the email, a bar, the encoded password and a final bar.
        EXPECT_EQ(sent[0].Query, "ann@example.org|" + EncodeServiceParam(c.password) + "|")
            << c.name;
        if (c.ok && login) {
            EXPECT_EQ(login->SessionId, "S3SSION42");
            EXPECT_EQ(login->UserName, "Ann");
        } else if (!c.ok) {
            EXPECT_THAT(login.Message(), HasSubstr("error: Wrong email or password"))
                << login.Message();
        }
    }
}

TEST_F(Requests, ListingAndItsErrorAnswer) {
    // The query is the session and the version joined by bars; an unknown session gets an error
    // text.
    EXPECT_THAT(ListMyTournaments("s3ssion42", "1.0.0.1"), HasSubstr("fetch?tournament_4711.zip"));
    auto sent = service.ReceivedAt("/listmytournaments");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Query, "s3ssion42|1.0.0.1|");
    EXPECT_THAT(ListMyTournaments("old", "1.0.0.1"), HasSubstr("error"));

    // The list is outside HTML: its scripts and event attributes never reach the page.
    EditContent([](auto& c) {
        c.Tournaments = "<p onclick=\"steal()\"><a href=\"fetch?t_1.zip\">Cup</a></p>"
                        "<script>steal()</script>";
    });
    // The edited list now carries a script and an onclick attribute; only the plain link may
    // survive.
    std::string list = ListMyTournaments("S3SSION42", "1.0.0.1");
    EXPECT_THAT(list, HasSubstr("<a href=\"fetch?t_1.zip\">Cup</a>")) << list;
    EXPECT_THAT(list, Not(HasSubstr("steal"))) << list;
}

TEST_F(Requests, FailuresBecomeTheDescribedTexts) {
    std::string target = dir.File("tmp/t.zip");
    struct Case {
        const char* name;
        StandinBehaviour behaviour;
        const char* text;
        const char* file;
    } cases[] = {
        {"status 10001", StandinBehaviour::Upgrade, UpgradeText, UpgradeText},
        {"refused", StandinBehaviour::Refuse, "500 Refused", "<tl>Unknown Error</tl> 500"},
    };
    for (const auto& c : cases) {
        service.SetBehaviour(c.behaviour);
        auto text = FetchText(service.BaseUrl() + "getkfsversion?");
        EXPECT_FALSE(text) << c.name;
        EXPECT_EQ(text.Message(), c.text) << c.name;
        // A failed file fetch must leave neither the target nor its .part file.
        TResult file = FetchFile(service.BaseUrl() + "getkfsversion?", target);
        EXPECT_FALSE(file) << c.name;
        EXPECT_EQ(file.Message, c.file) << c.name;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(target + ".part")) << c.name;
    }
    service.SetBehaviour(StandinBehaviour::HangUp);
    auto hungUp = FetchText(service.BaseUrl() + "getkfsversion?");
    EXPECT_FALSE(hungUp);
    EXPECT_FALSE(hungUp.Message().empty());
    service.SetBehaviour(StandinBehaviour::Answer);
    // A missing file's 404 becomes the generic error text followed by the status.
    TResult missing = FetchFile(service.BaseUrl() + "tmp/none.zip?S3SSION42|1|", target);
    EXPECT_EQ(missing.Message, "<tl>Unknown Error</tl> 404");
}

TEST_F(Requests, TheCertificateIsAlwaysChecked) {
    // Without the test CA the stand-in's certificate is not trusted: nothing is answered.
    UseSettings([](TSettings& s) { s.ONLINECAFILE.clear(); });
    // Without the CA file the request fails before the service records anything.
    auto untrusted = GetLatestVersion();
    EXPECT_FALSE(untrusted);
    EXPECT_TRUE(service.Received().empty());
    // With it, the system's store is still in use beside the extra file.
    UseSettings([](TSettings&) {});
    EXPECT_TRUE(GetLatestVersion());
    // A CA file that holds no certificate is a clear failure, not an unchecked request.
    dir.Write("empty.pem", "no certificate here\n");
    UseSettings([&](TSettings& s) { s.ONLINECAFILE = dir.File("empty.pem"); });
    auto badFile = GetLatestVersion();
    EXPECT_FALSE(badFile);
    // The message names the setting to correct.
    EXPECT_THAT(badFile.Message(), HasSubstr("ONLINECAFILE")) << badFile.Message();
}

TEST_F(Requests, PasswordsAndSessionsAreNeverSentInClear) {
    UseSettings([&](TSettings& s) {
        s.ONLINEURL = "http://127.0.0.1:" + std::to_string(service.Port()) + "/";
    });
    auto login = RemoteLogin("ann@example.org", "pa|ss word#1");
    EXPECT_FALSE(login);
    EXPECT_THAT(login.Message(), HasSubstr("https://")) << login.Message();
    EXPECT_THAT(ListMyTournaments("S3SSION42", "1"), HasSubstr("error"));
    EXPECT_TRUE(service.Received().empty());
}

TEST_F(Requests, FailedRequestsAreLoggedWithoutPasswordsOrSessions) {
    std::vector<std::string> logged;
    {
        // Captures events only while in scope, so the messages are copied out before it ends.
        testkit::TEventCapture events;
        for (auto behaviour : {StandinBehaviour::Refuse, StandinBehaviour::HangUp}) {
            service.SetBehaviour(behaviour);
            EXPECT_FALSE(RemoteLogin("ann@example.org", "pa|ss word#1"));
            EXPECT_THAT(ListMyTournaments("S3SSION42", "1"), HasSubstr("error"));
            EXPECT_FALSE(DownloadArchive("S3SSION42", "1", "tournament_4711.zip"));
        }
        logged = events.Messages();
    }
    ASSERT_FALSE(logged.empty());
    // No logged message may hold the password or its word part, the session, or the email.
    for (const auto& message : logged) {
        EXPECT_FALSE(Has(message, "pa|ss") || Has(message, "word")) << message;
        EXPECT_THAT(message, Not(HasSubstr("S3SSION42"))) << message;
        EXPECT_THAT(message, Not(HasSubstr("ann@example.org"))) << message;
    }
}

TEST_F(Requests, WithoutAnOnlineServiceNothingIsRequested) {
    // With the URL empty, every call fails at once with OfflineText and the service receives
    // nothing.
    UseSettings([](TSettings& s) { s.ONLINEURL.clear(); });
    EXPECT_FALSE(RemoteLogin("ann@example.org", "pa|ss word#1"));
    EXPECT_FALSE(GetLatestVersion());
    EXPECT_EQ(GetLatestVersion().Message(), OfflineText);
    EXPECT_FALSE(CheckOnline().Connected);
    EXPECT_FALSE(OnlineConnected());
    EXPECT_FALSE(DownloadLatest());
    EXPECT_TRUE(service.Received().empty());
}

TEST_F(Requests, ASilentServiceIsAbandonedWhenCancelled) {
    service.SetBehaviour(StandinBehaviour::Silent);
    std::atomic<bool> cancel{false};
    // Sets cancel only after the service has received the version request, so cancelling hits a
    // request that is already waiting on a silent answer.
    std::thread stopper([&] {
        service.WaitFor("/getkfsversion", 1, std::chrono::seconds(10));
        cancel = true;
    });
    TOnlineCheck check = CheckOnline(&cancel);
    // Joined before the checks, so the thread that writes cancel has finished.
    stopper.join();
    EXPECT_FALSE(check.Connected);
    EXPECT_FALSE(OnlineConnected());
}

} // namespace
} // namespace ws
