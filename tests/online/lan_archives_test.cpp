// The venue-network service of a master, in this process over real HTTPS on loopback: the
// station's own archives are all taken and only the ones a newer one made useless go, and a
// station password with "%" in it logs in.
#include "lan_master.h"
#include "online/lan_archives.h"
#include "online/lan_certificate.h"
#include "online/lan_service.h"
#include "online/online_service.h"
#include "online_fixture.h"

#include <zip.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace ws {
namespace {

using testkit::OnlineTest;

const char* const StationPassword = "100%41|pw";

// A results archive as the station writes it: its document under the competition's name.
void WriteArchive(const std::string& path, const std::string& action, const std::string& guid) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    static std::string document; // kept alive until zip_close copies it
    document = "ACTION=" + action + "\r\nGUID=" + guid + "\r\nNAME=Cup\r\n<!--END-->\r\n";
    zip_source_t* source = zip_source_buffer(zip, document.data(), document.size(), 0);
    ASSERT_GE(zip_file_add(zip, (guid + ".html").c_str(), source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

class LanArchives : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        lan = testkit::StartMasterService(StationPassword);
        ASSERT_TRUE(lan);
        UseSettings([&](TSettings& s) {
            s.ONLINEURL = Base();
            s.ONLINECAFILE = LanCertificateFile();
            s.MODE = 2;
            s.MASTERID = testkit::MasterId;
        });
    }
    void TearDown() override {
        lan.reset();
        OnlineTest::TearDown();
    }
    std::string Base() const { return testkit::ServiceBase(*lan); }
    // Uploads an archive of the action and competition as the station's scan does.
    void Upload(const std::string& action, const std::string& guid) {
        std::string upl = dir.File("competitions/" + guid + ".upl");
        WriteArchive(upl, action, guid);
        TResult sent = UploadArchive(upl, Base() + "upload");
        EXPECT_TRUE(sent) << action << " " << guid << ": " << sent.Message;
    }
    // The kept archives as "ACTION GUID", in no order.
    std::multiset<std::string> Kept() {
        std::multiset<std::string> kept;
        for (const auto& entry : fs::directory_iterator(lan->KeptUploadsDirectory())) {
            TArchiveHeader header;
            kept.insert(ReadArchiveHeader(entry.path().string(), header)
                            ? header.Action + " " + header.Guid
                            : "unreadable");
        }
        return kept;
    }

    std::unique_ptr<TLanService> lan;
};

TEST_F(LanArchives, KeepsTheNewestUpdateOfEachCompetitionAndEveryFinal) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> uploads; // action, competition
        std::multiset<std::string> kept;
    } cases[] = {
        {"updates replace the older of their own competition",
         {{"UPDATE", "a"}, {"UPDATE", "b"}, {"UPDATE", "a"}, {"UPDATE", "a"}},
         {"UPDATE a", "UPDATE b"}},
        {"a final stays beside a later update",
         {{"UPDATE", "c"}, {"FINAL", "c"}, {"UPDATE", "c"}},
         {"FINAL c", "UPDATE c"}},
        {"every final stays", {{"FINAL", "d"}, {"FINAL", "d"}}, {"FINAL d", "FINAL d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(lan->KeptUploadsDirectory());
        for (const auto& [action, guid] : c.uploads)
            Upload(action, guid);
        EXPECT_EQ(Kept(), c.kept);
    }
}

// Many scans that uploaded: the station's own archive is still taken, and the folder holds one
// archive per competition.
TEST_F(LanArchives, TheStationsOwnArchiveIsNeverRefused) {
    const std::string kept = lan->KeptUploadsDirectory();
    fs::create_directories(kept);
    for (int i = 0; i < 520; ++i)
        WriteArchive(kept + "earlier" + std::to_string(i) + ".upl", "UPDATE", "y");
    Upload("UPDATE", "y");
    EXPECT_EQ(Kept(), (std::multiset<std::string>{"UPDATE y"}));
}

TEST_F(LanArchives, AStationPasswordWithAPercentSignLogsIn) {
    auto login = RemoteLogin("ann@example.org", StationPassword);
    EXPECT_TRUE(login) << login.Message();
    auto wrong = RemoteLogin("ann@example.org", "100A|pw");
    EXPECT_FALSE(wrong);
}

} // namespace
} // namespace ws
