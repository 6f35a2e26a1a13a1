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
// The signed statement of an update (version, SHA-256, signature) is a few short lines, and
// the update key file one PEM block.
inline constexpr std::size_t MaxUpdateStatementBytes = 1024;
inline constexpr std::size_t MaxUpdateKeyFileBytes = 4096;

// The background online check runs this often.
inline constexpr std::chrono::minutes OnlineCheckInterval{5};

// The venue-network service of a master station.
// A session lives this long after its login.
inline constexpr std::chrono::hours LanSessionLifetime{12};
// Live sessions kept at once; a new login beyond them ends the oldest.
inline constexpr std::size_t MaxLanSessions = 256;
// Wrong passwords from one address within the window, after which its logins are refused
// until the window has passed.
inline constexpr int MaxLanLoginFailures = 10;
inline constexpr std::chrono::minutes LanLoginFailureWindow{10};
// Wrong passwords from all addresses together within the window, after which every login is
// refused until the oldest of them has left the window: many addresses cannot try faster.
inline constexpr std::size_t MaxLanStationLoginFailures = 30;
inline constexpr std::chrono::minutes LanStationFailureWindow{1};
// The shortest station password the setup accepts.
inline constexpr std::size_t MinLanPasswordLength = 10;
// Addresses whose failures are remembered at once (the oldest are forgotten first).
inline constexpr std::size_t MaxLanFailingAddresses = 1024;
// Connections the service serves at once, of them those kept for the station itself, and those
// one other device may hold.
inline constexpr int MaxLanConnections = 64;
inline constexpr int LanStationConnections = 8;
inline constexpr int MaxLanConnectionsPerAddress = 16;
// Of the service's connections, kept for devices that logged in with the station password, so
// a new slave gets in while other devices hold the rest.
inline constexpr int LanLoggedInConnections = 16;
// A kept-alive connection may idle this long between requests.
inline constexpr std::chrono::seconds LanReceiveTimeout{30};
// Bytes the uploads in progress may hold at once.
inline constexpr long long MaxLanUploadsTotal = 128LL * 1024 * 1024;
// Finalising on a slave while a send runs waits this long for it before queuing its own.
inline constexpr std::chrono::seconds FinalSendWait{15};
// Bytes read of a kept archive's results document to find its action and competition.
inline constexpr std::size_t ArchiveHeaderBytes = 4096;
// Slave weigh-ins the service stores in all, and of one slave in one competition; beyond them
// new ones are refused (a weigh-in sent again still replaces its row).
inline constexpr long long MaxLanStoredWeighIns = 1000000;
inline constexpr long long MaxLanWeighInsPerSlave = 20000;
// Name=value pairs of one slave weigh-in, and the longest value of one.
inline constexpr std::size_t MaxSlaveWeighInFields = 40;
inline constexpr std::size_t MaxSlaveFieldLength = 64;
// The service's certificate authority is valid this long, server certificates (made again at
// every start) this long; both from this long before now, for a slave whose clock runs behind.
// With that year before now an authority lives the five years http_limits allows at most.
inline constexpr std::chrono::hours LanAuthorityValidity{24 * 365 * 4};
inline constexpr std::chrono::hours LanServerCertificateValidity{24 * 365 * 2};
inline constexpr std::chrono::hours LanCertificateBackdate{24 * 365};

// Publishing the results site to a bucket or web folder.
// Refreshes closer together than this are published together.
inline constexpr std::chrono::seconds PublishInterval{10};
// A failed publish is tried again after this, doubling up to the longest wait.
inline constexpr std::chrono::seconds PublishRetryFirst{5};
inline constexpr std::chrono::seconds PublishRetryLongest{300};
// Readers' caches (and a CDN in front) keep an object this long: a little over the interval.
inline constexpr int PublishCacheSeconds = 15;
// Whole exchange of one object.
inline constexpr std::chrono::seconds PublishRequestTimeout{60};
// The part of a refusal's answer kept for its message.
inline constexpr std::size_t MaxPublishAnswerBytes = 16 * 1024;
// A credentials file holds a key pair or a password.
inline constexpr std::size_t MaxCredentialsFileBytes = 4096;

// The login form's input lengths.
inline constexpr int EmailLength = 255;
inline constexpr int PasswordLength = 30;

} // namespace ws::online_limits
