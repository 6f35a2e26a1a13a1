#include "app/self_update.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ws {
namespace {

TResult Failed(const std::string& step, const std::error_code& error) {
    return TResult::Failure("Update", step + ": " + error.message());
}

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

std::string ReadOwnPath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

const std::string& OwnExecutablePath() {
    static const std::string path = ReadOwnPath();
    return path;
}

TResult ReplaceExecutable(const std::string& programFile, const std::string& executable) {
    std::error_code error;
    if (!fs::is_regular_file(programFile, error) || fs::file_size(programFile, error) == 0)
        return TResult::Failure("Update", "the downloaded program is missing or empty");
    const std::string incoming = executable + ".new";
    const std::string backup = executable + ".bak";
    fs::copy_file(programFile, incoming, fs::copy_options::overwrite_existing, error);
    if (error) return Failed("copy", error);
    fs::permissions(incoming,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    error);
    if (error) {
        RemoveQuietly(incoming);
        return Failed("permissions", error);
    }
    // The backup is a second name of the old program, so the path itself never goes missing.
    fs::remove(backup, error);
    fs::create_hard_link(executable, backup, error);
    if (error) fs::copy_file(executable, backup, fs::copy_options::overwrite_existing, error);
    if (error) {
        RemoveQuietly(incoming);
        return Failed("backup", error);
    }
    fs::rename(incoming, executable, error);
    if (error) {
        RemoveQuietly(incoming);
        return Failed("rename", error);
    }
    return TResult::Success();
}

void StartAgain(const std::string& executable) {
    char* const arguments[] = {const_cast<char*>(executable.c_str()), nullptr};
    ::execv(executable.c_str(), arguments);
}

} // namespace ws
