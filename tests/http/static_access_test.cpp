// What a device on the network can download: the pages' own files and the media, nothing of
// the station's data, from the station itself as from any other address.
#include "server_fixture.h"

namespace ws::http {
namespace {

// Every private file holds this text, so a body containing it is a leak even if the status were
// right.
constexpr const char* Secret = "STATION DATA";

class StaticAccessTest : public HttpServerTest {
  protected:
    void SetUp() override {
        HttpServerTest::SetUp();
        // Pages answer nothing here, so a path the page router would take gives 404 too.
        Handler = [](TRequestInfo&, TResponseInfo&) {};
        // Private files sit both in their own directories and, with private extensions, inside the
        // served ones.
        for (const char* file :
             {"weighstation.ini", "competitions/0123abcd.FDB", "competitions/0123abcd.upl",
              "backup/0123abcd.zip", "lang/english_za.lang", "lingo/terms.lang",
              "tmp/4F2A_photo.jpg", "tmp/4F2A_page.html", "tmp/upload", "fblogs/2024-01-01.log",
              "defaults/script.sql", "html/copy.FDB", "html/old.ini", "pictures/x.sql",
              "html/flags/16/evil.Lang"})
            WriteRootFile(file, Secret);
        // The served files include names with spaces and a nested flags directory.
        WriteRootFile("html/site.css", "body {}");
        WriteRootFile("html/logo.png", "PNG bytes");
        WriteRootFile("html/flags/16/Abc Def.png", "flag");
        WriteRootFile("pictures/day 1/fish.jpg", "JPEG bytes");
        WriteRootFile("videos/weigh.mp4", "MP4 bytes");
    }
};

TEST_F(StaticAccessTest, OnlyPageFilesAndMediaAreServedToAnyAddress) {
    Start();
    // Each way of writing a path is tried: other letter case, dot segments, percent-encoded slash
    // and backslash, and private extensions inside served directories; all must give 404.
    const char* refused[] = {
        "/weighstation.ini",
        "/WEIGHSTATION.INI",
        "/competitions/0123abcd.FDB",
        "/competitions/0123abcd.upl",
        "/backup/0123abcd.zip",
        "/lang/english_za.lang",
        "/lingo/terms.lang",
        "/tmp/4F2A_photo.jpg",
        "/tmp/4F2A_page.html",
        "/tmp/upload",
        "/fblogs/2024-01-01.log",
        "/defaults/script.sql",
        "/html/../weighstation.ini",
        "/html/..%2fweighstation.ini",
        "/html/..%5cbackup%5c0123abcd.zip",
        "/pictures/../competitions/0123abcd.FDB",
        "/html/copy.FDB",
        "/html/old.ini",
        "/pictures/x.sql",
        "/html/flags/16/evil.Lang",
        "/./backup/0123abcd.zip",
    };
    // Backslashes count as delimiters and %20 is decoded before the path is checked.
    const char* served[][2] = {
        {"/html/site.css", "body {}"},
        {"/html/logo.png", "PNG bytes"},
        {"/html\\flags\\16\\Abc%20Def.png", "flag"},
        {"/pictures/day%201/fish.jpg", "JPEG bytes"},
        {"/videos/weigh.mp4", "MP4 bytes"},
    };
    // Each path is tried from the station's address and from another one, and the answers must be
    // the same.
    for (const char* source : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(source);
        for (const char* target : refused) {
            // A new connection for each request, since every answer carries Connection: close.
            TRawClient client(Port, source);
            ASSERT_TRUE(client.Send(Get(target)));
            TRawResponse response = client.Read();
            EXPECT_EQ(response.StatusCode, 404) << target;
            // The body is checked too, so a 404 that still carried the file would fail.
            EXPECT_EQ(response.Body.find(Secret), std::string::npos) << target;
        }
        for (const auto& [target, content] : served) {
            TRawClient client(Port, source);
            ASSERT_TRUE(client.Send(Get(target)));
            TRawResponse response = client.Read();
            EXPECT_EQ(response.StatusCode, 200) << target;
            EXPECT_EQ(response.Body, content) << target;
        }
    }
}

TEST_F(StaticAccessTest, TheListOfServedDirectoriesIsASetting) {
    // The setting replaces the default list, so html is no longer served.
    Server.StaticDirs = {"videos"};
    Start();
    EXPECT_EQ(testkit::Exchange(Port, Get("/videos/weigh.mp4")).StatusCode, 200);
    EXPECT_EQ(testkit::Exchange(Port, Get("/html/site.css")).StatusCode, 404);
    EXPECT_EQ(testkit::Exchange(Port, Get("/html/logo.png")).StatusCode, 404);
}

// OnFileRequest is called only after the path check, with the full path under Root; the refused
// backup path never reaches it.
TEST_F(StaticAccessTest, AFileRequestHandlerOnlySeesServablePaths) {
    std::vector<std::string> seen;
    Server.OnFileRequest = [&seen](TClientThread&, TRequestInfo&, const std::string& path, int&,
                                   std::string&) { seen.push_back(path); };
    Start();
    EXPECT_EQ(testkit::Exchange(Port, Get("/backup/0123abcd.zip")).StatusCode, 404);
    EXPECT_EQ(testkit::Exchange(Port, Get("/html/site.css")).StatusCode, 200);
    EXPECT_EQ(seen, (std::vector<std::string>{Root + "html/site.css"}));
}

} // namespace
} // namespace ws::http
