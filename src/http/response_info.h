#pragma once
// The answer to one request and the writers that turn it into bytes: the page writer that
// completes a handler's answer, the header block, RFC 822 dates and the MIME table.
#include "http/compression.h"

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ws::http {

// Part of an open file, sent after the head straight from the file (large static files and
// byte ranges), so its bytes never lie in memory whole. Closes the file when freed.
struct TFileBody {
    int Fd = -1;
    long long Offset = 0;
    long long Length = 0;
    TFileBody() = default;
    TFileBody(const TFileBody&) = delete;
    TFileBody& operator=(const TFileBody&) = delete;
    ~TFileBody();
};

struct TResponseInfo {
    std::string Content;
    // Extra header lines, each complete ("Name: value") without its line end.
    std::vector<std::string> Headers;
    int StatusCode = 404;
    // Value of the Content-length header; 0 means the size of the body.
    long long ContentLength = 0;
    std::string ContentType;
    // The body that is sent: Stream, or the shared bytes of a cached file when SharedStream is
    // set (so a cached file is sent without copying it).
    std::string Stream;
    std::shared_ptr<const std::string> SharedStream;
    // A body made once for many answers; sent as it is, plain or compressed as the client takes.
    TPreparedBodyPtr Prepared;
    // Set: the body is this part of a file instead (ContentLength is its length).
    std::shared_ptr<TFileBody> File;
    bool DeleteUpload = false;
    // The handler's status is sent as it is even with content (a finished task's 401 that a
    // page script waits for); otherwise any content is sent with status 200.
    bool KeepStatus = false;
    // Stream is the exact body (an archive): the page writer leaves it and the status alone.
    bool RawBody = false;

    std::string_view Body() const {
        return SharedStream ? std::string_view(*SharedStream) : Stream;
    }
    void Reset();
};

// The built-in page for empty content.
extern const std::string_view NotFoundPage;
extern const std::string_view ServerHeader;

// Completes a handler's answer (unless its body is raw): default content type, the not-found
// page for empty content, status 200 for any other content (unless KeepStatus), and the body as
// Content with every line end made CR LF.
void WritePage(TResponseInfo& response);
// The text with every CR LF, lone LF and lone CR written as CR LF, and a final CR LF, as the page
// writer sends it.
std::string WithCrLfLineEnds(std::string_view text);
// After the page writer: a prepared body in the form the client takes, with its entity tag (304
// when the client holds it); any other large text answer compressed when the client takes gzip.
// Both carry Vary: Accept-Encoding.
void EncodeAnswer(const TRequestInfo& request, TResponseInfo& response);

// Status line: protocol, blank, code and reason phrase, CR LF.
void AppendStatusLine(std::string& out, std::string_view protocol, int statusCode);
// The header block: the handler's lines, then "Connection: close" when closing, then
// Content-length, Content-type, Date and Server, and the empty line. A handler's line or
// content type holding CR, LF or a zero byte is left out.
void AppendHeaders(std::string& out, const TResponseInfo& response, bool connectionClose);
std::string_view ReasonPhrase(int statusCode);
// True when text may go into a header line: it holds no CR, LF or zero byte.
bool IsSafeHeaderText(std::string_view text);

// "Tue, 3 Nov 2016 14:05:09 +0200": local time with its offset.
std::string Rfc822Time(std::time_t time);

// Rfc822Time of the last time asked for, formatted again only when the time changes; for
// texts asked for many times a second (keep one per thread).
class TRfc822Cache {
  public:
    const std::string& Text(std::time_t time);

  private:
    std::time_t cached_ = -1;
    std::string cachedText_;
};

// Content type by the extension of fileName (case-insensitive); empty when unknown.
std::string_view MimeType(std::string_view fileName);
// True for the extensions of files sent as downloads (".rar", ".zip", ".exe", ".amt").
bool IsDownloadExtension(std::string_view extension);

} // namespace ws::http
