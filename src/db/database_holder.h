#pragma once
// Keeps one idle attachment to a database file so that the many short-lived connections to it
// do not each open and close the file. Release before deleting, archiving or replacing it.
#include "support/result.h"

#include <memory>
#include <mutex>
#include <string>

namespace ws {

class TDatabaseHolder {
  public:
    TDatabaseHolder();
    ~TDatabaseHolder();
    TDatabaseHolder(const TDatabaseHolder&) = delete;
    TDatabaseHolder& operator=(const TDatabaseHolder&) = delete;

    // Holds this file instead of the one held before; holding the same file again is a no-op.
    TResult Hold(const std::string& fileName);
    void Release();
    std::string HeldFile() const;

  private:
    struct TAttachment;
    mutable std::mutex Lock;
    std::string File;
    std::unique_ptr<TAttachment> Attachment;
};

} // namespace ws
