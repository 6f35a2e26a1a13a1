// Static files as video players ask for them: byte ranges (206, 416), and files larger than
// the file cache sent from the open file rather than loaded into memory.
#include "server_fixture.h"

#include <string>

namespace ws::http {
namespace {

// Bytes that differ at every offset, so a wrong range shows.
std::string Pattern(std::size_t size) {
    // Byte i is 'a' plus (7i + i/26) mod 26, so offset 0 is 'a', 1 is 'h' and 26 is 'b'. Writing i
    // as 26k + r gives (7r + k) mod 26, so the pattern repeats only every 676 bytes.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

class StaticRangesTest : public HttpServerTest {
  protected:
    // Sends a single request on a fresh connection: the Host header, any extra header lines, then
    // the blank line that ends the head. head=true makes it a HEAD request and is passed on to
    // Read, which waits up to 20 s.
    TRawResponse Fetch(const std::string& target, const std::string& extra, bool head = false) {
        TRawClient client(Port);
        client.Send((head ? "HEAD " : "GET ") + target + " HTTP/1.1\r\nHost: test\r\n" + extra +
                    "\r\n");
        return client.Read(head, std::chrono::seconds(20));
    }
};

TEST_F(StaticRangesTest, RangesOfSmallAndLargeFiles) {
    const std::string small = Pattern(10000);
    // Being 12345 bytes over http_limits::FileCacheMaxFileSize, this file cannot go into the file
    // cache.
    const std::string large = Pattern(http_limits::FileCacheMaxFileSize + 12345);
    WriteRootFile("html/small.txt", small);
    WriteRootFile("videos/clip.mp4", large);
    Start();
    for (const auto& [target, content] :
         {std::pair<std::string, const std::string*>{"/html/small.txt", &small},
          {"/videos/clip.mp4", &large}}) {
        // For the small file, size is 10000 and total is "/10000".
        const long long size = static_cast<long long>(content->size());
        const std::string total = "/" + std::to_string(size);
        struct Case {
            std::string Range;
            int Status;
            long long First, Length; // the body expected: a part of the file
            std::string ContentRange;
        } cases[] = {
            {"", 200, 0, size, ""},
            {"Range: bytes=0-99\r\n", 206, 0, 100, "bytes 0-99" + total},
            {"Range: bytes=100-\r\n", 206, 100, size - 100,
             "bytes 100-" + std::to_string(size - 1) + total},
            {"Range: bytes=-10\r\n", 206, size - 10, 10,
             "bytes " + std::to_string(size - 10) + "-" + std::to_string(size - 1) + total},
            {"Range: bytes=5-" + std::to_string(size + 50) + "\r\n", 206, 5, size - 5,
             "bytes 5-" + std::to_string(size - 1) + total},
            {"Range: bytes=" + std::to_string(size) + "-\r\n", 416, 0, 0,
             "bytes */" + total.substr(1)},
            // Several ranges, another unit, nonsense, or a stale If-Range: the whole file.
            {"Range: bytes=0-1,5-6\r\n", 200, 0, size, ""},
            {"Range: items=0-1\r\n", 200, 0, size, ""},
            {"Range: bytes=9-2\r\n", 200, 0, size, ""},
            {"Range: bytes=0-99\r\nIf-Range: \"stale\"\r\n", 200, 0, size, ""},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(target + " " + c.Range);
            TRawResponse answer = Fetch(target, c.Range);
            // The test stops here on a cut-off answer, since its status and body checks would only
            // mislead.
            ASSERT_TRUE(answer.Complete);
            EXPECT_EQ(answer.StatusCode, c.Status);
            EXPECT_EQ(answer.Header("content-range"), c.ContentRange);
            // A 416 answer is checked only for status and Content-Range.
            if (c.Status == 416) continue;
            EXPECT_EQ(answer.Header("accept-ranges"), "bytes");
            EXPECT_EQ(answer.Header("content-length"), std::to_string(c.Length));
            // Comparing with == inside EXPECT_TRUE keeps megabytes of body out of the failure
            // text; only the size is printed.
            EXPECT_TRUE(answer.Body == content->substr(c.First, c.Length))
                << "body of " << answer.Body.size() << " bytes differs";
        }
        // The entity tag of the whole answer makes a range conditional on that version.
        std::string tag = Fetch(target, "").Header("etag");
        // The tag from a plain GET, sent back as If-Range, must be honoured with a 206 for bytes
        // 1-2, unlike the "stale" tag above.
        TRawResponse ranged = Fetch(target, "Range: bytes=1-2\r\nIf-Range: " + tag + "\r\n");
        EXPECT_EQ(ranged.StatusCode, 206);
        EXPECT_EQ(ranged.Body, content->substr(1, 2));
        TRawResponse head = Fetch(target, "", true);
        EXPECT_EQ(head.Header("content-length"), std::to_string(size));
        EXPECT_EQ(head.Body, "");
        // The same tag in If-None-Match must give 304.
        EXPECT_EQ(Fetch(target, "If-None-Match: " + tag + "\r\n").StatusCode, 304);
    }
    // Both files were fetched many times, yet the cache holds one entry, the small file.
    EXPECT_EQ(Server.FileCache().Count(), 1u) << "the large file is never loaded into memory";
}

// The rewrite changes the first byte and adds four bytes, so the old tag must no longer match. The
// answer is then a full 200 carrying the content now on disk.
TEST_F(StaticRangesTest, ALargeFileFollowsChangesOnDisk) {
    std::string large = Pattern(http_limits::FileCacheMaxFileSize + 1);
    WriteRootFile("videos/clip.mp4", large);
    Start();
    std::string before = Fetch("/videos/clip.mp4", "").Header("etag");
    large[0] = 'Z';
    large += "more";
    WriteRootFile("videos/clip.mp4", large);
    TRawResponse after = Fetch("/videos/clip.mp4", "If-None-Match: " + before + "\r\n");
    EXPECT_EQ(after.StatusCode, 200);
    EXPECT_TRUE(after.Body == large);
}

} // namespace
} // namespace ws::http
