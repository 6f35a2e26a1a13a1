/*
 * Tests the file-serving helpers directly: StaticFilePath decides which request paths map to a
 * file under the root, the image and file caches load content and reload it when the file changes,
 * and ServeFile builds a whole answer from a request. The caches are checked through their
 * counters and the content pointers they hand out; files go into a temporary directory and are
 * backdated so a rewrite shows as a new modification time.
 */
#include "http/static_files.h"
#include "testkit/temp_dir.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ws::http {
namespace {

using namespace std::chrono_literals;

// Delimiters of either kind are unified, empty and dot segments dropped and ".." resolved before
// the path must fall inside one listed directory; so pictures/../html is served, but html/..,
// anything above the root, and htmlx for html are not.
TEST(StaticFiles, OnlyTheStaticDirectoriesAreServed) {
    struct Case {
        const char* Directory;
        const char* Document;
        const char* Expected; // nullptr: refused
    };
    const Case cases[] = {
        {"html/", "site.css", "/r/html/site.css"},
        {"html\\flags\\16\\", "Abc Def.png", "/r/html/flags/16/Abc Def.png"},
        {"pictures/day 1/", "fish.jpg", "/r/pictures/day 1/fish.jpg"},
        {"videos/", "weigh.mp4", "/r/videos/weigh.mp4"},
        {"html//./js/", "a.js", "/r/html/js/a.js"},
        {"pictures/../html/", "x.css", "/r/html/x.css"},
        // The station's other directories and files, however the path is written.
        {"\\", "weighstation.ini", nullptr},
        {"\\", "site.css", nullptr},
        {"competitions/", "0123.FDB", nullptr},
        {"backup/", "0123.zip", nullptr},
        {"lang/", "english.lang", nullptr},
        {"tmp/", "upload", nullptr},
        {"html/../", "weighstation.ini", nullptr},
        {"html/../competitions/", "a.fdb", nullptr},
        {"htmlx/", "a.css", nullptr},
        {"html/", "", nullptr},
        {"html/", "..", nullptr},
        {"../html/", "a.css", nullptr},
        // Climbing above the root, with either delimiter.
        {"../", "secret.txt", nullptr},
        {"html/../../", "secret.txt", nullptr},
        {"html\\..\\..\\html\\", "a.css", nullptr},
        {"./../", "x", nullptr},
        // Private files are refused even inside a static directory.
        {"html/", "copy.FDB", nullptr},
        {"pictures/", "a.Upl", nullptr},
        {"html/", "station.INI", nullptr},
        {"html/", "en.lang", nullptr},
        {"videos/", "server.log", nullptr},
        {"html/", "dump.sql", nullptr},
    };
    const std::vector<std::string> dirs = DefaultStaticDirs();
    for (const auto& c : cases) {
        auto path = StaticFilePath("/r/", dirs, c.Directory, c.Document);
        SCOPED_TRACE(std::string(c.Directory) + c.Document);
        if (!c.Expected) {
            // The message dereferences path only when the check fails, that is when it holds a
            // value.
            EXPECT_FALSE(path.has_value()) << *path;
        } else {
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(*path, c.Expected);
        }
    }
    // The explicit length keeps the NUL inside the name, which is refused.
    EXPECT_FALSE(StaticFilePath("/r/", dirs, "html/", std::string_view("a\0.css", 6)));
    // Entries may be nested and may end with a delimiter.
    EXPECT_EQ(StaticFilePath("/r", {"media/pics/"}, "media/pics/", "a.jpg").value(),
              "/r/media/pics/a.jpg");
    // A root without a trailing slash still gets one, and the parent of a nested entry is not
    // itself served.
    EXPECT_FALSE(StaticFilePath("/r", {"media/pics/"}, "media/", "a.jpg"));
}

// Both inputs have widely known digests, so a hex case or byte order error shows at once.
TEST(StaticFiles, Md5Hex) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// Gives the file a modification time in the past, so a rewrite always changes it.
void BackdateFile(const std::string& path) {
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                               std::chrono::hours(1));
}

TEST(StaticFiles, ImageCacheReloadsAChangedFile) {
    testkit::TempDir dir;
    dir.Write("img/a.png", "first");
    const std::string path = dir.File("img/a.png");
    BackdateFile(path);
    TImageCache cache({}, false);

    auto entry = cache.Get(path);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->Content->Data, "first");
    EXPECT_EQ(entry->Content->ContentType, "image/png");
    EXPECT_EQ(entry->Content->LastModified, Rfc822Time(entry->Content->Stamp.ModifiedSeconds()));
    // Hits counts the Gets served from the entry, starting at one for the load.
    EXPECT_EQ(entry->Hits, 1);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.TotalBytes(), 5u);

    entry = cache.Get(path);
    EXPECT_EQ(entry->Hits, 2);

    dir.Write("img/a.png", "second!");
    entry = cache.Get(path);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->Content->Data, "second!");
    // Seven, not twelve: the reload replaces the old bytes in the total.
    EXPECT_EQ(cache.TotalBytes(), 7u);
    // After a reload the expiry lies ten seconds past the last use.
    EXPECT_EQ(entry->Expires - entry->LastUsed, std::chrono::seconds(10));

    EXPECT_FALSE(cache.Get(dir.File("img/missing.png")).has_value());
}

