/*
 * Builds the bytes of an HTTP answer from a TResponseInfo that a handler has filled. WritePage
 * runs first: it adds the fixed headers, sets the default type and the not-found page, and moves
 * the content into Stream with CR LF line ends. EncodeAnswer then picks the plain or gzip body
 * with its Vary, ETag and Content-Encoding lines, or a 304. AppendStatusLine and AppendHeaders
 * write the head last, and a per-thread TRfc822Cache formats the Date at most once a second.
 */
#include "http/response_info.h"

#include "http/request_info.h"

#include "support/text_utils.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace ws::http {

const std::string_view NotFoundPage =
    "<html><head></head><body><br>Sorry but this information was not found!<br><br>Kind "
    "Regards<br>Corvane Rizuzavu Team<br><font color=\"red\"><b>Error 404</b></font></body></html>";
const std::string_view ServerHeader = "Server: Corvane Rizuzavu HTTP server Version 2016";

// The default of -1 means no file is held, so nothing is closed.
TFileBody::~TFileBody() {
    if (Fd >= 0) ::close(Fd);
}

// Brings the answer back to status 404 with no body or headers; dropping File closes its
// descriptor once no other holder remains.
void TResponseInfo::Reset() {
    Content.clear();
    Headers.clear();
    StatusCode = 404;
    ContentLength = 0;
    ContentType.clear();
    Stream.clear();
    SharedStream.reset();
    Prepared.reset();
    File.reset();
    DeleteUpload = false;
    KeepStatus = false;
    RawBody = false;
}

namespace {

// Appends text with every CR LF, lone LF and lone CR written as CR LF, and a final CR LF
// unless the text already ends with a line end. Lines are found with memchr and copied whole.
void AppendWithCrLf(std::string& out, std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    // When the text holds no CR at all, the per-line search for one is skipped.
    const bool hasCr = std::memchr(p, '\r', text.size()) != nullptr;
    std::size_t used = out.size();
    // Reserves the text's size, one byte more per 16 bytes, and a final CR LF. The loop doubles
    // the buffer when a line does not fit, and the end trims it to the bytes written.
    out.resize(used + text.size() + text.size() / 16 + 2);
    // Each pass copies one line and adds CR LF: "a\r\rb" gives "a\r\n\r\nb\r\n". Empty text leaves
    // out unchanged, with no CR LF added.
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* lineEnd = lf ? lf : end;
        const char* cr =
            hasCr ? static_cast<const char*>(std::memchr(p, '\r', lineEnd - p)) : nullptr;
        const char* next = lf ? lf + 1 : end;
        if (cr) {
            // A CR ends the line; CR LF counts as one line end.
            next = (cr + 1 == lf) ? lf + 1 : cr + 1;
            lineEnd = cr;
        }
        const auto length = static_cast<std::size_t>(lineEnd - p);
        if (used + length + 2 > out.size()) out.resize(std::max(out.size() * 2, used + length + 2));
        char* o = out.data() + used;
        std::memcpy(o, p, length);
        o[length] = '\r';
        o[length + 1] = '\n';
        used += length + 2;
        p = next;
    }
    out.resize(used);
}

// True when every line already ends with CR LF (no lone CR or LF, and a final CR LF).
bool HasCrLfLineEnds(std::string_view text) {
    // Empty or one-character text fails here, so callers convert it instead.
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
    // Every LF must follow a CR, and every CR must be followed by an LF.
    for (std::size_t pos = text.find('\n'); pos != std::string_view::npos;
         pos = text.find('\n', pos + 1))
        if (pos == 0 || text[pos - 1] != '\r') return false;
    for (std::size_t pos = text.find('\r'); pos != std::string_view::npos;
         pos = text.find('\r', pos + 1))
        if (pos + 1 >= text.size() || text[pos + 1] != '\n') return false;
    return true;
}

const char* const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct TMimeEntry {
    std::string_view Extension;
    std::string_view ContentType;
};

