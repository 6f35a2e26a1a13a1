#include "support/instance_lock.h"

#include "support/file_utils.h"
#include "support/text_utils.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace ws {
namespace {

// The process id recorded in the file, 0 when there is none readable.
pid_t RecordedPid(const std::string& path) {
    std::string text;
    if (!ReadFileText(path, text)) return 0;
    text = Trim(text);
    long pid = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessAlive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

std::string TInstanceLock::DefaultDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

TInstanceLock::TInstanceLock(std::string directory)
    : path_(IncludeTrailingDelimiter(directory) + InstanceLockName) {}

TLockState TInstanceLock::State() const {
    if (::access(path_.c_str(), F_OK) != 0) return TLockState::Free;
    pid_t pid = RecordedPid(path_);
    if (pid == 0 || pid == ::getpid() || !ProcessAlive(pid)) return TLockState::Stale;
    return TLockState::HeldByOther;
}

bool TInstanceLock::Take() {
    std::string temporary = path_ + "." + std::to_string(::getpid());
    if (!WriteFileText(temporary, std::to_string(::getpid()) + "\n")) return false;
    // The rename replaces a stale file in one step.
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void TInstanceLock::Release() {
    if (RecordedPid(path_) == ::getpid()) ::unlink(path_.c_str());
}

} // namespace ws
