#pragma once
// Limits and timings of the HTTP server, in one place. A request that exceeds a size limit is
// rejected by closing its connection without an answer.
#include <chrono>
#include <cstddef>

namespace ws::http_limits {

// Request line ("GET /target HTTP/1.1") and each header line, without the line end.
inline constexpr std::size_t MaxRequestLineLength = 16 * 1024;
inline constexpr std::size_t MaxHeaderLineLength = 16 * 1024;
// Header lines of one request.
inline constexpr std::size_t MaxHeaderCount = 100;
// Request body: large enough for a competition archive upload.
inline constexpr long long MaxBodySize = 64LL * 1024 * 1024;
// A body held in memory (a form post), and the fields of a multipart body together. Files
// never lie in memory: they go to the upload directory as they arrive.
inline constexpr std::size_t MaxFormBodySize = 8 * 1024 * 1024;
// The head of one multipart part (its first four lines, a text field's value included) and of
// a raw upload; a longer one gives no field.
inline constexpr std::size_t MaxPartHeadLength = 64 * 1024;
// Bytes of request bodies that all connections may hold in memory at once (forms and the
// fields of multipart bodies; files go to disk). A body over it waits for others to be
// answered, and gets 503 when they are not within the wait. A form is copied a few times while
// it is parsed and answered, so the memory it takes is a few times its size. Bodies up to the
// uncounted size never wait: each connection holds at most one, so together they stay small.
inline constexpr long long BodyMemoryBudget = 16LL * 1024 * 1024;
inline constexpr std::chrono::milliseconds BodyMemoryWait{10000};
inline constexpr std::size_t UncountedBodySize = 64 * 1024;
// Bytes that the uploads of all requests in progress may hold in the upload directory at once.
inline constexpr long long MaxUploadsTotal = 256LL * 1024 * 1024;
// Connections served at the same time; one more is closed as soon as it is accepted.
inline constexpr int MaxConnections = 512;
// Of those, kept for the station itself (127.0.0.1 and its own addresses), so that its own
// screens are served whatever the devices on the network do.
inline constexpr int StationConnections = 32;
// Connections one other device may hold at once: a dashboard tab holds several event streams.
// The station itself is not capped.
inline constexpr int MaxConnectionsPerAddress = 64;
// Public requests worked on at the same time (each answer is built and compressed, then sent
// outside this count); more wait their turn. Enough to keep both cores busy, few enough that the
// station's own requests and the weigh devices' get the processor at once.
inline constexpr int PublicRequestsAtOnce = 4;
// When a new connection finds no free slot, kept-alive connections idle at least this long are
// closed for it, the longest idle first. A connection whose last answer was an event stream is
// not idle until its page would have asked again (the streams' retry time, with a margin).
inline constexpr std::chrono::milliseconds EvictableIdle{1000};
inline constexpr std::chrono::milliseconds EventStreamIdle{15000};
// Addresses marked trusted (a device that logged in on the venue-network port) stay so this
// long after their last mark; at most this many are remembered (the oldest forgotten first).
inline constexpr std::chrono::hours TrustedAddressLifetime{12};
inline constexpr std::size_t MaxTrustedAddresses = 256;

// Waiting for the next byte of a request line, header line or body; also how long a kept-alive
// connection may idle between requests.
inline constexpr std::chrono::milliseconds ReceiveTimeout{120000};
// The request line and headers of one request must arrive within this time, however steadily
// their bytes trickle in.
inline constexpr std::chrono::milliseconds RequestHeadDeadline{10000};
// A body must keep up this average rate after a grace period: by any moment of its reading, at
// least (time since the body began - grace) x rate of its bytes have arrived. A phone on weak
// Wi-Fi sends far faster; a device trickling a byte now and then is closed after the grace.
inline constexpr std::chrono::milliseconds BodyGracePeriod{10000};
inline constexpr long long MinBodyBytesPerSecond = 4096;
// Waiting until a slow client has taken an answer.
inline constexpr std::chrono::milliseconds SendTimeout{120000};
// After refusing a body, how long its remaining bytes are read and dropped before closing, so
// the client gets to read the refusal.
inline constexpr std::chrono::milliseconds RefusalLinger{2000};
// How long the listener waits for a connection before it looks at its state again.
inline constexpr std::chrono::milliseconds AcceptPoll{1000};
// Linger time of the listening socket.
inline constexpr int ListenLingerSeconds = 10;
inline constexpr int ListenBacklog = 511;

// Stack of each connection thread. Pages are built on the heap, so a small stack is enough;
// the memory is only reserved, not used, until a thread touches it.
inline constexpr std::size_t ConnectionStackSize = 1024 * 1024;
// Bytes read from a socket at a time.
inline constexpr std::size_t ReceiveBufferSize = 16 * 1024;
// Blocks of at least this size get a mapping of their own, given back to the system when freed.
inline constexpr int UnpooledBlockSize = 256 * 1024;
// Bytes of a file sent at a time: large files are sent from the open file in pieces.
inline constexpr std::size_t FileSendChunk = 256 * 1024;

// Image cache: an entry expires this long after its last use (Expires header), the purge
// looks at the clock this often, runs this often, and drops entries idle this long.
inline constexpr std::chrono::seconds ImageExpiry{10};
inline constexpr std::chrono::milliseconds ImagePurgeWake{500};
inline constexpr std::chrono::seconds ImagePurgePeriod{60};
inline constexpr std::chrono::minutes ImageIdleLimit{5};

// A certificate authority a station makes lives this long at most, counted from the start of its
// validity (the time before now included), so a copied one cannot be used for ever.
inline constexpr std::chrono::hours MaxAuthorityLifetime{24 * (365 * 5 + 1)};

// Static files kept in memory with their entity tag: files up to this size, up to this total.
inline constexpr std::size_t FileCacheMaxFileSize = 4 * 1024 * 1024;
inline constexpr std::size_t FileCacheMaxTotal = 64 * 1024 * 1024;

// Answers and static files of at least this size go gzip-compressed to clients that take it;
// below it the saving does not pay for the work.
inline constexpr std::size_t GzipMinimumBytes = 2048;
// zlib's level: most of the saving of the best level at a fraction of its time.
inline constexpr int GzipLevel = 6;

} // namespace ws::http_limits
