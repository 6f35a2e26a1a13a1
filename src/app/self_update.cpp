/*
 * Replaces the running program with a downloaded one only after a signed statement about that
 * program verifies. The download is written to the executable's path plus ".new" and read back
 * through the same descriptor, and those read-back bytes are what gets verified. The old program
 * then gets a second name ending in ".bak", and the new file is renamed over the executable.
 * StartAgain is what runs the replaced program afterwards, and SelfUpdateAllowed refuses whenever
 * a packaged mark file sits next to the running program.
 */
#include "app/self_update.h"

#include "online/update_signature.h"
#include "support/file_utils.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/text_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits.h>

namespace fs = std::filesystem;

namespace ws {
namespace {

// Reports a filesystem error_code; the overload below reads errno instead, so it has to follow the
// failing system call directly.
TResult Failed(const std::string& step, const std::error_code& error) {
    return TResult::Failure(TErrorKind::Update, step + ": " + error.message());
}

TResult Failed(const std::string& step) {
    return TResult::Failure(TErrorKind::Update, step + ": " + std::strerror(errno));
}

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// readlink does not add a terminator, so the length it returns bounds the string; a failure gives
// an empty path.
std::string ReadOwnPath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// Short writes continue from where they stopped and EINTR retries; a write of zero bytes counts as
// failure so the loop cannot spin.
TResult WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Failed("copy");
        written += static_cast<std::size_t>(n);
    }
    return TResult::Success();
}

// The whole file behind fd, read from its start.
bool ReadAll(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[1 << 16];
    // pread with its own offset starts at byte 0 even though WriteAll left the descriptor at the
    // end of the file, where a plain read would return nothing.
    for (off_t offset = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

// Writes the program as incoming (a new file, executable) and reads the copy back through the
// same descriptor: what is checked is what the path will hold when it runs.
TResult WriteCheckedCopy(const std::string& programFile, const std::string& incoming,
                         const TUpdateTrust& trust) {
    std::string bytes;
    if (!ReadFileText(programFile, bytes) || bytes.empty())
        return TResult::Failure(TErrorKind::Update, "the downloaded program is missing or empty");
    RemoveQuietly(incoming);
    // Removing first and opening with O_EXCL means the file is always one this call creates;
    // fchmod then sets 0755 exactly, with no umask applied.
    int fd = ::open(incoming.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (fd < 0) return Failed("copy");
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0 && ::fchmod(fd, 0755) == 0;
    std::string copy;
    bool read = written && ReadAll(fd, copy);
    ::close(fd);
    TResult checked = !written ? Failed("copy")
                      : !read
                          ? Failed("read back")
                          : VerifyUpdate(trust.Statement, trust.KeyFile, trust.OwnVersion, copy);
    // A copy that fails verification is removed, so no unchecked ".new" file stays behind.
    if (!checked) RemoveQuietly(incoming);
    return checked;
}

} // namespace

const std::string& OwnExecutablePath() {
    // Read once on the first call; an empty string if readlink failed.
    static const std::string path = ReadOwnPath();
    return path;
}

TResult ReplaceExecutable(const std::string& programFile, const std::string& executable,
                          const TUpdateTrust& trust) {
    std::error_code error;
    if (!fs::is_regular_file(programFile, error))
        return TResult::Failure(TErrorKind::Update, "the downloaded program is missing or empty");
    const std::string incoming = executable + ".new";
    const std::string backup = executable + ".bak";
    if (TResult copied = WriteCheckedCopy(programFile, incoming, trust); !copied) return copied;
    // The backup is a second name of the old program, so the path itself never goes missing.
    fs::remove(backup, error);
    // create_hard_link fails if the backup exists, hence the removal first; on success it clears
    // the error left by remove, and where linking fails the old program is copied instead.
    fs::create_hard_link(executable, backup, error);
    if (error) fs::copy_file(executable, backup, fs::copy_options::overwrite_existing, error);
    if (error) {
        RemoveQuietly(incoming);
        return Failed("backup", error);
    }
    // ".new" lies in the executable's own directory, so rename swaps the name in one step.
    fs::rename(incoming, executable, error);
    if (error) {
        RemoveQuietly(incoming);
        return Failed("rename", error);
    }
    return TResult::Success();
}

// Gathers the trust from the statement file beside the download, the trimmed UPDATEKEY setting and
// the program's own version.
TResult ReplaceExecutable(const std::string& programFile, const std::string& executable) {
    TUpdateTrust trust;
    if (!ReadFileText(UpdateStatementPath(programFile), trust.Statement))
        return TResult::Failure(TErrorKind::Update, "the update's signed statement is missing");
    trust.KeyFile = Trim(Settings()->UPDATEKEY);
    trust.OwnVersion = VersionControl();
    return ReplaceExecutable(programFile, executable, trust);
}

// Starts the program with only its path as argument; if execv fails it returns and the caller
// carries on.
void StartAgain(const std::string& executable) {
    char* const arguments[] = {const_cast<char*>(executable.c_str()), nullptr};
    ::execv(executable.c_str(), arguments);
}

bool SelfUpdateAllowed() {
    const std::string& program = OwnExecutablePath();
    // With an empty own path rfind gives npos, npos + 1 is 0, and the mark is looked for by its
    // bare name in the working directory; an error while checking counts as no mark.
    std::string mark = program.substr(0, program.rfind('/') + 1) + PackagedMarkFile;
    std::error_code error;
    return !std::filesystem::exists(mark, error);
}

} // namespace ws
