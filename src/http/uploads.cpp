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
    std::int64_t used = Used.load();
    do {
        if (used + bytes > Capacity) return false;
    } while (!Used.compare_exchange_weak(used, used + bytes));
    return true;
}

std::string_view WithoutDirectories(std::string_view name) {
    auto slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

TUploadFile::~TUploadFile() {
    if (Fd >= 0) ::close(Fd);
}

bool TUploadFile::Open(const TUploadTarget& target, std::string_view clientName,
                       TSavedUploads& saved) {
    std::error_code error;
    std::filesystem::create_directories(target.Dir, error);
    if (!std::filesystem::is_directory(target.Dir, error)) return false;
    std::string name(WithoutDirectories(clientName));
    for (char& c : name)
        if (c == ' ') c = '_';
    Path = target.Dir + NewUploadId() + "_" + name;
    Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (Fd < 0) return false;
    saved.Paths.push_back(Path);
    Budget = target.Budget;
    Saved = &saved;
    Good = true;
    return true;
}

TUploadFile::TWrite TUploadFile::Write(std::string_view bytes) {
    if (Fd < 0 || !Good || bytes.empty()) return Fd >= 0 && Good ? TWrite::Ok : TWrite::Failed;
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (Budget && !Budget->Take(size)) return TWrite::OverBudget;
    Saved->BudgetBytes += Budget ? size : 0;
    while (!bytes.empty()) {
        ssize_t written = ::write(Fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            Good = false;
            return TWrite::Failed;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return TWrite::Ok;
}

std::string TUploadFile::Close() {
    if (Fd >= 0 && ::close(Fd) != 0) Good = false;
    Fd = -1;
    return Good ? Path : std::string();
}

} // namespace ws::http
