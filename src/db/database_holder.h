#pragma once
// Keeps a database file open so that the many short-lived connections to it do not each open
// and close the file: one idle attachment of its own, and while it holds the file, connections
// to it hand their attachments on to the next one instead of detaching (a few idle ones at
// most). Connections find a held file by the same path text as given to Hold.
// Release before deleting, archiving or replacing the file.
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
    mutable std::mutex lock_;
    std::string file_;
    std::unique_ptr<TAttachment> attachment_;
};

} // namespace ws
