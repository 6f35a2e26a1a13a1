#pragma once
// Reads HTTP/1.x requests from a byte source into request records: the request line, the
// header lines and the body, within the size limits and the deadline for a request's head.
#include "http/body_budget.h"
#include "http/byte_source.h"
#include "http/limits.h"
#include "http/request_info.h"

#include <chrono>
#include <functional>
#include <string>

namespace ws::http {

enum class TReadStatus {
    Ok,
    Closed,   // end the connection without an answer: closed, timed out, malformed or too large
    TooLarge, // answer 413 and end the connection
    Busy      // the bodies' memory budget stayed full: answer 503 and end the connection
};

// What the head of a request tells about the rest of it.
struct TRequestHead {
    long long ContentLength = -1;
    bool Close = false; // the connection ends after the answer
};

// Where a body's files go, and which requests may leave any.
struct TBodyOptions {
    std::string UploadDir; // with a trailing delimiter
    // True for the requests whose file parts and raw uploads are saved; unset: none.
    std::function<bool(const TRequestInfo&)> TakesFiles;
    TUploadBudget* Budget = nullptr; // null: no cap on the uploads held at once
    TBodyBudget* Memory = nullptr;   // null: no cap on the bodies held in memory at once
    std::chrono::milliseconds MemoryWait = http_limits::BodyMemoryWait;
    // The body's pace: see BodyGracePeriod and MinBodyBytesPerSecond.
    std::chrono::milliseconds BodyGrace = http_limits::BodyGracePeriod;
    long long MinBytesPerSecond = http_limits::MinBodyBytesPerSecond;
};

class TRequestReader {
  public:
    // headDeadline: how long the request line and headers of one request may take, counted
    // from the connection's start for its first request and from the first byte for later
    // ones (an idle connection between requests only has the source's idle time-out).
    TRequestReader(TByteSource& source, std::chrono::milliseconds headDeadline);

    TReadStatus ReadHead(TRequestInfo& request, TRequestHead& head);
    // A multipart body is parsed as it arrives, its files written to disk a piece at a time;
    // other bodies up to the form size limit are read into Body and parsed; a larger one is
    // taken only as a raw upload to a request that takes files. The bytes a body holds in
    // memory are taken from the options' memory budget (request.MemoryBudgetBytes), and given
    // back by the caller once the request is answered.
    TReadStatus ReadBody(TRequestInfo& request, const TRequestHead& head,
                         const TBodyOptions& options);
    // Waits for the first bytes of the next request of a kept-alive connection; false when the
    // connection closed or idled past its time-out.
    bool WaitForNextRequest();

  private:
    bool ReadLine(std::string& line, std::size_t maxLength);
    bool Fill();
    // Sets the source's deadline for the next bytes of a body that began at bodyStart_ and
    // has received bytes so far.
    void PaceBody(std::size_t received);
    // Hands length bytes of body to feed a piece at a time; feed returning false refuses it.
    TReadStatus StreamBody(std::size_t length, const std::function<bool(std::string_view)>& feed);
    TReadStatus ReadBodyInMemory(std::string& body, std::size_t length);
    std::size_t Buffered() const { return end_ - start_; }

    TByteSource& source_;
    const std::chrono::milliseconds headDeadline_;
    const std::chrono::steady_clock::time_point opened_;
    bool firstRequest_ = true;
    std::chrono::steady_clock::time_point bodyStart_;
    std::chrono::milliseconds bodyGrace_{0};
    long long minBytesPerSecond_ = 0;
    std::string line_; // its buffer kept for the next request
    char buffer_[http_limits::ReceiveBufferSize];
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

// One whole request: head, the interim answer for "Expect: 100-continue" (sendContinue, false
// when it could not be sent), then the body.
TReadStatus ReadRequest(TRequestReader& reader, TRequestInfo& request, TRequestHead& head,
                        const TBodyOptions& options, const std::function<bool()>& sendContinue);

} // namespace ws::http
