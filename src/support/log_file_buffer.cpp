/*
 * Appends the buffered lines to a per-day log file, from a timer every flush period and once more
 * on destruction. Each write opens the file for append under a non-blocking flock, retrying while
 * another process holds it, and writes all waiting lines as one chunk.
 */
#include "support/log_file_buffer.h"

#include "support/file_utils.h"
#include "support/limits.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace ws {

TLogFileBuffer::TLogFileBuffer(std::size_t capacity, std::string directory, int flushSeconds)
    : TDataBuffer(capacity), Directory(std::move(directory)), FlushSeconds(flushSeconds),
      OpenAttempts(support_limits::LogOpenAttempts), DayStamp(TodayStamp),
      flushTimer_(flushSeconds) {
    std::error_code ignored;
    // Errors are ignored here, because each write creates the directory again before opening.
    std::filesystem::create_directories(Directory, ignored);
    flushTimer_.SetOnTimer([this] { Flush(); });
    flushTimer_.Enabled = true;
}

TLogFileBuffer::~TLogFileBuffer() {
    // Stopped before the last write so that a timer flush cannot run at the same time.
    flushTimer_.Stop(); // waits for a flush in progress
    WriteWaitingLines();
}

std::string TLogFileBuffer::FileNameFor(const std::string& dayStamp) const {
    return IncludeTrailingDelimiter(Directory) + dayStamp + ".log";
}

void TLogFileBuffer::Flush() {
    flushTimer_.Enabled = false;
    WriteWaitingLines();
    flushTimer_.Enabled = true;
}

void TLogFileBuffer::WriteWaitingLines() {
    if (!HasData()) return;
    std::error_code ignored;
    std::filesystem::create_directories(Directory, ignored);
    // DayStamp is called at each write, so lines logged before midnight go into the file of the
    // day they are written.
    int fd = OpenForAppend(FileNameFor(DayStamp()));
    // Lines are popped only after the file is open, so a failed open leaves them buffered for the
    // next flush.
    if (fd < 0) return;
    std::string chunk;
    while (HasData())
        chunk += Pop() + "\r\n";
    const char* data = chunk.data();
    std::size_t left = chunk.size();
    // write may take less than asked, so the loop resumes where it stopped.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written <= 0) break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

// Opens the file for appending while no other writer holds it; -1 after the last attempt.
int TLogFileBuffer::OpenForAppend(const std::string& path) const {
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        // With the default limits this is up to 3000 pauses of 500 ms, about 25 minutes.
        if (attempt > 0) std::this_thread::sleep_for(support_limits::LogOpenRetryPause);
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        ::close(fd);
    }
    return -1;
}

} // namespace ws
