#pragma once
// Limits and periods of the online service client, in one place.
#include <chrono>
#include <cstddef>

namespace ws::online_limits {

// A station without internet must stay fast: connecting gives up after this.
inline constexpr std::chrono::seconds ConnectTimeout{4};
// Whole exchange of a short request (login, listing, version, logout).
inline constexpr std::chrono::seconds TextRequestTimeout{20};
// Whole exchange of a tournament archive download.
inline constexpr std::chrono::seconds ArchiveDownloadTimeout{120};
// Whole exchange of a results archive upload (a final archive holds the database).
inline constexpr std::chrono::seconds ArchiveUploadTimeout{300};
// Whole exchange of the program download.
inline constexpr std::chrono::seconds ProgramDownloadTimeout{600};

// Largest text answer kept; longer answers fail.
inline constexpr std::size_t MaxTextAnswerBytes = 1024 * 1024;
// Largest tournament archive accepted.
inline constexpr std::size_t MaxArchiveBytes = 16 * 1024 * 1024;
// Largest program download accepted.
inline constexpr std::size_t MaxProgramBytes = 512 * 1024 * 1024;
// An update signature file holds exactly the raw Ed25519 signature.
inline constexpr std::size_t SignatureBytes = 64;

// The background online check runs this often.
inline constexpr std::chrono::minutes OnlineCheckInterval{5};

// The login form's input lengths.
inline constexpr int EmailLength = 255;
inline constexpr int PasswordLength = 30;

} // namespace ws::online_limits