TEST(StaticFiles, ImageBeingWrittenIsReloadedOnlyOnceTheWriterIsDone) {
    testkit::TempDir dir;
    dir.Write("logo.png", "old");
    const std::string path = dir.File("logo.png");
    BackdateFile(path);
    TImageCache cache({}, false);
    ASSERT_EQ(cache.Get(path)->Content->Data, "old");

    int writer = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // flock is advisory, so the write below still goes through while the lock is held.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    dir.Write("logo.png", "new image");
    // The file has changed but is locked, so the cache keeps serving the old bytes.
    EXPECT_EQ(cache.Get(path)->Content->Data, "old");
    ::flock(writer, LOCK_UN);
    ::close(writer);
    EXPECT_EQ(cache.Get(path)->Content->Data, "new image");
}

TEST(StaticFiles, ImageCachePurgeDropsIdleEntries) {
    testkit::TempDir dir;
    dir.Write("a.png", "aaaa");
    dir.Write("b.gif", "bb");
    TImageCache cache({}, false);
    auto a = cache.Get(dir.File("a.png"));
    ASSERT_TRUE(a.has_value());
    const auto start = a->LastUsed;
    ASSERT_TRUE(cache.Get(dir.File("b.gif")).has_value());

    // Purge drops entries idle longer than five minutes: both survive at 4:59 after the first use
    // and both are gone at 5:01.
    EXPECT_TRUE(cache.Purge(start + 4min + 59s));
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_TRUE(cache.Purge(start + 5min + 1s));
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.TotalBytes(), 0u);
}

TEST(StaticFiles, FileCacheReadsAFileOnceUntilItChanges) {
    testkit::TempDir dir;
    dir.Write("f.txt", "hello");
    const std::string path = dir.File("f.txt");
    BackdateFile(path);
    TFileCache cache;
    TFileContentPtr first, again, changed;
    // Get reports the outcome as a TLoad and hands out the content through the pointer; the ETag
    // is the MD5 hex of the bytes.
    ASSERT_EQ(cache.Get(path, first), TFileCache::TLoad::Ok);
    EXPECT_EQ(first->ETag, Md5Hex("hello"));
    EXPECT_EQ(first->ContentType, "text/plain");
    ASSERT_EQ(cache.Get(path, again), TFileCache::TLoad::Ok);
    EXPECT_EQ(first.get(), again.get()) << "the cached bytes are shared";

    dir.Write("f.txt", "hello, world");
    ASSERT_EQ(cache.Get(path, changed), TFileCache::TLoad::Ok);
    EXPECT_EQ(changed->Data, "hello, world");
    EXPECT_EQ(changed->ETag, Md5Hex("hello, world"));
    // The changed file replaces its entry instead of adding one.
    EXPECT_EQ(cache.Count(), 1u);

    TFileContentPtr none;
    EXPECT_EQ(cache.Get(dir.File("nothing.txt"), none), TFileCache::TLoad::Missing);
    std::filesystem::create_directories(dir.Path() / "adir.css");
    // A directory counts as missing even with a file-like name.
    EXPECT_EQ(cache.Get((dir.Path() / "adir.css").string(), none), TFileCache::TLoad::Missing);
}

// ServeFile returns true whenever it has answered, a 404 included.
TEST(StaticFiles, ServeFileAnswers) {
    testkit::TempDir dir;
    dir.Write("html/app.js", "var x = 1;");
    dir.Write("html/downloads/comp.zip", "PK");
    const std::string root = dir.Path().string() + "/";
    const auto dirs = DefaultStaticDirs();
    TFileCache cache;

    TRequestInfo request;
    request.SetURI("/html/app.js");
    TResponseInfo response;
    ASSERT_TRUE(ServeFile(request, response, root, dirs, cache));
    EXPECT_EQ(response.StatusCode, 200);
    // The type stays empty for .js, which MimeType does not list.
    EXPECT_EQ(response.ContentType, "");
    EXPECT_EQ(response.Body(), "var x = 1;");
    const std::string etag = Md5Hex("var x = 1;");
    // Last-Modified comes first among the headers and ETag last.
    EXPECT_EQ(response.Headers.back(), "ETag: " + etag);
    EXPECT_EQ(response.Headers.front().rfind("Last-Modified: ", 0), 0u);

    request.AddHeaderLine("If-None-Match: " + etag);
    response.Reset();
    ASSERT_TRUE(ServeFile(request, response, root, dirs, cache));
    // A matching If-None-Match gives 304 with no body; the status text stays in Content only.
    EXPECT_EQ(response.StatusCode, 304);
    EXPECT_EQ(response.Content, "304 Not Modified");
    EXPECT_TRUE(response.Body().empty());

    TRequestInfo zip;
    zip.SetURI("/html/downloads/comp.zip");
    response.Reset();
    ASSERT_TRUE(ServeFile(zip, response, root, dirs, cache));
    // A download extension adds a Content-Disposition naming the file, ahead of the other headers.
    EXPECT_EQ(response.Headers.front(), "Content-Disposition: attachment; filename=\"comp.zip\"");
    EXPECT_EQ(response.ContentType, "application/zip");

    TRequestInfo missing;
    missing.SetURI("/html/none.js");
    response.Reset();
    ASSERT_TRUE(ServeFile(missing, response, root, dirs, cache));
    EXPECT_EQ(response.StatusCode, 404);
    EXPECT_TRUE(response.Body().empty());
}

// A file that exists but cannot be read makes ServeFile return false instead of answering.
TEST(StaticFiles, UnreadableFileEndsTheRequest) {
    // Mode 0 does not stop root from reading, so the test would prove nothing there.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    testkit::TempDir dir;
    dir.Write("html/locked.txt", "secret");
    ::chmod(dir.File("html/locked.txt").c_str(), 0);
    TFileCache cache;
    TRequestInfo request;
    request.SetURI("/html/locked.txt");
    TResponseInfo response;
    EXPECT_FALSE(ServeFile(request, response, dir.Path().string() + "/", {"html"}, cache));
}

} // namespace
} // namespace ws::http
