#pragma once
// Files that requests save in the upload directory: where they go, whether a request may keep
// any, the cap on what all requests hold at once, and the writer of one file.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ws::http {

// Bytes that all requests' uploads may hold at once, so one device cannot fill the disk.
class TUploadBudget {
  public:
    explicit TUploadBudget(std::int64_t capacity) : capacity_(capacity) {}
    void SetCapacity(std::int64_t capacity) { capacity_ = capacity; }
    // False, taking nothing, when bytes more would exceed the capacity.
    bool Take(std::int64_t bytes);
    void Give(std::int64_t bytes) { used_ -= bytes; }
    std::int64_t InUse() const { return used_; }

  private:
    std::atomic<std::int64_t> capacity_;
    std::atomic<std::int64_t> used_{0};
};

// Where the files of one request's body go.
struct TUploadTarget {
    std::string Dir;                 // with a trailing delimiter
    bool Keep = true;                // false: file parts and raw uploads are dropped unwritten
    TUploadBudget* Budget = nullptr; // null: no cap
};

// The uploads one request saved and has not handed over, and the budget bytes it holds.
struct TSavedUploads {
    std::vector<std::string> Paths;
    std::int64_t BudgetBytes = 0;
};

// One file being saved: created under a new unique name made from the client's file name, and
// listed in the request's uploads from the start, so that it is deleted however the request
// ends unless claimed.
class TUploadFile {
  public:
    enum class TWrite { Ok, Failed, OverBudget };

    TUploadFile() = default;
    ~TUploadFile();
    TUploadFile(const TUploadFile&) = delete;
    TUploadFile& operator=(const TUploadFile&) = delete;

    // False when the directory cannot be created or the file cannot be made.
    bool Open(const TUploadTarget& target, std::string_view clientName, TSavedUploads& saved);
    TWrite Write(std::string_view bytes);
    // The saved file's path; empty when it could not be made or written whole.
    std::string Close();
    bool IsOpen() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    bool good_ = false;
    std::string path_;
    TUploadBudget* budget_ = nullptr;
    TSavedUploads* saved_ = nullptr;
};

// The file-name part of a client's path: after its last "/" or "\".
std::string_view WithoutDirectories(std::string_view name);

} // namespace ws::http
