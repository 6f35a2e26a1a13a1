#include "http/request_reader.h"

#include "http/body_parsers.h"

#include <algorithm>
#include <cstring>

namespace ws::http {
namespace {

bool HasControlCharacters(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace

TRequestReader::TRequestReader(TByteSource& source, std::chrono::milliseconds headDeadline)
    : source_(source), headDeadline_(headDeadline), opened_(std::chrono::steady_clock::now()) {}

bool TRequestReader::Fill() {
    if (start_ == end_) start_ = end_ = 0;
    if (end_ == sizeof buffer_) return false;
    std::size_t got = source_.Read(buffer_ + end_, sizeof buffer_ - end_);
    end_ += got;
    return got > 0;
}

// A line ended by LF (a CR before it is dropped); false when the source ends first or the
// line is longer than maxLength.
bool TRequestReader::ReadLine(std::string& line, std::size_t maxLength) {
    line.clear();
    for (;;) {
        const char* start = buffer_ + start_;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', Buffered()));
        const char* end = lf ? lf : buffer_ + end_;
        line.append(start, end);
        start_ = static_cast<std::size_t>(end - buffer_) + (lf ? 1 : 0);
        if (lf) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line.size() <= maxLength;
        }
        if (line.size() > maxLength + 1) return false;
        if (!Fill()) return false;
    }
}

TReadStatus TRequestReader::ReadHead(TRequestInfo& request, TRequestHead& head) {
    using namespace std::chrono;
    // Between requests a connection may idle; once a request begins, its head must be complete
    // within the deadline, so a client that trickles bytes cannot hold a connection for long.
    if (!firstRequest_ && Buffered() == 0 && !Fill()) return TReadStatus::Closed;
    source_.SetDeadline((firstRequest_ ? opened_ : steady_clock::now()) + headDeadline_);
    firstRequest_ = false;

    head = {};
    std::string& line = line_;
    if (!ReadLine(line, http_limits::MaxRequestLineLength) || line.empty())
        return TReadStatus::Closed;
    if (!ParseRequestLine(line, request)) return TReadStatus::Closed;
    request.Headers.clear();
    if (!request.Protocol.empty()) {
        // The protocol is echoed in the status line: nothing but a plain token may go there.
        if (!request.Protocol.starts_with("HTTP/") || HasControlCharacters(request.Protocol))
            return TReadStatus::Closed;
        if (!request.Protocol.starts_with("HTTP/1.1")) head.Close = true;
        for (;;) {
            if (!ReadLine(line, http_limits::MaxHeaderLineLength)) return TReadStatus::Closed;
            if (line.empty()) break;
            if (request.Headers.size() >= http_limits::MaxHeaderCount) return TReadStatus::Closed;
            request.AddHeaderLine(line);
        }
        // Two lengths could be read differently by a proxy in front: no request.
        if (HeaderCount(request, "CONTENT-LENGTH") > 1) return TReadStatus::Closed;
        head.ContentLength = ContentLengthOf(request);
        if (request.Header("CONNECTION") == "CLOSE") head.Close = true;
        // A body in chunks would be read as the next request: refuse it.
        if (request.HasHeader("TRANSFER-ENCODING") &&
            request.Header("TRANSFER-ENCODING") != "IDENTITY")
            return TReadStatus::Closed;
    }
    source_.SetDeadline(std::nullopt);
    if (head.ContentLength > http_limits::MaxBodySize) return TReadStatus::Closed;
    return TReadStatus::Ok;
}

bool TRequestReader::WaitForNextRequest() {
    return Buffered() > 0 || Fill();
}

void TRequestReader::PaceBody(std::size_t received) {
    if (minBytesPerSecond_ <= 0) return;
    using namespace std::chrono;
    const auto earned = milliseconds(static_cast<long long>(received) * 1000 / minBytesPerSecond_);
    source_.SetDeadline(bodyStart_ + bodyGrace_ + earned);
}

TReadStatus TRequestReader::StreamBody(std::size_t length,
                                       const std::function<bool(std::string_view)>& feed) {
    std::size_t received = 0;
    while (length > 0) {
        if (Buffered() == 0) {
            PaceBody(received);
            if (!Fill()) return TReadStatus::Closed;
        }
        std::size_t count = std::min(length, Buffered());
        if (!feed(std::string_view(buffer_ + start_, count))) return TReadStatus::TooLarge;
        start_ += count;
        length -= count;
        received += count;
    }
    return TReadStatus::Ok;
}

TReadStatus TRequestReader::ReadBodyInMemory(std::string& body, std::size_t length) {
    std::size_t buffered = std::min(length, Buffered());
    // Room for all of it at once (its share of the memory budget is taken): growing step by
    // step would copy it each time. Reserved pages cost nothing until the bytes arrive.
    body.reserve(length);
    body.assign(buffer_ + start_, buffered);
    start_ += buffered;
    // Filled as the bytes arrive, so a large announced length costs little until it is sent.
    constexpr std::size_t step = 1 << 20;
    std::size_t filled = buffered;
    while (filled < length) {
        body.resize(std::min(length, std::max(filled + step, body.size())));
        PaceBody(filled);
        std::size_t got = source_.Read(body.data() + filled, body.size() - filled);
        if (got == 0) return TReadStatus::Closed;
        filled += got;
    }
    body.resize(filled);
    return TReadStatus::Ok;
}

TReadStatus TRequestReader::ReadBody(TRequestInfo& request, const TRequestHead& head,
                                     const TBodyOptions& options) {
    struct TPaceEnd {
        TByteSource& Source;
        ~TPaceEnd() { Source.SetDeadline(std::nullopt); }
    } paceEnd{source_};
    request.Body.clear();
    request.UploadedFile.clear();
    const auto length = static_cast<std::size_t>(std::max<long long>(head.ContentLength, 0));
    const TUploadTarget target{options.UploadDir, options.TakesFiles && options.TakesFiles(request),
                               options.Budget};
    bodyStart_ = std::chrono::steady_clock::now();
    bodyGrace_ = options.BodyGrace;
    minBytesPerSecond_ = options.MinBytesPerSecond;
    std::string boundary = MultipartBoundary(request.Header("CONTENT-TYPE"));
    // What the body will hold in memory: all of a form, the fields of a multipart body (which
    // are capped at the form size), nothing of a raw upload (it goes to disk).
    const bool rawUpload = boundary.empty() && length > http_limits::MaxFormBodySize;
    const auto inMemory = rawUpload ? 0 : std::min(length, http_limits::MaxFormBodySize);
    if (options.Memory && inMemory > http_limits::UncountedBodySize) {
        if (!options.Memory->Take(static_cast<std::int64_t>(inMemory), options.MemoryWait))
            return TReadStatus::Busy;
        request.MemoryBudgetBytes = static_cast<long long>(inMemory);
        bodyStart_ = std::chrono::steady_clock::now(); // the wait is not the sender's
    }
    TReadStatus status = TReadStatus::Ok;
    if (!boundary.empty()) {
        TMultipartParser parser(boundary, target, request.Uploads);
        status =
            StreamBody(length, [&parser](std::string_view bytes) { return parser.Feed(bytes); });
        if (status == TReadStatus::Ok) request.SetMultipartFields(parser.Finish());
        return status;
    }
    if (length > http_limits::MaxFormBodySize) {
        if (!target.Keep) return TReadStatus::TooLarge;
        TRawUploadParser parser(target, request.Uploads);
        status =
            StreamBody(length, [&parser](std::string_view bytes) { return parser.Feed(bytes); });
        if (status != TReadStatus::Ok) return status;
        request.UploadedFile = parser.Finish();
        if (!request.UploadedFile.empty()) request.Kind = TRequestKind::rkUpload;
        return TReadStatus::Ok;
    }
    status = ReadBodyInMemory(request.Body, length);
    if (status == TReadStatus::Ok && !request.ParseBody(target)) status = TReadStatus::TooLarge;
    return status;
}

TReadStatus ReadRequest(TRequestReader& reader, TRequestInfo& request, TRequestHead& head,
                        const TBodyOptions& options, const std::function<bool()>& sendContinue) {
    if (auto status = reader.ReadHead(request, head); status != TReadStatus::Ok) return status;
    if (head.ContentLength > 0 && request.Header("EXPECT") == "100-CONTINUE" &&
        request.Protocol.starts_with("HTTP/1.1") && sendContinue && !sendContinue())
        return TReadStatus::Closed;
    return reader.ReadBody(request, head, options);
}

} // namespace ws::http
