#include "http/uploads.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <openssl/rand.h>
#include <random>
#include <unistd.h>

namespace ws::http {
namespace {

// 32 upper-case hexadecimal digits of a new random (version 4) GUID.
std::string NewUploadId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        thread_local std::mt19937_64 fallback{std::random_device{}()};
        for (auto& b : bytes)
            b = static_cast<unsigned char>(fallback());
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string id;
    id.reserve(32);
    for (unsigned char b : bytes) {
        id.push_back(digits[b >> 4]);
        id.push_back(digits[b & 0x0F]);
    }
    return id;
}

} // namespace

bool TUploadBudget::Take(std::int64_t bytes) {
    std::int64_t used = used_.load();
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
    if (!std::filesystem::is_directory(target.Dir, error)) return false;
    std::string name(WithoutDirectories(clientName));
    for (char& c : name)
        if (c == ' ') c = '_';
    path_ = target.Dir + NewUploadId() + "_" + name;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    saved.Paths.push_back(path_);
    budget_ = target.Budget;
    saved_ = &saved;
    good_ = true;
    return true;
}

TUploadFile::TWrite TUploadFile::Write(std::string_view bytes) {
    if (fd_ < 0 || !good_ || bytes.empty()) return fd_ >= 0 && good_ ? TWrite::Ok : TWrite::Failed;
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (budget_ && !budget_->Take(size)) return TWrite::OverBudget;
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
