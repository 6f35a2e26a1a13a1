#pragma once
// A ring of log lines appended once per flush period to one file per calendar day
// (Directory/yyyymmdd.log), each line followed by CR LF.
#include "support/data_buffer.h"
#include "support/sec_timer_thread.h"

#include <functional>
#include <string>

namespace ws {

class TLogFileBuffer : public TDataBuffer {
  public:
    TLogFileBuffer(std::size_t capacity, std::string directory, int flushSeconds);
    ~TLogFileBuffer() override;

    // Writes every waiting line to today's file; lines stay buffered when it cannot be opened.
    void Flush();
    std::string FileNameFor(const std::string& dayStamp) const;

    const std::string Directory;
    const int FlushSeconds;
    // How often a file locked by another process is tried before the flush gives up.
    int OpenAttempts;
    // The day whose file a flush writes; the local date, taken at each flush.
    std::function<std::string()> DayStamp;

  private:
    int OpenForAppend(const std::string& path) const;
    void WriteWaitingLines();

    TSecTimerThread flushTimer_;
};

} // namespace ws
