// Whom the station's online requests trust, and how long the authority it makes for its venue
// network lives.
#include "http/certificates.h"
#include "http/limits.h"
#include "online/lan_certificate.h"
#include "online/limits.h"
#include "online/service_request.h"
#include "online_fixture.h"
#include "testkit/raw_client.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fstream>

namespace ws {
namespace {

using testkit::OnlineTest;

const http::TCertificateTimes ShortTimes{std::chrono::hours(1), std::chrono::hours(24)};

std::vector<std::string> SubjectsOf(X509_STORE* store) {
    std::vector<std::string> subjects;
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
        X509* cert = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
        if (!cert) continue;
        char name[256] = "";
        X509_NAME_oneline(X509_get_subject_name(cert), name, sizeof name);
        subjects.push_back(name);
    }
    return subjects;
}

X509* ReadCertificate(const std::string& pem) {
    BIO* in = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* cert = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
    BIO_free(in);
    return cert;
}

// Days from the start to the end of the certificate's validity.
int LifetimeDays(const std::string& pem) {
    X509* cert = ReadCertificate(pem);
    int days = 0, seconds = 0;
    if (cert) ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(cert), X509_get0_notAfter(cert));
    X509_free(cert);
    return days;
}

class ServiceTrust : public OnlineTest {};

TEST_F(ServiceTrust, TheNamedCaFileIsTheOnlyTrustAnchor) {
    // A context as the request library hands it over: the system's CAs already in its store
    // (here one made for the test stands for them).
    auto system = http::NewCertificateAuthority("System CA", ShortTimes);
    ASSERT_TRUE(system);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    X509* systemCert = ReadCertificate(system->Certificate);
    X509_STORE_add_cert(SSL_CTX_get_cert_store(context), systemCert);
    X509_free(systemCert);

    ASSERT_TRUE(TrustOnly(context, service.CaFile()));
    auto subjects = SubjectsOf(SSL_CTX_get_cert_store(context));
    ASSERT_EQ(subjects.size(), 1u);
    EXPECT_THAT(subjects[0], HasSubstr("Stand-in Test CA"));

    dir.Write("empty.pem", "no certificate here");
    EXPECT_FALSE(TrustOnly(context, dir.File("empty.pem")));
    SSL_CTX_free(context);

    // Over a real connection: the named file lets the service in, another file does not.
    EXPECT_TRUE(GetLatestVersion());
    std::ofstream(dir.File("system.pem")) << system->Certificate;
    UseSettings([&](TSettings& s) { s.ONLINECAFILE = dir.File("system.pem"); });
    EXPECT_FALSE(GetLatestVersion());
}

TEST_F(ServiceTrust, ANewAuthorityLivesFiveYearsAtMostAndAnOldOneIsKept) {
    auto made = LoadOrMakeLanAuthority(dir.File("lan/"), "111-111-111");
    ASSERT_TRUE(made) << made.Message();
    const int fiveYears = static_cast<int>(
        std::chrono::duration_cast<std::chrono::days>(http_limits::MaxAuthorityLifetime).count());
    EXPECT_LE(LifetimeDays(made->Certificate), fiveYears);
    EXPECT_GE(LifetimeDays(made->Certificate), 4 * 365) << "long enough for a few seasons";

    auto tooLong = http::NewCertificateAuthority(
        "Too long", {online_limits::LanCertificateBackdate, std::chrono::hours(24 * 365 * 20)});
    EXPECT_FALSE(tooLong);

    // An authority made before the limit stays: the slaves hold copies of it.
    int status = 0;
    std::string old = dir.File("old/");
    std::filesystem::create_directories(old);
    std::string output = testkit::RunCommand(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 7670 "
        "-subj /CN=old -keyout " +
            old + "station-ca.key -out " + old + "station-ca.pem 2>&1",
        status);
    ASSERT_EQ(status, 0) << output;
    std::string before = dir.Read("old/station-ca.pem");
    auto kept = LoadOrMakeLanAuthority(old, "111-111-111");
    ASSERT_TRUE(kept) << kept.Message();
    EXPECT_EQ(kept->Certificate, before);
    EXPECT_GT(LifetimeDays(kept->Certificate), fiveYears);
}

} // namespace
} // namespace ws
