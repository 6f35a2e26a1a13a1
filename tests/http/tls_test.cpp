// The listener in TLS mode with certificates the station makes, checked by real TLS clients
// (curl and openssl) over loopback.
#include "http/certificates.h"
#include "http/tls.h"
#include "server_fixture.h"
#include "support/text_utils.h"

namespace ws::http {
namespace {

using testkit::RunCommand;

// The same times are used for the authority, the server certificate and the second authority in
// the last test.
const TCertificateTimes Times{std::chrono::hours(1), std::chrono::hours(24)};

class TlsServer : public HttpServerTest {
  protected:
    void SetUp() override {
        HttpServerTest::SetUp();
        auto made = NewCertificateAuthority("Test authority", Times);
        ASSERT_TRUE(made) << made.Message();
        authority = *made;
        auto server = IssueServerCertificate(authority, {"127.0.0.1", "localhost"}, Times);
        ASSERT_TRUE(server) << server.Message();
        Dir.Write("ca.pem", authority.Certificate);
        Dir.Write("server.pem", server->Certificate);
        auto tls = TTlsServerContext::Create(*server);
        ASSERT_TRUE(tls) << tls.Message();
        Server.Tls = *tls;
        // With PagesOnly and a handler that echoes the document, each answer names the document it
        // was asked for. The last check of the first test relies on this for a .zip path.
        Server.PagesOnly = true;
        Handler = [](TRequestInfo& request, TResponseInfo& response) {
            response.Content = "answer to " + request.Document;
        };
        Start();
    }
    // stderr is merged into the output, so curl's error text shows in a failure message. status
    // receives the exit status from RunCommand.
    std::string Curl(const std::string& options, int& status) {
        return RunCommand("curl -s --max-time 10 " + options + " 2>&1", status);
    }
    std::string Url(const std::string& host, const std::string& path) const {
        return "https://" + host + ":" + std::to_string(Port) + "/" + path;
    }

    // Kept for the fingerprint test, which compares it with openssl's reading and pairs it with
    // another key.
    TPemPair authority;
};

TEST_F(TlsServer, OnlyAClientTrustingTheAuthorityReachesTheNamesItsCertificateHolds) {
    const std::string ca = " --cacert " + Dir.File("ca.pem") + " ";
    // --resolve sends elsewhere.test to loopback, so the connection is made and only the name
    // check against the certificate can fail.
    const std::string resolve = " --resolve elsewhere.test:" + std::to_string(Port) + ":127.0.0.1 ";
    struct Case {
        const char* name;
        std::string options;
        bool answered;
    } cases[] = {
        {"by its address", ca + Url("127.0.0.1", "a.zip"), true},
        {"by its host name",
         ca + "--resolve localhost:" + std::to_string(Port) + ":127.0.0.1 " +
             Url("localhost", "page"),
         true},
        {"by a name not in the certificate", ca + resolve + Url("elsewhere.test", "page"), false},
        {"without trusting the authority", Url("127.0.0.1", "page"), false},
        {"with plain HTTP", "http://127.0.0.1:" + std::to_string(Port) + "/page", false},
    };
    for (const auto& c : cases) {
        int status = 0;
        std::string answer = Curl(c.options, status);
        // A case counts as answered only when curl exits with 0 and its output begins with the
        // handler's text.
        EXPECT_EQ(status == 0 && answer.starts_with("answer to "), c.answered)
            << c.name << ": " << answer;
    }
    // Every request is a page of the handler, archives included; nothing comes from disk.
    int status = 0;
    // The expected text shows that the handler was given "x.zip" as the document for /tmp/x.zip.
    EXPECT_EQ(Trim(Curl(ca + Url("127.0.0.1", "tmp/x.zip"), status)), "answer to x.zip");
}

TEST_F(TlsServer, AConnectionIsKeptAliveAndASilentOneIsDroppedAtTheDeadline) {
    int status = 0;
    // curl fetches both URLs in one run and prints num_connects after each. "1 0 " means the
    // second request reused the first connection.
    std::string counts = Curl("--cacert " + Dir.File("ca.pem") +
                                  " -o /dev/null -o /dev/null -w "
                                  "'%{num_connects} ' " +
                                  Url("127.0.0.1", "one") + " " + Url("127.0.0.1", "two"),
                              status);
    EXPECT_EQ(counts, "1 0 ") << "the second request on the same connection";

    // The new RequestHeadDeadline is set between Stop and Start, so the restarted server uses it.
    Server.Stop();
    Server.RequestHeadDeadline = std::chrono::milliseconds(300);
    Start();
    // The client connects over plain TCP and never starts a handshake. Five seconds leaves ample
    // time past the 300 ms deadline.
    TRawClient silent(Port);
    ASSERT_TRUE(silent.Connected());
    EXPECT_TRUE(silent.WaitClosed(std::chrono::seconds(5))) << "no handshake, no connection";
}

TEST_F(TlsServer, TheCertificatesVerifyAndTheFingerprintIsTheOneOpensslReads) {
    int status = 0;
    std::string verified = RunCommand("openssl verify -CAfile " + Dir.File("ca.pem") + " " +
                                          Dir.File("server.pem") + " 2>&1",
                                      status);
    EXPECT_EQ(status, 0) << verified;
    std::string text = RunCommand(
        "openssl x509 -noout -fingerprint -sha256 -in " + Dir.File("ca.pem") + " 2>&1", status);
    // The text after the first '=' in openssl's output must equal what CertificateFingerprint
    // makes of the same certificate.
    EXPECT_EQ(Trim(text.substr(text.find('=') + 1)), CertificateFingerprint(authority.Certificate));
    std::string authorityText =
        RunCommand("openssl x509 -noout -text -in " + Dir.File("ca.pem") + " 2>&1", status);
    EXPECT_NE(authorityText.find("CA:TRUE, pathlen:0"), std::string::npos) << authorityText;
    EXPECT_EQ(CertificateFingerprint("not a certificate"), "");

    TPemPair stranger = *NewCertificateAuthority("Other", Times);
    // This pair's key does not belong to its certificate, so issuing from it must fail.
    TPemPair mixed{authority.Certificate, stranger.Key};
    EXPECT_FALSE(IssueServerCertificate(mixed, {"127.0.0.1"}, Times));
    // The only name given contains a comma, and issuing must fail.
    EXPECT_FALSE(IssueServerCertificate(authority, {"bad,name"}, Times)) << "no names left";
}

} // namespace
} // namespace ws::http