// Searched in order by MimeType; the extensions keep their leading dot.
constexpr std::array<TMimeEntry, 23> MimeTable{{
    {".xml", "application/xml"}, {".txt", "text/plain"},        {".pdf", "application/pdf"},
    {".htm", "text/html"},       {".html", "text/html"},        {".jpg", "image/jpeg"},
    {".fit", "image/fit"},       {".fits", "image/fits"},       {".png", "image/png"},
    {".gif", "image/gif"},       {".bmp", "image/bmp"},         {".tar", "application/x-tar"},
    {".zip", "application/zip"}, {".gz", "application/x-gzip"}, {".rar", "application/x-rar"},
    {".mp3", "audio/mpeg"},      {".wav", "audio/x-wave"},      {".avi", "video/x-msvideo"},
    {".mpeg", "video/mpeg"},     {".amr", "audio/AMR"},         {".css", "text/css"},
    {".ogg", "audio/ogg"},       {".csv", "text/csv"},
}};

// Sent with every answer the station builds (pages, data, events): the browser takes it for the
// type it names and nothing else, and no page of another site may frame it. Static files go
// without: the MIME table names no type for .js, and under nosniff Chromium refuses such scripts.
constexpr std::array<std::string_view, 3> GeneratedAnswerHeaders{
    "X-Content-Type-Options: nosniff",
    "Content-Security-Policy: frame-ancestors 'self'",
    "X-Frame-Options: SAMEORIGIN",
};

} // namespace

void WritePage(TResponseInfo& response) {
    // These lines are added even for raw bodies, and once per call, so WritePage must run once per
    // answer.
    for (std::string_view line : GeneratedAnswerHeaders)
        response.Headers.emplace_back(line);
    if (response.ContentType.empty()) response.ContentType = "text/html";
    if (response.RawBody) return;
    // A prepared body is chosen and attached later by EncodeAnswer; only the status is set here.
    if (response.Prepared) {
        response.StatusCode = 200;
        return;
    }
    // Blank content gets the not-found page but keeps its status, which after Reset is 404.
    if (IsBlank(response.Content))
        response.Content = NotFoundPage;
    else if (!response.KeepStatus)
        response.StatusCode = 200;
    // A shared body from earlier is dropped so that Body() returns the Stream built below.
    response.SharedStream.reset();
    response.Stream.clear();
    // Large cached pages usually arrive with their line ends right: swapping spares a copy.
    if (HasCrLfLineEnds(response.Content))
        response.Stream.swap(response.Content);
    else
        AppendWithCrLf(response.Stream, response.Content);
}

// Text that already has CR LF line ends is copied as it is; empty text returns empty.
std::string WithCrLfLineEnds(std::string_view text) {
    if (HasCrLfLineEnds(text)) return std::string(text);
    std::string out;
    AppendWithCrLf(out, text);
    return out;
}

namespace {

// The character right after the name must be the colon, so "content-encoding: gzip" matches
// "Content-Encoding" but "Content-Encodings: x" does not.
bool HasHeaderLine(const TResponseInfo& response, std::string_view name) {
    for (const auto& line : response.Headers)
        if (line.size() > name.size() && line[name.size()] == ':' &&
            SameText(std::string_view(line).substr(0, name.size()), name))
            return true;
    return false;
}

void EncodePrepared(const TRequestInfo& request, TResponseInfo& response) {
    const TPreparedBody& body = *response.Prepared;
    // The tag follows the form sent, so a client holding the plain bytes gets no 304 for the gzip
    // ones.
    const bool gzip = !body.Gzip.empty() && AcceptsGzip(request);
    const std::string& tag = gzip ? body.GzipETag : body.ETag;
    // Vary is added whenever a gzip form exists, because the answer then depends on
    // Accept-Encoding even for a client that gets plain bytes.
    if (!body.Gzip.empty()) response.Headers.push_back("Vary: Accept-Encoding");
    response.Headers.push_back("ETag: " + tag);
    if (request.HasHeader("IF-NONE-MATCH") && SameText(request.Header("IF-NONE-MATCH"), tag)) {
        response.StatusCode = 304;
        response.Stream.clear();
        response.SharedStream.reset();
        return;
    }
    if (gzip) response.Headers.push_back("Content-Encoding: gzip");
    // The aliasing pointer names the chosen string but keeps the whole prepared body alive, so
    // nothing is copied.
    response.SharedStream =
        std::shared_ptr<const std::string>(response.Prepared, gzip ? &body.Gzip : &body.Plain);
}

} // namespace

