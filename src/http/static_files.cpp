/*
 * Finds, caches and serves static files. StaticFilePath turns a request's directory and document
 * into a path under the root, refusing paths that leave the allowed directories or end in private
 * extensions. ServeFile answers from TFileCache, which holds files with an MD5 tag and a gzip
 * form, checked against inode, size and modification time; larger files are sent from an open
 * descriptor instead. ServeFile also answers If-None-Match with 304 and single byte ranges with
 * 206 or 416. ServeImage uses TImageCache, which reloads changed images and has a thread drop idle
 * ones.
 */
#include "http/static_files.h"

#include "http/compression.h"

#include "http/limits.h"
#include "support/file_utils.h"
#include "support/text_utils.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ws::http {
namespace {

// Modification time in nanoseconds: 12 s and 500 ns give 12000000500.
TFileStamp StampOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// False for a missing path and for anything that is not a regular file, such as a directory.
bool StatRegularFile(const std::string& path, TFileStamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp = StampOf(info);
    return true;
}

// Closes its descriptor when it goes out of scope.
struct TFileDescriptor {
    int Fd;
    explicit TFileDescriptor(int fd) : Fd(fd) {}
    ~TFileDescriptor() {
        if (Fd >= 0) ::close(Fd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
};

// The whole content of an open file, its stamp at the time of reading, and the texts its
// answers carry; nothing when it cannot be read.
std::shared_ptr<TFileContent> LoadOpenFile(int fd, const std::string& path, bool withETag) {
    struct stat info {};
    // fstat gives the first guess of the size; the loop reads to the end of the file in any case.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    auto content = std::make_shared<TFileContent>();
    content->Stamp = StampOf(info);
    std::string& data = content->Data;
    data.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    // Reads until read returns 0. A read cut short by a signal is retried, and any other error
    // drops the whole load.
    for (;;) {
        if (filled == data.size()) data.resize(data.size() + 4096); // the file grew meanwhile
        ssize_t got = ::read(fd, data.data() + filled, data.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return nullptr;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    data.resize(filled);
    // The stamp records the bytes actually read, so a file that grew or shrank while being read is
    // judged by what was loaded.
    content->Stamp.Size = static_cast<std::int64_t>(filled);
    content->ContentType = MimeType(path);
    content->LastModified = Rfc822Time(content->Stamp.ModifiedSeconds());
    // Only the file cache asks for tags; images get neither a digest nor a gzip form. The gzip tag
    // is the plain tag plus "-gzip" and stays empty when compression fails.
    if (withETag) content->ETag = Md5Hex(data);
    if (withETag && IsCompressibleFile(path) && WorthCompressing(data.size())) {
        content->Gzip = GzipCompress(data);
        if (!content->Gzip.empty()) content->GzipETag = content->ETag + "-gzip";
    }
    return content;
}

// Returns empty when the text holds nothing but the given characters.
std::string StripLeading(std::string_view text, std::string_view characters) {
    auto first = text.find_first_not_of(characters);
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

} // namespace

// Each digest byte becomes two lowercase hex digits, high half first (0x3f gives "3f"), so the
// 16-byte MD5 gives 32 characters. A failed digest throws.
std::string Md5Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 digest failed");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0F]);
    }
    return hex;
}

std::vector<std::string> DefaultStaticDirs() {
    return {"html", "pictures", "videos"};
}

// The ending is compared case-insensitively, so "data/Users.FDB" is private.
bool IsPrivateFile(std::string_view name) {
    for (std::string_view ending : {".fdb", ".upl", ".ini", ".lang", ".log", ".sql"})
        if (name.size() >= ending.size() &&
            SameText(name.substr(name.size() - ending.size()), ending))
            return true;
    return false;
}

std::optional<std::string> StaticFilePath(const std::string& root,
                                          const std::vector<std::string>& staticDirs,
                                          std::string_view directory, std::string_view document) {
    std::string relative;
    relative.reserve(directory.size() + document.size());
    relative.append(directory).append(document);
    // A zero byte would cut the path short in system calls, so such a path is refused.
    if (relative.find('\0') != std::string::npos) return std::nullopt;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // The path as the file system would resolve it, so "html/../x" is judged as "x".
    std::string normal;
    // Empty and "." segments are dropped, and ".." removes the last kept segment. A ".." with
    // nothing left to remove refuses the path, as in "../etc/x".
    for (std::string_view rest(relative); !rest.empty();) {
        auto slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (normal.empty()) return std::nullopt;
            auto last = normal.rfind('/');
            normal.resize(last == std::string::npos ? 0 : last);
            continue;
        }
        if (!normal.empty()) normal += '/';
        normal += segment;
    }
    if (normal.empty() || IsPrivateFile(normal)) return std::nullopt;
    // The path must lie strictly inside an allowed directory once that directory's trailing
    // slashes are stripped: with "html/", "html/a.png" passes, but "html" itself and "htmlx/a.png"
    // do not.
    const bool allowed = std::any_of(staticDirs.begin(), staticDirs.end(), [&](const auto& entry) {
        std::string_view dir(entry);
        while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\'))
            dir.remove_suffix(1);
        return !dir.empty() && normal.size() > dir.size() && normal.starts_with(dir) &&
               normal[dir.size()] == '/';
    });
    if (!allowed) return std::nullopt;
    return IncludeTrailingDelimiter(root) + normal;
}

// ---- Image cache

TImageCache::TImageCache(TErrorLog onError, bool runPurgeThread) : onError_(std::move(onError)) {
    // Without the thread, entries leave only through direct calls to Purge.
    if (runPurgeThread)
        purgeThread_ = std::jthread([this](std::stop_token stop) { RunPurge(stop); });
}

TImageCache::~TImageCache() {
    // The thread is stopped and joined in the destructor body, before any member it uses is
    // destroyed.
    purgeThread_.request_stop();
    if (purgeThread_.joinable()) purgeThread_.join();
}

std::optional<TImageEntry> TImageCache::Get(const std::string& path) {
    try {
        // The lock is held for the whole call, reading included, so loads of different images wait
        // for each other.
        std::lock_guard guard(lock_);
        const auto now = std::chrono::system_clock::now();
        TFileStamp current;
        const bool exists = StatRegularFile(path, current);
        auto found = entries_.find(path);
        // A path never loaded and not on disk gives nothing. An entry whose file has gone keeps
        // being served from memory.
        if (found == entries_.end() && !exists) return std::nullopt;
        if (found == entries_.end() || (exists && !(current == found->second.Content->Stamp))) {
            // Load a new image; reload a changed one only when nobody is writing it (a writer
            // holds an exclusive lock), and keep serving the loaded one meanwhile.
            const bool reload = found != entries_.end();
            TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            // For a reload, a failed open or a shared lock refused without waiting counts as being
            // written. A new image is read regardless of locks.
            const bool beingWritten =
                reload && (file.Fd < 0 || ::flock(file.Fd, LOCK_SH | LOCK_NB) != 0);
            if (!beingWritten) {
                auto content = file.Fd < 0 ? nullptr : LoadOpenFile(file.Fd, path, false);
                // A new image that cannot be opened or read ends here, gets logged below and gives
                // nothing.
                if (!content) throw std::runtime_error("cannot read " + path);
                // bytes_ is the sum of the loaded images' sizes: the old size is removed before
                // the new one is added.
                if (reload)
                    bytes_ -= found->second.Content->Data.size();
                else
                    found = entries_.emplace(path, TImageEntry{path, content, now, 0, now}).first;
                bytes_ += content->Data.size();
                found->second.Content = std::move(content);
            }
        }
        TImageEntry& entry = found->second;
        // Each hit pushes the expiry forward and renews the idle time that Purge checks.
        entry.LastUsed = now;
        entry.Expires = now + http_limits::ImageExpiry;
        ++entry.Hits;
        // The caller gets a copy of the entry, sharing its content with the cache.
        return entry;
    } catch (const std::exception& e) {
        if (onError_) onError_(std::string("Error updating image Cache: ") + e.what());
        return std::nullopt;
    }
}

bool TImageCache::Purge(std::chrono::system_clock::time_point now) {
    // Gives up at once, returning false, when another thread holds the lock, so purging never
    // blocks a serving thread.
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Idle time is cut to whole minutes before it is compared with the limit.
        auto idle = std::chrono::duration_cast<std::chrono::minutes>(now - it->second.LastUsed);
        if (idle >= http_limits::ImageIdleLimit) {
            bytes_ -= it->second.Content->Data.size();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

std::size_t TImageCache::Count() {
    std::lock_guard guard(lock_);
    return entries_.size();
}

std::size_t TImageCache::TotalBytes() {
    std::lock_guard guard(lock_);
    return bytes_;
}

void TImageCache::RunPurge(std::stop_token stop) {
    std::mutex sleepLock;
    std::condition_variable_any wake;
    auto lastRun = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
        {
            std::unique_lock sleeping(sleepLock);
            // The predicate is always false, so the wait ends only on the timeout or a stop
            // request.
            wake.wait_for(sleeping, stop, http_limits::ImagePurgeWake, [] { return false; });
        }
        if (stop.stop_requested()) break;
        auto now = std::chrono::steady_clock::now();
        // Wakes often so that a stop is seen soon, but purges only once per period on the steady
        // clock.
        if (now - lastRun < http_limits::ImagePurgePeriod) continue;
        lastRun = now;
        // A failed purge is logged and other exceptions are swallowed, so the thread keeps
        // running.
        try {
            Purge(std::chrono::system_clock::now());
        } catch (const std::exception& e) {
            if (onError_) onError_(std::string("Error purging image Cache: ") + e.what());
        } catch (...) {
        }
    }
}

// ---- File cache

namespace {
// What a cached file holds in memory: its bytes and their compressed form.
std::size_t HeldBytes(const TFileContent& content) {
    return content.Data.size() + content.Gzip.size();
}
} // namespace

TFileCache::TLoad TFileCache::Get(const std::string& path, TFileContentPtr& content) {
    TFileStamp stamp;
    // The disk is checked first, so a deleted file is Missing even while it is still cached.
    if (!StatRegularFile(path, stamp)) return TLoad::Missing;
    {
        std::lock_guard guard(lock_);
        auto found = entries_.find(path);
        // A hit needs the same inode, size and modification time; a replaced or edited file is
        // read again.
        if (found != entries_.end() && found->second->Stamp == stamp) {
            content = found->second;
            return TLoad::Ok;
        }
    }
    // The read runs without the lock, so two threads can load the same file at once; the later one
    // replaces the earlier entry below.
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Only a missing file maps to Missing; other open failures are ReadError.
    if (file.Fd < 0) return errno == ENOENT ? TLoad::Missing : TLoad::ReadError;
    content = LoadOpenFile(file.Fd, path, true);
    if (!content) return TLoad::ReadError;

    // A file that grew past the limit while being read is returned but not cached.
    if (content->Data.size() > http_limits::FileCacheMaxFileSize) return TLoad::Ok;
    const std::size_t size = HeldBytes(*content);
    std::lock_guard guard(lock_);
    auto found = entries_.find(path);
    if (found != entries_.end()) {
        bytes_ -= HeldBytes(*found->second);
        entries_.erase(found);
    }
    // Entries are dropped from the start of the container's order until the new file fits the
    // total limit. With the cache empty, the file is stored even if it alone exceeds that limit.
    while (!entries_.empty() && bytes_ + size > http_limits::FileCacheMaxTotal) {
        bytes_ -= HeldBytes(*entries_.begin()->second);
        entries_.erase(entries_.begin());
    }
    entries_.emplace(path, content);
    // Held bytes count both the plain and the gzip form.
    bytes_ += size;
    return TLoad::Ok;
}

std::size_t TFileCache::Count() {
    std::lock_guard guard(lock_);
    return entries_.size();
}

// ---- Serving

std::shared_ptr<const std::string> SharedData(const TFileContentPtr& content) {
    // The aliasing pointer points at Data but owns the whole content, so the body stays valid
    // after the cache drops the entry.
    return std::shared_ptr<const std::string>(content, &content->Data);
}

void ServeImage(const TRequestInfo& request, TResponseInfo& response, const std::string& root,
                const std::vector<std::string>& staticDirs, TImageCache& cache) {
    std::optional<TImageEntry> entry;
    // Leading slashes, backslashes and dots are stripped from the directory first, so "/html/" is
    // looked up as "html/".
    if (auto path = StaticFilePath(root, staticDirs, StripLeading(request.Directory, "\\/."),
                                   request.Document))
        entry = cache.Get(*path);
    // A refused path, a missing file and a load error all answer 404 with no body.
    if (!entry) {
        response.StatusCode = 404;
        return;
    }
    thread_local TRfc822Cache expires;
    response.ContentType = entry->Content->ContentType;
    response.StatusCode = 200;
    response.SharedStream = SharedData(entry->Content);
    response.Headers.push_back("Expires: " +
                               expires.Text(std::chrono::system_clock::to_time_t(entry->Expires)));
    response.Headers.push_back("Last-Modified: " + entry->Content->LastModified);
}

TRangeAsk ParseRange(std::string_view header, long long size, TByteRange& range) {
    // Only one range "BYTES=a-b" is understood. Anything else, a comma list included, gets the
    // whole file.
    if (!header.starts_with("BYTES=")) return TRangeAsk::Whole;
    header.remove_prefix(6);
    auto dash = header.find('-');
    if (dash == std::string_view::npos || header.find(',') != std::string_view::npos)
        return TRangeAsk::Whole;
    auto number = [](std::string_view text, long long& value) {
        // At most 18 digits, so stoll cannot overflow a long long.
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != text.npos)
            return false;
        value = std::stoll(std::string(text));
        return true;
    };
    const std::string first = Trim(header.substr(0, dash)), last = Trim(header.substr(dash + 1));
    long long from = 0, to = 0;
    // A suffix range asks for the last bytes. With size 1000, "-100" gives 100 bytes from 900, and
    // "-2000" gives all 1000 from 0. A zero suffix or an empty file cannot be satisfied.
    if (first.empty()) {
        if (!number(last, to)) return TRangeAsk::Whole;
        if (to == 0 || size == 0) return TRangeAsk::Unsatisfiable;
        range = {std::max(0LL, size - to), std::min(to, size)};
        return TRangeAsk::Part;
    }
    if (!number(first, from)) return TRangeAsk::Whole;
    // An open end runs to the last byte: "500-" of 1000 gives 500 bytes from 500. An end before
    // the start sends the whole file.
    if (last.empty())
        to = size - 1;
    else if (!number(last, to) || to < from)
        return TRangeAsk::Whole;
    // A start at or past the end gives 416. An end past the file is clipped, so "0-2000" of 1000
    // gives all 1000 bytes.
    if (from >= size) return TRangeAsk::Unsatisfiable;
    to = std::min(to, size - 1);
    range = {from, to - from + 1};
    return TRangeAsk::Part;
}

namespace {

// Headers every file answer carries beside its body.
void AddFileHeaders(const TRequestInfo& request, TResponseInfo& response,
                    const std::string& lastModified, const std::string& tag) {
    // Only download extensions get an attachment name.
    if (IsDownloadExtension(request.Extension)) {
        // The name goes inside a quoted header value: no quotes or line ends may reach it.
        std::string name = RemoveAll(RemoveControlChars(request.Document), "\"");
        response.Headers.push_back("Content-Disposition: attachment; filename=\"" + name + "\"");
    }
    response.Headers.push_back("Last-Modified: " + lastModified);
    response.Headers.push_back("Accept-Ranges: bytes");
    response.Headers.push_back("ETag: " + tag);
}

// The range asked for, unless If-Range names another version of the file than tag or
// lastModified (the client's copy is then stale, and gets the whole file).
TRangeAsk RangeAsked(const TRequestInfo& request, long long size, const std::string& tag,
                     const std::string& lastModified, TByteRange& range) {
    if (!request.HasHeader("RANGE")) return TRangeAsk::Whole;
    // If-Range may name either the tag or the Last-Modified text, compared case-insensitively.
    if (request.HasHeader("IF-RANGE")) {
        std::string_view wanted = request.Header("IF-RANGE");
        if (!SameText(wanted, tag) && !SameText(wanted, lastModified)) return TRangeAsk::Whole;
    }
    return ParseRange(request.Header("RANGE"), size, range);
}

// The answer's body from the open file fd of stamp: the whole file, or the range asked for.
void AnswerFromFile(const TRequestInfo& request, TResponseInfo& response, int fd,
                    const TFileStamp& stamp, const std::string& tag,
                    const std::string& lastModified) {
    // From here the body owns fd and closes it when freed, also on the 416 path, where the body is
    // dropped.
    auto body = std::make_shared<TFileBody>();
    body->Fd = fd;
    body->Length = stamp.Size;
    TByteRange range;
    switch (RangeAsked(request, stamp.Size, tag, lastModified, range)) {
    case TRangeAsk::Unsatisfiable:
        response.StatusCode = 416;
        // KeepStatus stops the page writer from turning the short text into a 200.
        response.KeepStatus = true;
        response.Headers.push_back("Content-Range: bytes */" + std::to_string(stamp.Size));
        response.Content = "416 Range Not Satisfiable";
        response.Stream = response.Content;
        return;
    case TRangeAsk::Part:
        response.StatusCode = 206;
        // The range in Content-Range is inclusive: 100 bytes from 900 of 1000 read "bytes
        // 900-999/1000".
        response.Headers.push_back("Content-Range: bytes " + std::to_string(range.First) + "-" +
                                   std::to_string(range.First + range.Length - 1) + "/" +
                                   std::to_string(stamp.Size));
        body->Offset = range.First;
        body->Length = range.Length;
        break;
    case TRangeAsk::Whole:
        response.StatusCode = 200;
        break;
    }
    // ContentLength is the bytes sent from the file: the whole size, or the range length.
    response.ContentLength = body->Length;
    response.File = std::move(body);
}

// A file too large to keep in memory: tagged by its stamp instead of its digest, and sent from
// the open file.
bool ServeLargeFile(const TRequestInfo& request, TResponseInfo& response, const std::string& path,
                    const std::string& contentType) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A failure other than a missing file returns false, leaving the answer to the caller.
        if (errno != ENOENT) return false;
        response.StatusCode = 404;
        return true;
    }
    TFileDescriptor file(fd);
    struct stat info {};
    // On this failure the descriptor guard closes the file.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const TFileStamp stamp = StampOf(info);
    char tag[64];
    // The tag is inode, size and modification nanoseconds in hex, joined by dashes, so any change
    // to them gives a new tag without reading the file.
    std::snprintf(tag, sizeof tag, "%llx-%llx-%llx", static_cast<unsigned long long>(stamp.Inode),
                  static_cast<unsigned long long>(stamp.Size),
                  static_cast<unsigned long long>(stamp.ModifiedNs));
    const std::string lastModified = Rfc822Time(stamp.ModifiedSeconds());
    // The 304 goes out before the file headers, with only a short text as content.
    if (request.HasHeader("IF-NONE-MATCH") && SameText(request.Header("IF-NONE-MATCH"), tag)) {
        response.StatusCode = 304;
        response.Content = "304 Not Modified";
        return true;
    }
    AddFileHeaders(request, response, lastModified, tag);
    response.ContentType = contentType;
    file.Fd = -1; // the answer's body owns it now
    AnswerFromFile(request, response, fd, stamp, tag, lastModified);
    return true;
}

} // namespace

