/*
 * File-system helpers on POSIX calls: probing another process's lock, finding the executable's
 * directory, reading and writing whole files, a date stamp and counting directory entries.
 * Failures come back as false, a TResult or 0 rather than exceptions.
 */
#include "support/file_utils.h"

#include "support/program_state.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace ws {

bool FileIsLocked(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // A file that cannot be opened for another reason, such as permissions, counts as locked; a
    // missing one does not.
    if (fd < 0) return errno != ENOENT;
    // Another process's lock on the file, shared or exclusive, means it is in use.
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked) ::flock(fd, LOCK_UN);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // flock and fcntl locks are separate, so F_GETLK also asks whether a whole-file write lock
    // would meet another process's fcntl lock.
    if (!locked && ::fcntl(fd, F_GETLK, &probe) == 0) locked = probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

const std::string& AppDir() {
    // Computed on the first call only.
    static const std::string dir = [] {
        char buffer[PATH_MAX];
        // readlink adds no terminator, so only length bytes are used.
        ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length <= 0) return std::string("./");
        std::string exe(buffer, static_cast<std::size_t>(length));
        // Keeps everything up to the last '/': "/opt/ws/station" gives "/opt/ws/".
        return exe.substr(0, exe.rfind('/') + 1);
    }();
    return dir;
}

std::string IncludeTrailingDelimiter(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + '/';
}

// content is left untouched when the file cannot be opened; binary mode keeps line endings as they
// are.
bool ReadFileText(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    return true;
}

TResult WriteFileText(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open leaves the stream bad, so it is reported here as well.
    if (out.flush()) return TResult::Success();
    return TResult::Failure(TErrorKind::File, "Cannot write " + path);
}

std::string TodayStamp() {
    return FormatLocalTime("%Y%m%d");
}

std::size_t FilesIn(const std::string& directory) {
    std::error_code error;
    std::size_t count = 0;
    // Subdirectories count as entries too; an error stops the count and returns what was counted
    // so far.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

} // namespace ws