void EncodeAnswer(const TRequestInfo& request, TResponseInfo& response) {
    if (response.Prepared) {
        EncodePrepared(request, response);
        return;
    }
    // Only a 200 answer of a compressible type, large enough to gain and not already encoded by
    // its handler, is compressed.
    if (response.StatusCode != 200 || !IsCompressibleType(response.ContentType) ||
        !WorthCompressing(response.Body().size()) || HasHeaderLine(response, "Content-Encoding"))
        return;
    // Vary goes on before the client is checked, because other clients may get the compressed form
    // of the same answer.
    response.Headers.push_back("Vary: Accept-Encoding");
    if (!AcceptsGzip(request)) return;
    std::string packed = GzipCompress(response.Body());
    // An empty result means compression failed, and the plain body stays.
    if (packed.empty()) return;
    response.Stream = std::move(packed);
    response.SharedStream.reset();
    response.Headers.push_back("Content-Encoding: gzip");
}

std::string_view ReasonPhrase(int statusCode) {
    struct TReason {
        int Code;
        std::string_view Phrase;
    };
    static constexpr TReason reasons[] = {
        {100, "Continue"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {206, "Partial Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {413, "Content Too Large"},
        {416, "Range Not Satisfiable"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {503, "Service Unavailable"},
    };
    // Any code not listed, such as 418, gives "Unknown".
    for (const auto& reason : reasons)
        if (reason.Code == statusCode) return reason.Phrase;
    return "Unknown";
}

// For example, "HTTP/1.1" and 404 give "HTTP/1.1 404 Not Found\r\n".
void AppendStatusLine(std::string& out, std::string_view protocol, int statusCode) {
    out.append(protocol);
    out.push_back(' ');
    out.append(std::to_string(statusCode));
    out.push_back(' ');
    out.append(ReasonPhrase(statusCode));
    out.append("\r\n");
}

bool IsSafeHeaderText(std::string_view text) {
    // The set is given an explicit length of 3 so that it contains the zero byte.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void AppendHeaders(std::string& out, const TResponseInfo& response, bool connectionClose) {
    // A value that came from a request could otherwise add header lines or a body of its own.
    for (const auto& line : response.Headers) {
        if (!IsSafeHeaderText(line)) continue;
        out.append(line);
        out.append("\r\n");
    }
    if (connectionClose) out.append("Connection: close\r\n");
    // The length is written as ContentLength holds it, without looking at the body.
    out.append("Content-length: ");
    out.append(std::to_string(response.ContentLength));
    out.append("\r\nContent-type: ");
    // An unsafe type is left out, and the Content-type line goes out with an empty value.
    if (IsSafeHeaderText(response.ContentType)) out.append(response.ContentType);
    out.append("\r\nDate: ");
    // One cache per thread needs no lock.
    thread_local TRfc822Cache date;
    out.append(date.Text(std::time(nullptr)));
    out.append("\r\n");
    out.append(ServerHeader);
    out.append("\r\n\r\n");
}

std::string Rfc822Time(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    // tm_gmtoff is in seconds east of UTC: 7200 gives 120 minutes and "+0200", and -18000 gives
    // "-0500".
    long offsetMinutes = local.tm_gmtoff / 60;
    char sign = offsetMinutes < 0 ? '-' : '+';
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    char buffer[64];
    // The day of the month has no leading zero, and the modulo keeps both table indexes in range.
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  DayNames[local.tm_wday % 7], local.tm_mday, MonthNames[local.tm_mon % 12],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  offsetMinutes / 60, offsetMinutes % 60);
    return buffer;
}

// Within one second every call returns the same stored text, and the reference stays valid until a
// call with another time.
const std::string& TRfc822Cache::Text(std::time_t time) {
    if (time != cached_) {
        cachedText_ = Rfc822Time(time);
        cached_ = time;
    }
    return cachedText_;
}

// The dot must come after the last slash or backslash: "a.dir/file" gives empty, and "x.tar.gz"
// gives the type of ".gz".
std::string_view MimeType(std::string_view fileName) {
    auto dot = fileName.rfind('.');
    auto slash = fileName.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return {};
    std::string_view extension = fileName.substr(dot);
    for (const auto& entry : MimeTable)
        if (SameText(entry.Extension, extension)) return entry.ContentType;
    return {};
}

bool IsDownloadExtension(std::string_view extension) {
    for (std::string_view download : {".rar", ".zip", ".exe", ".amt"})
        if (SameText(download, extension)) return true;
    return false;
}

} // namespace ws::http
