/*
 * Drives the site publisher end to end against the loopback WebDAV and S3 servers, and checks the
 * site the station builds for it. Each publisher test builds a TSitePublisher from settings, a
 * hashes file and one or more build callbacks, calls Notify, then waits on WaitUntilPublished or
 * polls PublishStatus() until failures show up. It reads what arrived from the server's disk or
 * with a raw GET. ResolvePublishTarget is checked on its own for settings errors. The
 * PublishedSite tests make a current competition, refresh it, gather every part from
 * StationSiteParts, and clear the current competition again.
 */
#include "competition/catch_photos.h"
#include "competition/current_competition.h"
#include "online/site_publisher.h"
#include "publish_servers.h"
#include "results/refresh.h"
#include "results/standings_hold.h"
#include "support/file_utils.h"
#include "testkit/gunzip.h"
#include "testkit/raw_client.h"
#include "testkit/results_competition.h"
#include "testkit/station_dir.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace ws {
namespace {

using namespace std::chrono_literals;
using testkit::TempDir;

// Upper bound for every wait on a publisher or its status. Waits end as soon as the awaited state
// appears, so this only limits how long a hung publish takes to fail.
constexpr auto PublishWait = 20s;
// Timing for most tests. The burst test changes only the first field, to 400ms, and expects one
// build for a whole burst, so that field acts as the interval between publishes; here it is zero.
const TPublisherTiming FastTiming{0ms, 20ms, 100ms};
const std::string DavUser = "station";
// The password holds blanks, so it must reach nginx unchanged through the credentials file;
// WriteSecret stores it with a trailing newline.
const std::string DavPassword = "correct horse 7";

// A small site with a folder two deep and a key with a blank, as flag pictures have.
std::vector<TSiteObject> FixtureSite(const std::string& marker = "first") {
    // Four objects, so a full publish of this site reports ObjectsSent 4. The image body is built
    // with an explicit length of 10 because its embedded zero byte would otherwise end the string
    // early. The key with a blank is the one EncodeObjectKey must escape for S3.
    return {
        {"index.html", "text/html; charset=utf-8", "<html><p>" + marker + "</p></html>"},
        {"results.json", "application/json", "{\"teams\":[]}"},
        {"html/weighstation.css", "text/css; charset=utf-8", "body{color:#123}"},
        {"html/flags/16/South Africa.png", "image/png", std::string("\x89PNG\r\n\x1a\n\0\1", 10)},
    };
}

// Returns a build callback that copies *site on every call. A test can therefore change the vector
// between Notify calls and the next build sees the change. The vector must outlive the publisher.
// When builds is given, each call adds one to it.
TSitePublisher::TBuildSite Serve(const std::vector<TSiteObject>* site,
                                 std::atomic<int>* builds = nullptr) {
    return [site, builds]() -> TValueOr<std::optional<std::vector<TSiteObject>>> {
        if (builds) ++*builds;
        return std::optional<std::vector<TSiteObject>>(*site);
    };
}

// Writes the file first and only then sets its mode, 0600 unless another is given.
// ResolvePublishTarget refuses a credentials file readable by the group, as the 0640 case shows.
void WriteSecret(const TempDir& dir, const std::string& name, const std::string& text,
                 mode_t mode = 0600) {
    dir.Write(name, text);
    ::chmod(dir.File(name).c_str(), mode);
}

// Returns a marker naming the path when the file cannot be read, so a failed comparison shows
// which file was absent instead of an empty string.
std::string FileText(const std::string& path) {
    std::string text;
    return ReadFileText(path, text) ? text : "<missing " + path + ">";
}

// Waits until the station's publish status satisfies done.
template <class TDone> bool WaitForStatus(TDone done) {
    // Polls every 10ms on a steady clock until PublishWait has passed; false lets the caller's
    // ASSERT fail instead of hanging. The status comes from PublishStatus(), not from any one
    // publisher.
    auto until = std::chrono::steady_clock::now() + PublishWait;
    while (std::chrono::steady_clock::now() < until) {
        if (done(*PublishStatus())) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Each test gets a fresh temp folder with its own nginx WebDAV server. Members are built in
// declaration order, so dir exists before server and hashFile take paths inside it.
class WebDavPublish : public ::testing::Test {
  protected:
    void SetUp() override {
        // Ends the test early when nginx did not come up, printing its error log.
        ASSERT_TRUE(server.Started()) << FileText(server.ErrorLog());
        WriteSecret(dir, "dav.password", DavPassword + "\n");
    }
    // WebDAV settings: the target is the server's /dav/ folder, with the user and the password
    // file that SetUp writes.
    TPublishSettings Settings() const {
        return {.On = true,
                .Target = server.DavUrl(),
                .CredentialsFile = dir.File("dav.password"),
                .User = DavUser};
    }
    // Objects lie compressed on disk, so the file is gunzipped before it is compared with the
    // body.
    std::string Published(const std::string& key) const {
        return testkit::Gunzip(FileText(server.FileOf(key)));
    }

    TempDir dir;
    testkit::TDavServer server{(dir.Path() / "nginx").string(), DavUser, DavPassword};
    std::string hashFile = dir.File("publish.hashes");
};

TEST_F(WebDavPublish, EveryObjectArrivesGzippedInTheFoldersThePublisherMakes) {
    std::vector<TSiteObject> site = FixtureSite();
    TSitePublisher publisher(Settings(), hashFile, Serve(&site), FastTiming);
    publisher.Notify();
    // On a timeout the last error from the status explains why nothing was published.
    ASSERT_TRUE(publisher.WaitUntilPublished(PublishWait)) << PublishStatus()->LastError;
    for (const TSiteObject& object : site)
        EXPECT_EQ(Published(object.Key), object.Body) << object.Key;
    auto status = PublishStatus();
    EXPECT_TRUE(status->LastError.empty()) << status->LastError;
    EXPECT_FALSE(status->LastPublished.empty());
    // All four fixture objects are new to this hashes file.
    EXPECT_EQ(status->ObjectsSent, 4);
    // This is the publisher's only publish, so the status's byte count equals its running total.
    EXPECT_EQ(status->BytesSent, publisher.TotalBytesSent());
}

TEST_F(WebDavPublish, OnlyChangedObjectsAreSentAgainAlsoAfterARestart) {
    std::vector<TSiteObject> site = FixtureSite();
    {
        TSitePublisher publisher(Settings(), hashFile, Serve(&site), FastTiming);
        publisher.Notify();
        ASSERT_TRUE(publisher.WaitUntilPublished(PublishWait)) << PublishStatus()->LastError;
        // Marks on the server that only a new upload of the object would replace.
        std::ofstream(server.FileOf("results.json")) << "kept";
        std::ofstream(server.FileOf("index.html")) << "kept";
        // Only index.html changes between the two publishes.
        site[0].Body = "<html><p>second</p></html>";
        publisher.Notify();
        ASSERT_TRUE(publisher.WaitUntilPublished(PublishWait)) << PublishStatus()->LastError;
        // Exactly one object is sent. results.json still reads "kept", so it was not uploaded
        // again, while index.html replaced its mark.
        EXPECT_EQ(PublishStatus()->ObjectsSent, 1);
        EXPECT_EQ(Published("index.html"), site[0].Body);
        EXPECT_EQ(FileText(server.FileOf("results.json")), "kept");
    }
    // The hashes outlive the publisher: a restart sends nothing that did not change.
    TSitePublisher restarted(Settings(), hashFile, Serve(&site), FastTiming);
    restarted.Notify();
    ASSERT_TRUE(restarted.WaitUntilPublished(PublishWait)) << PublishStatus()->LastError;
    // The hashes file left by the first publisher matches every object, so nothing is sent and the
    // total stays 0.
    EXPECT_EQ(PublishStatus()->ObjectsSent, 0);
    EXPECT_EQ(restarted.TotalBytesSent(), 0);
    // Another target starts afresh.
    std::filesystem::create_directories(server.FileOf("other"));
    TPublishSettings other = Settings();
    other.Target = server.DavUrl() + "other/";
    TSitePublisher moved(other, hashFile, Serve(&site), FastTiming);
    moved.Notify();
    ASSERT_TRUE(moved.WaitUntilPublished(PublishWait)) << PublishStatus()->LastError;
    // All four objects go again although hashFile is shared with the earlier publishers, so the
    // stored hashes do not carry over to another target. The key with a blank lands below other/.
    EXPECT_EQ(PublishStatus()->ObjectsSent, 4);
    EXPECT_EQ(Published("other/html/flags/16/South Africa.png"), site[3].Body);
}

TEST_F(WebDavPublish, AWrongPasswordIsShownWithoutItAndRetriedUntilItIsMended) {
    // Overwrites the file SetUp wrote, before the publisher starts.
    WriteSecret(dir, "dav.password", "not the password\n");
    std::vector<TSiteObject> site = FixtureSite();
    TSitePublisher publisher(Settings(), hashFile, Serve(&site), FastTiming);
    publisher.Notify();
    // Two failures show that a refused attempt is retried without a new Notify.
    ASSERT_TRUE(WaitForStatus([](const TPublishStatus& s) { return s.Failures >= 2; }));
    std::string error = PublishStatus()->LastError;
    EXPECT_NE(error.find("401"), std::string::npos) << error;
    EXPECT_NE(error.find("user name or password was refused"), std::string::npos) << error;
    // The error names the status and the refusal, but never the text from the credentials file.
    EXPECT_EQ(error.find("not the password"), std::string::npos) << error;
    EXPECT_TRUE(PublishStatus()->LastPublished.empty());

    // The same publisher keeps retrying. Once the file holds the right password a later attempt
    // succeeds, so the file is read again instead of being kept from the first try.
    WriteSecret(dir, "dav.password", DavPassword + "\n");
    ASSERT_TRUE(publisher.WaitUntilPublished(PublishWait)) << PublishStatus()->LastError;
    EXPECT_TRUE(PublishStatus()->LastError.empty());
    EXPECT_EQ(Published("index.html"), site[0].Body);
}

// The team pages are slow to build: the results part is on the target before they are built.
TEST_F(WebDavPublish, APartIsSentBeforeTheNextIsBuilt) {
    std::vector<TSiteObject> site = FixtureSite();
    const std::vector<TSiteObject> later{{"team-1.html", "text/html; charset=utf-8", "<p>1</p>"}};
    std::atomic<bool> firstWasThere = false;
    // Second part: records, at build time, whether the first part's results.json is already on
    // disk. That only holds if the first part was sent before this one was built.
    TSitePublisher::TBuildSite teams = [&]() -> TValueOr<std::optional<std::vector<TSiteObject>>> {
        firstWasThere = std::filesystem::exists(server.FileOf("results.json"));
        return std::optional<std::vector<TSiteObject>>(later);
    };
    // The parts are given as a list, in the order they are built and sent.
    TSitePublisher publisher(Settings(), hashFile, {Serve(&site), teams}, FastTiming);
    publisher.Notify();
    ASSERT_TRUE(publisher.WaitUntilPublished(PublishWait)) << PublishStatus()->LastError;
    EXPECT_TRUE(firstWasThere);
    EXPECT_EQ(Published("team-1.html"), later[0].Body);
    // Five objects: the four from the fixture plus the team page.
    EXPECT_EQ(PublishStatus()->ObjectsSent, 5);
}

TEST_F(WebDavPublish, ABurstOfRefreshesIsPublishedOncePerInterval) {
    std::vector<TSiteObject> site = FixtureSite();
    std::atomic<int> builds = 0;
    // A 400ms first timing field, and a counter for the builds.
    TSitePublisher publisher(Settings(), hashFile, Serve(&site, &builds), {400ms, 20ms, 100ms});
    publisher.Notify();
    ASSERT_TRUE(publisher.WaitUntilPublished(PublishWait));
    // Twenty notifications 5ms apart span about 100ms, well inside one 400ms interval.
    for (int i = 0; i < 20; ++i) {
        publisher.Notify();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(publisher.WaitUntilPublished(PublishWait));
    // One build for the first Notify and one for the whole burst.
    EXPECT_EQ(builds.load(), 2);
}

// An https folder is trusted only through the authorities of the CA file (else the system's),
// and only for the address it was issued for: nothing is sent to any other.
TEST(WebDavOverHttps, TheServerIsTrustedOnlyThroughTheNamedAuthorityForItsAddress) {
    // Each case starts its own https nginx with a certificate issued by the test authority for
    // IssuedFor, plus a publisher with the case's CA file. Only the case with the issuing
    // authority and the matching address may publish. The others must fail on the certificate and
    // leave no file on the server.
    TempDir dir;
    const http::TCertificateTimes times{std::chrono::hours(1), std::chrono::hours(24)};
    // Two unrelated authorities. Server certificates are always issued by the first; the second
    // only serves as a valid but wrong CA file.
    auto authority = http::NewCertificateAuthority("Publish Test CA", times);
    auto other = http::NewCertificateAuthority("Other Test CA", times);
    ASSERT_TRUE(authority && other);
    dir.Write("ca.pem", authority->Certificate);
    dir.Write("other.pem", other->Certificate);
    WriteSecret(dir, "dav.password", DavPassword + "\n");
    struct TCase {
        const char* Name;
        std::string IssuedFor;
        std::string CaFile;
        bool Trusted;
    } const cases[] = {
        {"own authority", "127.0.0.1", dir.File("ca.pem"), true},
        {"system store", "127.0.0.1", "", false},
        {"another authority", "127.0.0.1", dir.File("other.pem"), false},
        {"issued for another address", "127.0.0.3", dir.File("ca.pem"), false},
    };
    std::vector<TSiteObject> site = FixtureSite();
    int servers = 0;
    for (const TCase& c : cases) {
        auto issued = http::IssueServerCertificate(*authority, {c.IssuedFor}, times);
        ASSERT_TRUE(issued) << c.Name << ": " << issued.Message();
        // A separate folder per case (nginx0, nginx1, ...) keeps each server's files and logs
        // apart.
        std::string serverDir = (dir.Path() / ("nginx" + std::to_string(servers++))).string();
        testkit::TDavServer server(serverDir, DavUser, DavPassword, &*issued);
        ASSERT_TRUE(server.Started()) << c.Name << ": " << FileText(server.ErrorLog());
        // Confirms the certificate really put the server on https before trust is tested.
        ASSERT_EQ(server.DavUrl().rfind("https://127.0.0.1:", 0), 0u) << server.DavUrl();
        TPublishSettings settings{.On = true,
                                  .Target = server.DavUrl(),
                                  .CredentialsFile = dir.File("dav.password"),
                                  .User = DavUser,
                                  .CaFile = c.CaFile};
        // A hashes file per case name keeps each case's record of sent objects apart from the
        // others.
        TSitePublisher publisher(settings, dir.File(std::string(c.Name) + ".hashes"), Serve(&site),
                                 FastTiming);
        publisher.Notify();
        if (c.Trusted) {
            ASSERT_TRUE(publisher.WaitUntilPublished(PublishWait))
                << c.Name << ": " << PublishStatus()->LastError;
            EXPECT_EQ(testkit::Gunzip(FileText(server.FileOf("index.html"))), site[0].Body);
            continue;
        }
        // Untrusted cases wait for a single failed attempt.
        ASSERT_TRUE(WaitForStatus([](const TPublishStatus& s) { return s.Failures >= 1; }))
            << c.Name;
        std::string error = PublishStatus()->LastError;
        EXPECT_NE(error.find("Cannot reach 127.0.0.1"), std::string::npos)
            << c.Name << ": " << error;
        EXPECT_NE(error.find("certificate"), std::string::npos) << c.Name << ": " << error;
        // Nothing reached the server's disk.
        EXPECT_FALSE(std::filesystem::exists(server.FileOf("index.html"))) << c.Name;
    }
}

TEST(PublishTarget, SettingsAreCheckedBeforeAnythingIsSent) {
    TempDir dir;
    WriteSecret(dir, "keys", "AKID\nSECRET\n");
    // The same keys, but readable by the group (0640), to be refused with a chmod hint.
    WriteSecret(dir, "shared", "AKID\nSECRET\n", 0640);
    // Holds only the access key id, with no second line.
    WriteSecret(dir, "onekey", "AKID\n");
    const std::string endpoint = "http://127.0.0.1:9";
    struct TCase {
        const char* Name;
        TPublishSettings Settings;
        const char* Error; // nullptr: accepted
    };
    // Settings are given by position, in the field order the designated initializers elsewhere
    // follow: On, Target, Endpoint, Region, CredentialsFile, User and, in the last case, CaFile. A
    // nullptr error means the case must be accepted.
    const TCase cases[] = {
        {"bucket",
         {true, "s3://results/live", endpoint, "eu-west-1", dir.File("keys"), ""},
         nullptr},
        {"bad bucket", {true, "s3://Results_1/x", endpoint, "", dir.File("keys"), ""}, "not valid"},
        {"no endpoint", {true, "s3://results/x", "", "", dir.File("keys"), ""}, "endpoint"},
        {"plain http far away",
         {true, "s3://results/x", "http://example.org", "", dir.File("keys"), ""},
         "https://"},
        {"readable by the group",
         {true, "s3://results/x", endpoint, "", dir.File("shared"), ""},
         "chmod 600"},
        {"missing file",
         {true, "s3://results/x", endpoint, "", dir.File("none"), ""},
         "cannot be found"},
        {"no secret", {true, "s3://results/x", endpoint, "", dir.File("onekey"), ""}, "second"},
        {"folder", {true, "https://host.example/dav/", "", "", dir.File("keys"), "me"}, nullptr},
        {"folder without user",
         {true, "https://host.example/dav/", "", "", dir.File("keys"), ""},
         "user name"},
        {"plain http folder far away",
         {true, "http://host.example/dav/", "", "", dir.File("keys"), "me"},
         "https://"},
        {"other scheme", {true, "ftp://host/", "", "", dir.File("keys"), "me"}, "s3://bucket"},
        {"missing CA file",
         {true, "https://host.example/dav/", "", "", dir.File("keys"), "me", dir.File("none.pem")},
         "CA file"},
    };
    // Accepted cases need only a value. Refused ones must contain their expected text and never
    // the secret from the keys file.
    for (const TCase& c : cases) {
        TValueOr<TPublishTarget> target = ResolvePublishTarget(c.Settings);
        if (!c.Error) {
            EXPECT_TRUE(target) << c.Name << ": " << target.Message();
            continue;
        }
        ASSERT_FALSE(target) << c.Name;
        EXPECT_NE(target.Message().find(c.Error), std::string::npos)
            << c.Name << ": " << target.Message();
        EXPECT_EQ(target.Message().find("SECRET"), std::string::npos) << c.Name;
    }
    TValueOr<TPublishTarget> bucket = ResolvePublishTarget(cases[0].Settings);
    ASSERT_TRUE(bucket);
    EXPECT_EQ(bucket->ObjectBase, endpoint + "/results/live/");
    EXPECT_EQ(bucket->Region, "eu-west-1");
    // The identity shown for the target leaves out the secret.
    EXPECT_EQ(bucket->Identity().find("SECRET"), std::string::npos);
}

// Runs an S3-compatible server in dir/s3 for bucket results in eu-west-1, and writes the key pair
// that server accepts.
class S3Publish : public ::testing::Test {
  protected:
    void SetUp() override {
        // On failure, prints that server's output file.
        ASSERT_TRUE(server.Started()) << FileText(dir.File("s3/s3.out"));
        WriteSecret(dir, "s3.keys", "S3RVER\nS3RVER\n");
    }
    TPublishSettings Settings(const std::string& keys = "s3.keys") const {
        return {.On = true,
                .Target = "s3://results/live",
                .Endpoint = server.Endpoint(),
                .Region = "eu-west-1",
                .CredentialsFile = dir.File(keys)};
    }
    // A plain, unsigned GET over a raw socket; Connection: close asks the server to end the
    // connection after its answer.
    testkit::TRawResponse Get(const std::string& path) {
        testkit::TRawClient client(server.Port());
        client.Send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        return client.Read();
    }

    TempDir dir;
    testkit::TS3Server server{(dir.Path() / "s3").string(), "results", "eu-west-1"};
};

TEST_F(S3Publish, SignedObjectsAreStoredWithTheirTypeEncodingAndCacheTime) {
    std::vector<TSiteObject> site = FixtureSite();
    TSitePublisher publisher(Settings(), dir.File("hashes"), Serve(&site), FastTiming);
    publisher.Notify();
    ASSERT_TRUE(publisher.WaitUntilPublished(PublishWait)) << PublishStatus()->LastError;
    for (const TSiteObject& object : site) {
        // Keys are requested in encoded form, so the blank in the flag picture's key goes through
        // EncodeObjectKey.
        testkit::TRawResponse answer = Get("/results/live/" + EncodeObjectKey(object.Key));
        ASSERT_EQ(answer.StatusCode, 200) << object.Key << answer.Body;
        EXPECT_EQ(answer.Header("content-type"), object.ContentType) << object.Key;
        EXPECT_EQ(answer.Header("content-encoding"), "gzip") << object.Key;
        // Every object carries the same 15-second cache time.
        EXPECT_EQ(answer.Header("cache-control"), "public, max-age=15") << object.Key;
        EXPECT_EQ(testkit::Gunzip(answer.Body), object.Body) << object.Key;
    }
}

TEST_F(S3Publish, AWrongKeyIsAClearErrorThatNamesTheRefusal) {
    WriteSecret(dir, "wrong.secret", "S3RVER\nNOT-THE-SECRET\n");
    WriteSecret(dir, "wrong.id", "SOMEONE-ELSE\nS3RVER\n");
    // Two wrong key files, plus the right keys signed for another region. Each must fail with 403
    // and the server's error code.
    struct TCase {
        const char* Keys;
        const char* Region;
        const char* Code;
    } const cases[] = {
        {"wrong.secret", "eu-west-1", "SignatureDoesNotMatch"},
        {"wrong.id", "eu-west-1", "InvalidAccessKeyId"},
        {"s3.keys", "us-east-1", "SignatureDoesNotMatch"},
    };
    std::vector<TSiteObject> site = FixtureSite();
    for (const TCase& c : cases) {
        TPublishSettings settings = Settings(c.Keys);
        settings.Region = c.Region;
        TSitePublisher publisher(settings, dir.File("hashes"), Serve(&site), FastTiming);
        publisher.Notify();
        ASSERT_TRUE(WaitForStatus([](const TPublishStatus& s) { return s.Failures >= 1; }))
            << c.Keys;
        std::string error = PublishStatus()->LastError;
        EXPECT_NE(error.find("403"), std::string::npos) << c.Keys << ": " << error;
        EXPECT_NE(error.find(c.Code), std::string::npos) << c.Keys << ": " << error;
        EXPECT_EQ(error.find("NOT-THE-SECRET"), std::string::npos) << error;
    }
    // After all three refusals the bucket still has no index.html.
    EXPECT_EQ(Get("/results/live/index.html").StatusCode, 404);
}

// The place of each team in results.json, in order.
std::vector<int> Places(const std::string& json) {
    // Finds each "place": (8 characters) and parses the number after it. stoi stops at the comma,
    // so {"place":2,"team" gives 2.
    std::vector<int> places;
    for (std::size_t at = json.find("\"place\":"); at != std::string::npos;
         at = json.find("\"place\":", at + 1))
        places.push_back(std::stoi(json.substr(at + 8)));
    return places;
}

// The position column of a results table ("<td>2 </td>" opening each row).
std::vector<int> TablePositions(const std::string& html) {
    // For each <tr>, skips line breaks and, when the next text is <td>, parses the number that
    // cell opens with: "<tr>\n<td>2 </td>" gives 2. Rows that open with any other tag are skipped.
    std::vector<int> positions;
    for (std::size_t at = html.find("<tr>"); at != std::string::npos;
         at = html.find("<tr>", at + 1)) {
        std::size_t cell = html.find_first_not_of("\r\n", at + 4);
        if (html.compare(cell, 4, "<td>") == 0)
            positions.push_back(std::stoi(html.substr(cell + 4)));
    }
    return positions;
}

// Every object of the station's site, all parts together.
std::map<std::string, std::string> SiteObjects() {
    // Calls each part's build in turn. A failed build is reported, and a part with no content (an
    // empty optional) is skipped. A key produced twice fails the test at emplace.
    std::map<std::string, std::string> objects;
    for (const auto& build : StationSiteParts()) {
        auto site = build();
        EXPECT_TRUE(site) << site.Message();
        if (!site || !*site) continue;
        for (const TSiteObject& object : **site) {
            EXPECT_TRUE(objects.emplace(object.Key, object.Body).second) << object.Key;
        }
    }
    return objects;
}

TEST(PublishedSite, HoldsThePublicResultsOfTheCurrentCompetitionAndNoAnglerTexts) {
    testkit::TResultsCompetition comp;
    comp.SetRules("max=0\nmin=0\n");
    comp.SetVenue("Lake View");
    // The style sheet comes from the station's own html folder.
    std::filesystem::create_directories(testkit::Station().Path() / "html");
    std::filesystem::copy_file(WS_SOURCE_DIR "/html/weighstation.css",
                               testkit::Station().Path() / "html/weighstation.css",
                               std::filesystem::copy_options::overwrite_existing);
    // Points before the weigh-in: 12, 13 and 20.
    comp.AddScoringTeam({.Id = 1, .Name = "Red Reel", .Category = "OPEN", .Tag = "7"}, 12, 3.5);
    comp.AddScoringTeam({.Id = 2, .Name = "Blue Bait", .Category = "OPEN", .Tag = "8"}, 13, 2);
    comp.AddScoringTeam({.Id = 3, .Name = "Grey Gaff", .Category = "OPEN", .Tag = "9"}, 20, 1);
    // An angler's private text that must appear on no published page.
    comp.AddAngler(1, "Ann", "PRIVATE-ANGLER-NOTE");
    // The weigh-in belongs to Red Reel. Its 1 point brings 12 to 13, and its 0.5 brings 3.5 to the
    // weight of 4 that results.json reports.
    comp.AddWeighIn(
        {.Team = 1, .Weight = 0.5, .Points = 1, .When = "2026-06-01 11:30:00", .Id = 31});
    // A catch photo, as the station's own team page shows it.
    std::filesystem::create_directories(CatchPhotoDirectory(comp.File()));
    // Photo files in both sizes exist for weigh-in 31, so the test proves the site does not point
    // to them.
    for (TPhotoSize size : {TPhotoSize::Display, TPhotoSize::Thumb})
        ASSERT_TRUE(WriteFileText(CatchPhotoFile(comp.File(), "31", size), "jpeg"));
    // Makes this competition the current one, which StationSiteParts builds from.
    PublishCurrentCompetition({comp.File(), comp.Record()});
    ASSERT_TRUE(RefreshResultsAndDashboard(comp.File()));

    auto objects = SiteObjects();
    // Clears the current competition as soon as the objects are gathered. No later ASSERT can then
    // end the test and leave it set for the next test.
    PublishCurrentCompetition({});

    for (const char* key : {"index.html", "results.html", "dashboard.html", "results.json",
                            "weighed.html", "html/weighstation.css"})
        EXPECT_TRUE(objects.contains(key)) << key;
    // No page may carry the angler note, the competition file's path, <tl> markers or a catch
    // photo link.
    for (const auto& [key, body] : objects) {
        EXPECT_EQ(body.find("PRIVATE-ANGLER-NOTE"), std::string::npos) << key;
        EXPECT_EQ(body.find(comp.File()), std::string::npos) << key;
        EXPECT_EQ(body.find("<tl>"), std::string::npos) << key;
        EXPECT_EQ(body.find("catchphoto?"), std::string::npos) << key;
    }
    EXPECT_NE(objects["results.html"].find("Red Reel"), std::string::npos);
    EXPECT_NE(objects["index.html"].find("2026-06-01 11:30:00"), std::string::npos);
    // Nothing but the site's own pictures: no photo or other file of the station.
    for (const auto& [key, body] : objects)
        for (auto at = body.find("src=\""); at != std::string::npos;
             at = body.find("src=\"", at + 1))
            EXPECT_EQ(body.compare(at + 5, 5, "html/"), 0) << key << ": " << body.substr(at, 80);
    // A page per team, its name in the reports leading to it.
    for (const char* key : {"team-1.html", "team-2.html", "team-3.html"})
        ASSERT_TRUE(objects.contains(key)) << key;
    EXPECT_NE(objects["team-1.html"].find("id=\"teamname\">Red Reel<"), std::string::npos);
    EXPECT_NE(objects["team-1.html"].find("Ann"), std::string::npos);
    EXPECT_NE(objects["team-1.html"].find("2026-06-01 11:30:00"), std::string::npos);
    EXPECT_NE(objects["team-2.html"].find("Blue Bait"), std::string::npos);
    EXPECT_EQ(objects["team-2.html"].find("Red Reel"), std::string::npos);
    // Both report pages must link the team names to their team pages.
    for (const char* report : {"results.html", "catresults.html"})
        for (const char* link : {"href=\"team-1.html\">Red Reel", "href=\"team-3.html\">Grey Gaff"})
            EXPECT_NE(objects[report].find(link), std::string::npos) << report << " " << link;
    const std::string& json = objects["results.json"];
    EXPECT_NE(json.find("\"lastWeighIn\":\"2026-06-01 11:30:00\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"venue\":\"Lake View\""), std::string::npos) << json;
    // Places as the overall table gives them: 20 points first, then two teams sharing 13.
    EXPECT_NE(json.find("{\"place\":1,\"team\":\"Grey Gaff\""), std::string::npos) << json;
    EXPECT_NE(json.find("{\"place\":2,\"team\":\"Blue Bait\""), std::string::npos) << json;
    // JSON places must match the results table row by row, so the shared 13 gives the same place
    // number in both.
    EXPECT_EQ(Places(json), TablePositions(objects["results.html"]));
    EXPECT_NE(json.find("{\"place\":2,\"team\":\"Red Reel\",\"tag\":\"7\",\"category\":\"OPEN\","
                        "\"division\":\"\",\"fish\":2,\"weight\":4,\"points\":13"),
              std::string::npos)
        << json;
}

} // namespace
} // namespace ws

namespace ws {
namespace {

// Each hold mode is applied in turn, the second on top of the first. A team added after the hold,
// with 50 points, must appear nowhere in the site.
TEST(PublishedSite, StandingsHeldBackForThePrizeGivingStayHeldBack) {
    testkit::TResultsCompetition comp;
    comp.SetRules("max=0\nmin=0\n");
    comp.AddScoringTeam({.Id = 1, .Name = "Before Freeze", .Tag = "1"}, 5);
    PublishCurrentCompetition({comp.File(), comp.Record()});
    ASSERT_TRUE(RefreshResultsAndDashboard(comp.File()));
    auto now = TDisplayClock::now();
    for (TStandingsMode mode : {TStandingsMode::Frozen, TStandingsMode::Hidden}) {
        HoldStandings(mode, comp.File(), now, now);
        // Id and tag depend on the mode, so each pass adds a new team.
        comp.AddScoringTeam({.Id = 10 + static_cast<long long>(mode),
                             .Name = "After Hold",
                             .Tag = std::to_string(10 + static_cast<int>(mode))},
                            50);
        ASSERT_TRUE(RefreshResultsAndDashboard(comp.File()));
        auto objects = SiteObjects();
        bool hidden = mode == TStandingsMode::Hidden;
        for (const auto& [key, body] : objects)
            EXPECT_EQ(body.find("After Hold"), std::string::npos) << key;
        // The hold's note, as the site shows it: in the default language, without markers.
        std::string mark = StandingsHold()->Mark;
        for (const char* marker : {"<tl>", "</tl>"})
            for (auto at = mark.find(marker); at != std::string::npos; at = mark.find(marker))
                mark.erase(at, std::string(marker).size());
        EXPECT_NE(objects["index.html"].find(mark), std::string::npos) << mark;
        EXPECT_EQ(objects["results.html"].find("Before Freeze") != std::string::npos, !hidden);
        // Frozen: the results.json sent before stays; hidden: one without teams replaces it.
        EXPECT_EQ(objects.contains("results.json"), hidden);
        if (hidden) {
            EXPECT_NE(objects["results.json"].find("\"teams\":[]"), std::string::npos);
        }
    }
    // Once the hold is lifted, the teams added while it held appear in results.json.
    LiftStandingsHold();
    auto objects = SiteObjects();
    EXPECT_NE(objects["results.json"].find("After Hold"), std::string::npos);
    // Clears the current competition for the tests that follow.
    PublishCurrentCompetition({});
}

// A page's bytes change only with its own content. The report fragments stay those of the
// refresh before the weigh-in: what changes is the last weigh-in time (index and results.json)
// and the weighed team's page; every other page must keep its bytes, so it is not sent again.
TEST(PublishedSite, APageChangesOnlyWithItsOwnContent) {
    testkit::TResultsCompetition comp;
    comp.SetRules("max=0\nmin=0\n");
    comp.AddScoringTeam({.Id = 1, .Name = "Leader", .Tag = "1"}, 9);
    comp.AddScoringTeam({.Id = 2, .Name = "Second", .Tag = "2"}, 4);
    comp.AddScoringTeam({.Id = 3, .Name = "Third", .Tag = "3"}, 2);
    PublishCurrentCompetition({comp.File(), comp.Record()});
    ASSERT_TRUE(RefreshResultsAndDashboard(comp.File()));
    auto before = SiteObjects();
    // No refresh follows this weigh-in, and it carries 0 points.
    comp.AddWeighIn({.Team = 1, .Weight = 0.25, .Points = 0, .When = "2026-06-01 15:45:00"});
    auto after = SiteObjects();
    PublishCurrentCompetition({});

    // The only keys whose bytes may change.
    const std::set<std::string> changing{"index.html", "results.json", "team-1.html"};
    // The same set of keys exists before and after.
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [key, body] : after) {
        ASSERT_TRUE(before.contains(key)) << key;
        if (!changing.contains(key)) {
            EXPECT_EQ(before[key], body) << key;
        }
    }
    for (const std::string& key : changing)
        EXPECT_NE(before[key], after[key]) << key;
    EXPECT_NE(after["index.html"].find("2026-06-01 15:45:00"), std::string::npos);
}

} // namespace
} // namespace ws
