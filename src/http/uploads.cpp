/*
 * Saves uploaded files under unique names and keeps the total size of all uploads under a shared
 * cap. Open creates the file and lists its path in the request's TSavedUploads before any byte is
 * written. Write takes budget bytes for each piece before writing it and adds them to the
 * request's count. Close gives back the path only when every write and the close itself succeeded.
 */
#include "http/uploads.h"

#include "support/random_hex.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace ws::http {
namespace {

// 32 upper-case hexadecimal digits of a new random (version 4) GUID.
std::string NewUploadId() {
    // RandomHex(16) is expected to give 32 digits; any other result is used as it is.
    std::string id = RandomHex(16);
    if (id.size() != 32) return id;
    static constexpr char variants[] = "89AB";
    id[12] = '4';
    // Digit 12 becomes the version digit and digit 16 gets the variant bits: digit '5' gives 5 & 3
    // = 1, so '9'.
    id[16] = variants[std::stoi(id.substr(16, 1), nullptr, 16) & 3];
    return id;
}

} // namespace

bool TUploadBudget::Take(std::int64_t bytes) {
    std::int64_t used = used_.load();
    // A failed exchange reloads used, so the capacity check is repeated against the current value:
    // capacity 100, used 90, bytes 20 gives false.
    do {
        if (used + bytes > capacity_) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

std::string_view WithoutDirectories(std::string_view name) {
    auto slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

TUploadFile::~TUploadFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool TUploadFile::Open(const TUploadTarget& target, std::string_view clientName,
                       TSavedUploads& saved) {
    std::error_code error;
    std::filesystem::create_directories(target.Dir, error);
    // Errors of create_directories are ignored; what counts is whether a directory exists
    // afterwards.
    if (!std::filesystem::is_directory(target.Dir, error)) return false;
    std::string name(WithoutDirectories(clientName));
    for (char& c : name)
        if (c == ' ') c = '_';
    path_ = target.Dir + NewUploadId() + "_" + name;
    // O_EXCL never opens a file that exists already, so a name clash fails instead of overwriting.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    saved.Paths.push_back(path_);
    budget_ = target.Budget;
    saved_ = &saved;
    good_ = true;
    return true;
}

TUploadFile::TWrite TUploadFile::Write(std::string_view bytes) {
    // An empty piece writes nothing and reports only whether the file is still usable.
    if (fd_ < 0 || !good_ || bytes.empty()) return fd_ >= 0 && good_ ? TWrite::Ok : TWrite::Failed;
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (budget_ && !budget_->Take(size)) return TWrite::OverBudget;
    // Counted before writing, so bytes taken for a write that then fails still stay on the
    // request's count.
    saved_->BudgetBytes += budget_ ? size : 0;
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            good_ = false;
            return TWrite::Failed;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return TWrite::Ok;
}

std::string TUploadFile::Close() {
    if (fd_ >= 0 && ::close(fd_) != 0) good_ = false;
    fd_ = -1;
    return good_ ? path_ : std::string();
}

} // namespace ws::http
