#pragma once
// Static content the connection threads serve by themselves: images from an in-memory cache
// that a purge thread trims, and other files from disk with MD5 entity tags.
#include "http/request_info.h"
#include "http/response_info.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ws::http {

using TErrorLog = std::function<void(const std::string&)>;

// Identity of a file's contents as far as the file system tells: a changed file gets a new one.
struct TFileStamp {
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
    std::time_t ModifiedSeconds() const {
        return static_cast<std::time_t>(ModifiedNs / 1000000000);
    }
};

// A file's bytes as loaded, with the texts its answers carry; never changed once loaded, so
// that every answer can share it without copying.
struct TFileContent {
    std::string Data;
    TFileStamp Stamp;
    std::string ContentType;  // from the MIME table
    std::string LastModified; // RFC 822 text of the modification time
    std::string ETag;         // MD5 of the data (files only)
    // Text files: their gzip form, made once per version of the file, and its own entity tag.
    std::string Gzip;
    std::string GzipETag;
};
using TFileContentPtr = std::shared_ptr<const TFileContent>;

// The body of an answer that sends content, sharing its bytes.
std::shared_ptr<const std::string> SharedData(const TFileContentPtr& content);

struct TImageEntry {
    std::string Path;
    TFileContentPtr Content;
    std::chrono::system_clock::time_point LastUsed;
    int Hits = 0;
    std::chrono::system_clock::time_point Expires;
};

// Images in memory, shared by all connections of a listener. Get reloads an image whose file
// changed; the purge drops images nobody asked for during the idle limit.
class TImageCache {
  public:
    explicit TImageCache(TErrorLog onError = {}, bool runPurgeThread = true);
    ~TImageCache();
    TImageCache(const TImageCache&) = delete;
    TImageCache& operator=(const TImageCache&) = delete;

    // A copy of the entry for path (its content shared, not copied), or nothing when the
    // file does not exist or cannot be read.
    std::optional<TImageEntry> Get(const std::string& path);
    // Drops the entries idle for the idle limit or longer at the time now; false when the
    // lock was busy and nothing was done.
    bool Purge(std::chrono::system_clock::time_point now);

    std::size_t Count();
    std::size_t TotalBytes();

  private:
    void RunPurge(std::stop_token stop);

    TErrorLog onError_;
    std::mutex lock_;
    std::unordered_map<std::string, TImageEntry> entries_;
    std::size_t bytes_ = 0;
    std::jthread purgeThread_;
};

// Bytes and MD5 entity tag of static files, kept while the file's stamp stays the same, so a
// repeated request neither reads nor hashes the file again.
class TFileCache {
  public:
    enum class TLoad { Ok, Missing, ReadError };
    // The file's current content. Missing when there is no regular file at path; ReadError
    // when it exists but cannot be read.
    TLoad Get(const std::string& path, TFileContentPtr& content);
    std::size_t Count();

  private:
    std::mutex lock_;
    std::unordered_map<std::string, TFileContentPtr> entries_;
    std::size_t bytes_ = 0;
};

// 32 lower-case hexadecimal digits of the MD5 digest of data.
std::string Md5Hex(std::string_view data);

// The directories below the root whose files the pages link: their own files and the media.
std::vector<std::string> DefaultStaticDirs();
// True for the station's own data (databases, settings, languages, logs, results files), which
// is never served wherever it lies.
bool IsPrivateFile(std::string_view name);
// The file a static request may read: root + the normalised path, when that path lies inside
// one of staticDirs (names below root, "/"-separated) and names no private file; otherwise
// nothing.
std::optional<std::string> StaticFilePath(const std::string& root,
                                          const std::vector<std::string>& staticDirs,
                                          std::string_view directory, std::string_view document);

// One byte range a request asks for: the first byte and the count.
struct TByteRange {
    long long First = 0;
    long long Length = 0;
};
enum class TRangeAsk { Whole, Part, Unsatisfiable };
// Reads a Range header value (upper case, "BYTES=FIRST-LAST", "BYTES=FIRST-" or
// "BYTES=-SUFFIX") for a file of size bytes. Whole for anything else (several ranges, another
// unit, bad syntax): the whole file is then sent, as if no range had been asked for.
TRangeAsk ParseRange(std::string_view header, long long size, TByteRange& range);

// Answer an image request from the cache; 404 with an empty body when there is no image.
void ServeImage(const TRequestInfo& request, TResponseInfo& response, const std::string& root,
                const std::vector<std::string>& staticDirs, TImageCache& cache);
// Answer a file request from disk (through the file cache): 404 when missing, 304 when the
// client holds the entity tag of the form it takes, otherwise the file (gzip-compressed when it is
// text of some size and the client takes gzip). A file larger than the cache takes, and a byte
// range (206, or 416 when it lies past the end), is sent from the open file in pieces. False
// when the file exists but cannot be read, which ends the connection.
bool ServeFile(const TRequestInfo& request, TResponseInfo& response, const std::string& root,
               const std::vector<std::string>& staticDirs, TFileCache& cache);

} // namespace ws::http
