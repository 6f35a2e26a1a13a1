#include "support/instance_lock.h"

#include "support/file_utils.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ws {
namespace {

// Not followed through a link: anyone may create files in the temporary directory.
int OpenLockFile(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
}

bool SameFile(int fd, const std::string& path) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

std::string TInstanceLock::DefaultDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

TInstanceLock::TInstanceLock(std::string directory)
    : path_(IncludeTrailingDelimiter(directory) + InstanceLockName) {}

TInstanceLock::~TInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

TLockState TInstanceLock::State() const {
    if (fd_ >= 0) return TLockState::Stale; // our own
    int fd = OpenLockFile(path_, O_RDONLY);
    if (fd < 0) return errno == ENOENT ? TLockState::Free : TLockState::HeldByOther;
    // A shared probe: it fails only while a station holds its exclusive lock.
    bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held ? TLockState::HeldByOther : TLockState::Stale;
}

bool TInstanceLock::Take() {
    if (fd_ >= 0) return true;
    // The file may be removed by its last holder between open and flock: then try again on
    // the new file.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = OpenLockFile(path_, O_RDWR | O_CREAT);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        if (!SameFile(fd, path_)) {
            ::close(fd);
            continue;
        }
        std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        return true;
    }
    return false;
}

bool TInstanceLock::TakeOver() {
    if (fd_ < 0) ::unlink(path_.c_str());
    return Take();
}

void TInstanceLock::Release() {
    if (fd_ < 0) return;
    if (SameFile(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

} // namespace ws
