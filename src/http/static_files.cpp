#include "http/static_files.h"

#include "http/compression.h"

#include "http/limits.h"
#include "support/file_utils.h"
#include "support/text_utils.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ws::http {
namespace {

TFileStamp StampOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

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
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    auto content = std::make_shared<TFileContent>();
    content->Stamp = StampOf(info);
    std::string& data = content->Data;
    data.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == data.size()) data.resize(data.size() + 4096); // the file grew meanwhile
        ssize_t got = ::read(fd, data.data() + filled, data.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return nullptr;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    data.resize(filled);
    content->Stamp.Size = static_cast<std::int64_t>(filled);
    content->ContentType = MimeType(path);
    content->LastModified = Rfc822Time(content->Stamp.ModifiedSeconds());
    if (withETag) content->ETag = Md5Hex(data);
    if (withETag && IsCompressibleFile(path) && WorthCompressing(data.size())) {
        content->Gzip = GzipCompress(data);
        if (!content->Gzip.empty()) content->GzipETag = content->ETag + "-gzip";
    }
    return content;
}

std::string StripLeading(std::string_view text, std::string_view characters) {
    auto first = text.find_first_not_of(characters);
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

} // namespace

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
    if (relative.find('\0') != std::string::npos) return std::nullopt;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // The path as the file system would resolve it, so "html/../x" is judged as "x".
    std::string normal;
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
    if (runPurgeThread)
        purgeThread_ = std::jthread([this](std::stop_token stop) { RunPurge(stop); });
}

TImageCache::~TImageCache() {
    purgeThread_.request_stop();
    if (purgeThread_.joinable()) purgeThread_.join();
}

std::optional<TImageEntry> TImageCache::Get(const std::string& path) {
    try {
        std::lock_guard guard(lock_);
        const auto now = std::chrono::system_clock::now();
        TFileStamp current;
        const bool exists = StatRegularFile(path, current);
        auto found = entries_.find(path);
        if (found == entries_.end() && !exists) return std::nullopt;
        if (found == entries_.end() || (exists && !(current == found->second.Content->Stamp))) {
            // Load a new image; reload a changed one only when nobody is writing it (a writer
            // holds an exclusive lock), and keep serving the loaded one meanwhile.
            const bool reload = found != entries_.end();
            TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            const bool beingWritten =
                reload && (file.Fd < 0 || ::flock(file.Fd, LOCK_SH | LOCK_NB) != 0);
            if (!beingWritten) {
                auto content = file.Fd < 0 ? nullptr : LoadOpenFile(file.Fd, path, false);
                if (!content) throw std::runtime_error("cannot read " + path);
                if (reload)
                    bytes_ -= found->second.Content->Data.size();
                else
                    found = entries_.emplace(path, TImageEntry{path, content, now, 0, now}).first;
                bytes_ += content->Data.size();
                found->second.Content = std::move(content);
            }
        }
        TImageEntry& entry = found->second;
        entry.LastUsed = now;
        entry.Expires = now + http_limits::ImageExpiry;
        ++entry.Hits;
        return entry;
    } catch (const std::exception& e) {
        if (onError_) onError_(std::string("Error updating image Cache: ") + e.what());
        return std::nullopt;
    }
}

bool TImageCache::Purge(std::chrono::system_clock::time_point now) {
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    for (auto it = entries_.begin(); it != entries_.end();) {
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
            wake.wait_for(sleeping, stop, http_limits::ImagePurgeWake, [] { return false; });
        }
        if (stop.stop_requested()) break;
        auto now = std::chrono::steady_clock::now();
        if (now - lastRun < http_limits::ImagePurgePeriod) continue;
        lastRun = now;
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
    if (!StatRegularFile(path, stamp)) return TLoad::Missing;
    {
        std::lock_guard guard(lock_);
        auto found = entries_.find(path);
        if (found != entries_.end() && found->second->Stamp == stamp) {
            content = found->second;
            return TLoad::Ok;
        }
    }
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Fd < 0) return errno == ENOENT ? TLoad::Missing : TLoad::ReadError;
    content = LoadOpenFile(file.Fd, path, true);
    if (!content) return TLoad::ReadError;

    if (content->Data.size() > http_limits::FileCacheMaxFileSize) return TLoad::Ok;
    const std::size_t size = HeldBytes(*content);
    std::lock_guard guard(lock_);
    auto found = entries_.find(path);
    if (found != entries_.end()) {
        bytes_ -= HeldBytes(*found->second);
        entries_.erase(found);
    }
    while (!entries_.empty() && bytes_ + size > http_limits::FileCacheMaxTotal) {
        bytes_ -= HeldBytes(*entries_.begin()->second);
        entries_.erase(entries_.begin());
    }
    entries_.emplace(path, content);
    bytes_ += size;
    return TLoad::Ok;
}

std::size_t TFileCache::Count() {
    std::lock_guard guard(lock_);
    return entries_.size();
}

// ---- Serving

std::shared_ptr<const std::string> SharedData(const TFileContentPtr& content) {
    return std::shared_ptr<const std::string>(content, &content->Data);
}

void ServeImage(const TRequestInfo& request, TResponseInfo& response, const std::string& root,
                const std::vector<std::string>& staticDirs, TImageCache& cache) {
    std::optional<TImageEntry> entry;
    if (auto path = StaticFilePath(root, staticDirs, StripLeading(request.Directory, "\\/."),
                                   request.Document))
        entry = cache.Get(*path);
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

bool ServeFile(const TRequestInfo& request, TResponseInfo& response, const std::string& root,
               const std::vector<std::string>& staticDirs, TFileCache& cache) {
    auto path = StaticFilePath(root, staticDirs, request.Directory, request.Document);
    TFileContentPtr content;
    auto load = path ? cache.Get(*path, content) : TFileCache::TLoad::Missing;
    if (load == TFileCache::TLoad::ReadError) return false;
    if (load == TFileCache::TLoad::Missing) {
        response.StatusCode = 404;
        return true;
    }
    const bool gzip = !content->Gzip.empty() && AcceptsGzip(request);
    const std::string& tag = gzip ? content->GzipETag : content->ETag;
    if (!content->Gzip.empty()) response.Headers.push_back("Vary: Accept-Encoding");
    if (request.HasHeader("IF-NONE-MATCH") && SameText(request.Header("IF-NONE-MATCH"), tag)) {
        response.StatusCode = 304;
        response.Content = "304 Not Modified";
        return true;
    }
    if (IsDownloadExtension(request.Extension)) {
        // The name goes inside a quoted header value: no quotes or line ends may reach it.
        std::string name = RemoveAll(RemoveControlChars(request.Document), "\"");
        response.Headers.push_back("Content-Disposition: attachment; filename=\"" + name + "\"");
    }
    response.ContentType = content->ContentType;
    response.StatusCode = 200;
    response.SharedStream =
        gzip ? std::shared_ptr<const std::string>(content, &content->Gzip) : SharedData(content);
    response.Headers.push_back("Last-Modified: " + content->LastModified);
    response.Headers.push_back("ETag: " + tag);
    if (gzip) response.Headers.push_back("Content-Encoding: gzip");
    return true;
}

} // namespace ws::http