bool ServeFile(const TRequestInfo& request, TResponseInfo& response, const std::string& root,
               const std::vector<std::string>& staticDirs, TFileCache& cache) {
    // A refused path gives no path and ends as 404.
    auto path = StaticFilePath(root, staticDirs, request.Directory, request.Document);
    TFileStamp stamp;
    // Files larger than the per-file limit at their current size never enter the cache.
    if (path && StatRegularFile(*path, stamp) &&
        static_cast<std::size_t>(stamp.Size) > http_limits::FileCacheMaxFileSize)
        return ServeLargeFile(request, response, *path, std::string(MimeType(*path)));
    TFileContentPtr content;
    auto load = path ? cache.Get(*path, content) : TFileCache::TLoad::Missing;
    // Read errors return false for the caller to answer.
    if (load == TFileCache::TLoad::ReadError) return false;
    if (load == TFileCache::TLoad::Missing) {
        response.StatusCode = 404;
        return true;
    }
    // Gzip only when the cached file has a gzip form and the client takes it; the tag follows the
    // form sent.
    const bool gzip = !content->Gzip.empty() && AcceptsGzip(request);
    const std::string& tag = gzip ? content->GzipETag : content->ETag;
    if (!content->Gzip.empty()) response.Headers.push_back("Vary: Accept-Encoding");
    if (request.HasHeader("IF-NONE-MATCH") && SameText(request.Header("IF-NONE-MATCH"), tag)) {
        response.StatusCode = 304;
        response.Content = "304 Not Modified";
        return true;
    }
    AddFileHeaders(request, response, content->LastModified, tag);
    response.ContentType = content->ContentType;
    TByteRange range;
    // The range check uses the plain tag, since ranges always come from the plain bytes.
    if (RangeAsked(request, content->Stamp.Size, content->ETag, content->LastModified, range) !=
        TRangeAsk::Whole) {
        // Parts come from the file as loaded; a file changed since then is sent whole below.
        TFileDescriptor file(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info {};
        // The file is reopened and served only if its stamp still matches the loaded content, so
        // the offsets point at the same bytes; otherwise the whole cached content goes out below.
        if (file.Fd >= 0 && ::fstat(file.Fd, &info) == 0 && StampOf(info) == content->Stamp) {
            // Ranges are of the plain bytes: the answer is never compressed.
            response.Headers.erase(
                std::remove(response.Headers.begin(), response.Headers.end(), "ETag: " + tag),
                response.Headers.end());
            // The gzip tag added above is swapped for the plain one; the Vary line stays.
            response.Headers.push_back("ETag: " + content->ETag);
            // Ownership of the descriptor passes to the answer's body.
            int fd = file.Fd;
            file.Fd = -1;
            AnswerFromFile(request, response, fd, content->Stamp, content->ETag,
                           content->LastModified);
            return true;
        }
    }
    response.StatusCode = 200;
    // The body points into the cached content, so no bytes are copied.
    response.SharedStream =
        gzip ? std::shared_ptr<const std::string>(content, &content->Gzip) : SharedData(content);
    if (gzip) response.Headers.push_back("Content-Encoding: gzip");
    return true;
}

} // namespace ws::http
