#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "online/online_station.h"
#include "online_fixture.h"
#include "results/standings_hold.h"
#include "support/file_utils.h"

#include <zip.h>

#include <fstream>

namespace ws {
namespace {

using testkit::OnlineTest;

using testkit::StandinBehaviour;
namespace fs = std::filesystem;

// Reads the entry names of an in-memory zip with libzip. The 0 passed to the source leaves the
// buffer with bytes. Bytes that do not open as an archive give an empty set, so a comparison with
// expected members fails instead of crashing.
std::set<std::string> ZipMembers(const std::string& bytes) {
    std::set<std::string> names;
    zip_error_t error;
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.insert(zip_get_name(archive, i, 0));
    zip_discard(archive);
    return names;
}

class Uploads : public OnlineTest {
  protected:
    // EXPECT rather than ASSERT: a missing file records a failure and returns an empty string, so
    // the test goes on.
    std::string ReadBytes(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(ReadFileText(path, bytes)) << path;
        return bytes;
    }
    // An ASSERT failure here returns only from this helper. The calling test keeps running and is
    // marked failed.
    void ScanAndWait() {
        ScanUploads();
        ASSERT_TRUE(WaitForUploads(std::chrono::seconds(30)));
    }
};

TEST_F(Uploads, ArchivesArriveWholeAndLeaveTheQueueOnlyAfterA2xxAnswer) {
    std::string update = NewCompetition(), removed = NewCompetition(), final = NewCompetition();
    ASSERT_TRUE(QueueCompetitionAction(update, "UPDATE", GetCompInfo(update)));
    ASSERT_TRUE(QueueCompetitionAction(removed, "DELETE", GetCompInfo(removed)));
    FinaliseCompetition(final, "");
    // Bytes are captured before the scan, because a successful send deletes each archive.
    std::map<std::string, std::string> queued;
    for (const auto& file : {update, removed, final})
        queued[fs::path(WithExtension(file, ".upl")).filename()] =
            ReadBytes(WithExtension(file, ".upl"));

    ScanAndWait();
    auto uploads = service.Uploads();
    ASSERT_EQ(uploads.size(), 3u);
    // Each upload must match a queued archive by file name and byte for byte.
    for (const auto& upload : uploads) {
        ASSERT_TRUE(queued.contains(upload.FileName)) << upload.FileName;
        EXPECT_EQ(upload.Bytes, queued[upload.FileName]) << upload.FileName;
    }
    auto sent = service.ReceivedAt("/upload");
    ASSERT_EQ(sent.size(), 3u);
    // Only the first request's form is checked: the query text, a multipart boundary, the
    // uploadfile part and its content type.
    EXPECT_EQ(sent[0].Query, "md5=");
    EXPECT_THAT(sent[0].Headers["content-type"], HasSubstr("multipart/form-data; boundary="));
    EXPECT_THAT(sent[0].Body, HasSubstr("name=\"uploadfile\"; filename=\""));
    EXPECT_THAT(sent[0].Body, HasSubstr("Content-Type: Application/octet-string"));
    for (const auto& file : {update, removed, final})
        EXPECT_FALSE(fs::exists(WithExtension(file, ".upl"))) << file;
    // The final archive carries the database and the results document.
    std::string finalName = fs::path(WithExtension(final, ".upl")).filename();
    // Members of the final archive are named after the competition's bare stem.
    std::string guid = BareStem(final);
    EXPECT_EQ(ZipMembers(queued[finalName]),
              (std::set<std::string>{guid + ".FDB", guid + ".html"}));
}

TEST_F(Uploads, ARefusedOrBrokenUploadKeepsTheArchiveForTheNextScan) {
    std::string file = NewCompetition();
    ASSERT_TRUE(QueueCompetitionAction(file, "UPDATE", GetCompInfo(file)));
    std::string archive = WithExtension(file, ".upl");
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"status 500", [&] { EditContent([](auto& c) { c.UploadStatus = 500; }); }},
        {"status 404", [&] { EditContent([](auto& c) { c.UploadStatus = 404; }); }},
        {"hang-up", [&] { service.SetBehaviour(StandinBehaviour::HangUp); }},
        {"service 10001", [&] { service.SetBehaviour(StandinBehaviour::Upgrade); }},
    };
    // Each case arranges one failure and clears the records so that exactly one request is
    // counted. It then restores Answer and status 200 so the next case starts from a working
    // service. The last scan after the loop must therefore remove the archive.
    for (const auto& c : cases) {
        c.arrange();
        service.ClearRecords();
        ScanAndWait();
        EXPECT_EQ(service.ReceivedAt("/upload").size(), 1u) << c.name;
        EXPECT_TRUE(fs::exists(archive)) << c.name;
        service.SetBehaviour(StandinBehaviour::Answer);
        EditContent([](auto& content) { content.UploadStatus = 200; });
    }
    ScanAndWait();
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(Uploads, ARunningUploadIsNotStartedTwice) {
    std::string file = NewCompetition();
    ASSERT_TRUE(QueueCompetitionAction(file, "UPDATE", GetCompInfo(file)));
    std::string archive = WithExtension(file, ".upl");
    // A 1.5 s delay keeps the first upload in flight while two more scans run. Only one request
    // may reach /upload.
    service.SetDelay(std::chrono::milliseconds(1500));
    ScanUploads();
    ASSERT_TRUE(service.WaitFor("/upload", 1, std::chrono::seconds(10)));
    EXPECT_TRUE(UploadRunning(archive));
    ScanUploads();
    ScanUploads();
    ASSERT_TRUE(WaitForUploads(std::chrono::seconds(30)));
    EXPECT_EQ(service.ReceivedAt("/upload").size(), 1u);
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(Uploads, AnArchiveReplacedDuringItsUploadStaysForTheNextScan) {
    std::string file = NewCompetition();
    ASSERT_TRUE(QueueCompetitionAction(file, "UPDATE", GetCompInfo(file)));
    std::string archive = WithExtension(file, ".upl");
    service.SetDelay(std::chrono::milliseconds(1000));
    ScanUploads();
    ASSERT_TRUE(service.WaitFor("/upload", 1, std::chrono::seconds(10)));
    // The archive is rewritten while its upload is still delayed. The finished upload must not
    // delete the new file, and the next scan sends it as the second upload.
    Run(file, "UPDATE COMPETITION SET C_NAME='Renamed Cup'");
    ASSERT_TRUE(QueueCompetitionAction(file, "UPDATE", GetCompInfo(file)));
    ASSERT_TRUE(WaitForUploads(std::chrono::seconds(30)));
    ASSERT_TRUE(fs::exists(archive));
    service.SetDelay(std::chrono::milliseconds(0));
    ScanAndWait();
    EXPECT_FALSE(fs::exists(archive));
    ASSERT_EQ(service.Uploads().size(), 2u);
}

TEST_F(Uploads, TestAndSlaveModesDeleteTheQueueAndNoServiceLeavesIt) {
    struct Case {
        const char* name;
        int mode;
        bool online;
        bool kept;
    } cases[] = {{"testing", 1, true, false},
                 {"slave", 3, true, false},
                 {"standalone without a service", 0, false, true},
                 {"master without a service", 2, false, true}};
    // Each case uses a new competition and changes the settings before its scan. kept says whether
    // the archive must still exist afterwards.
    for (const auto& c : cases) {
        std::string file = NewCompetition();
        ASSERT_TRUE(QueueCompetitionAction(file, "UPDATE", GetCompInfo(file)));
        UseSettings([&](TSettings& s) {
            s.MODE = c.mode;
            if (!c.online) s.ONLINEURL.clear();
        });
        ScanAndWait();
        EXPECT_EQ(fs::exists(WithExtension(file, ".upl")), c.kept) << c.name;
    }
    // No case may post anything, whether it deletes the queue or keeps it.
    EXPECT_TRUE(service.ReceivedAt("/upload").empty());
}

TEST_F(Uploads, AWeighInQueuesTheResultsOfItsCompetition) {
    std::string file = NewCompetition();
    // A results update writes the archive but leaves no .html beside the competition. The archive
    // holds only that document.
    QueueResultsUpdate(file);
    std::string archive = WithExtension(file, ".upl");
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(WithExtension(file, ".html")));
    ScanAndWait();
    ASSERT_EQ(service.Uploads().size(), 1u);
    EXPECT_EQ(ZipMembers(service.Uploads()[0].Bytes),
              std::set<std::string>{BareStem(file) + ".html"});
}

TEST_F(Uploads, HeldStandingsKeepTheirResultsQueuedAndTheNewestLeavesAtTheLift) {
    std::string held = NewCompetition(), other = NewCompetition();
    auto now = TDisplayClock::now();
    // The held competition's archive stays after the scan while the other competition's archive is
    // sent.
    HoldStandings(TStandingsMode::Frozen, held, now, now);
    QueueResultsUpdate(held);
    QueueResultsUpdate(other);
    ScanAndWait();
    ASSERT_EQ(service.Uploads().size(), 1u);
    EXPECT_EQ(service.Uploads()[0].FileName, fs::path(WithExtension(other, ".upl")).filename());
    std::string archive = WithExtension(held, ".upl");
    ASSERT_TRUE(fs::exists(archive));

    Run(held, "UPDATE COMPETITION SET C_NAME='Renamed Cup'");
    QueueResultsUpdate(held);
    // Queueing again replaces the held archive. Its bytes are read here so the test can check that
    // the newest version is the one sent at the lift.
    std::string newest = ReadBytes(archive);
    ScanAndWait();
    EXPECT_EQ(service.Uploads().size(), 1u) << "still held";

    LiftStandingsHold();
    ScanAndWait();
    ASSERT_EQ(service.Uploads().size(), 2u);
    EXPECT_EQ(service.Uploads()[1].Bytes, newest);
    EXPECT_FALSE(fs::exists(archive));
}

// A weigh-in only marks its competition as owing an update; the next scan writes one archive
// for the whole burst and sends it.
TEST_F(Uploads, WeighInsOweOneArchiveThatTheNextScanWritesAndSends) {
    std::string file = NewCompetition();
    // Three owed notes leave only an .owed marker and no archive until a scan.
    for (int weighIn = 0; weighIn < 3; ++weighIn)
        NoteResultsUpdateOwed(file);
    EXPECT_FALSE(fs::exists(WithExtension(file, ".upl")));
    EXPECT_TRUE(fs::exists(WithExtension(file, ".owed")));

    ScanAndWait();
    ASSERT_EQ(service.Uploads().size(), 1u);
    EXPECT_EQ(ZipMembers(service.Uploads()[0].Bytes),
              std::set<std::string>{BareStem(file) + ".html"});
    EXPECT_FALSE(fs::exists(WithExtension(file, ".owed")));
    EXPECT_FALSE(fs::exists(WithExtension(file, ".upl")));
    // A second scan finds nothing owed and sends nothing.
    ScanAndWait();
    EXPECT_EQ(service.Uploads().size(), 1u) << "nothing was owed any more";
}

// What is owed survives a station that stopped without writing it, is never written where the
// scan would delete it, and never replaces a final archive.
TEST_F(Uploads, AnOwedArchiveOutlivesTheRunAndIsWrittenOnlyWhereItIsSent) {
    struct Case {
        const char* name;
        int mode;
        bool online;
        std::function<void(const std::string& file)> owe;
        const char* uploaded; // member of the archive sent, or none
        bool queued;          // an archive still waits after the scan
    } cases[] = {
        {"marked by an earlier run", 0, true,
         [](const std::string& file) { std::ofstream(WithExtension(file, ".owed")); }, ".html",
         false},
        {"testing", 1, true, NoteResultsUpdateOwed, nullptr, false},
        {"slave", 3, true, NoteResultsUpdateOwed, nullptr, false},
        {"finalised after the weigh-in", 0, true,
         [](const std::string& file) {
             NoteResultsUpdateOwed(file);
             FinaliseCompetition(file, "");
         },
         ".FDB", false},
        // Last: its archive stays queued.
        {"standalone without a service", 0, false, NoteResultsUpdateOwed, nullptr, true},
    };
    // Each case clears the records, so the sent list counts only its own scan.
    for (const auto& c : cases) {
        std::string file = NewCompetition();
        service.ClearRecords();
        UseSettings([&](TSettings& s) {
            s.MODE = c.mode;
            if (!c.online) s.ONLINEURL.clear();
        });
        c.owe(file);
        ScanAndWait();
        auto sent = service.ReceivedAt("/upload");
        // When a member is expected, exactly one post goes out and its archive must contain stem
        // plus member. The finalised case expects .FDB, so the final archive wins over the owed
        // results.
        if (c.uploaded) {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_EQ(ZipMembers(service.Uploads().back().Bytes).count(BareStem(file) + c.uploaded),
                      1u)
                << c.name;
        } else {
            EXPECT_TRUE(sent.empty()) << c.name;
        }
        EXPECT_EQ(fs::exists(WithExtension(file, ".upl")), c.queued) << c.name;
        // The marker is gone in every case, including the one whose archive stays queued.
        EXPECT_FALSE(fs::exists(WithExtension(file, ".owed"))) << c.name;
    }
}

} // namespace
} // namespace ws
