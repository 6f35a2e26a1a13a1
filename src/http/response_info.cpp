#include "http/response_info.h"

#include "support/text_utils.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace ws::http {

const std::string_view NotFoundPage =
    "<html><head></head><body><br>Sorry but this information was not found!<br><br>Kind "
    "Regards<br>Corvane Rizuzavu Team<br><font color=\"red\"><b>Error 404</b></font></body></html>";
const std::string_view ServerHeader = "Server: Corvane Rizuzavu HTTP server Version 2016";

void TResponseInfo::Reset() {
    Content.clear();
    Headers.clear();
    StatusCode = 404;
    ContentLength = 0;
    ContentType.clear();
    Stream.clear();
    SharedStream.reset();
    DeleteUpload = false;
}

namespace {

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// Appends text with every CR LF, lone LF and lone CR written as CR LF, and a final CR LF
// unless the text already ends with a line end. Lines are found with memchr and copied whole.
void AppendWithCrLf(std::string& out, std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool hasCr = std::memchr(p, '\r', text.size()) != nullptr;
    std::size_t used = out.size();
    out.resize(used + text.size() + text.size() / 16 + 2);
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* lineEnd = lf ? lf : end;
        const char* cr = hasCr ? static_cast<const char*>(std::memchr(p, '\r', lineEnd - p)) : nullptr;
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

const char* const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The current time as an RFC 822 text, formatted at most once a second per thread.
const std::string& CurrentRfc822Time() {
    thread_local std::time_t cachedSecond = -1;
    thread_local std::string cachedText;
    std::time_t now = std::time(nullptr);
    if (now != cachedSecond) {
        cachedText = Rfc822Time(now);
        cachedSecond = now;
    }
    return cachedText;
}

struct TMimeEntry {
    std::string_view Extension;
    std::string_view ContentType;
};

constexpr std::array<TMimeEntry, 23> MimeTable{{
    {".xml", "application/xml"}, {".txt", "text/plain"},      {".pdf", "application/pdf"},
    {".htm", "text/html"},       {".html", "text/html"},      {".jpg", "image/jpeg"},
    {".fit", "image/fit"},       {".fits", "image/fits"},     {".png", "image/png"},
    {".gif", "image/gif"},       {".bmp", "image/bmp"},       {".tar", "application/x-tar"},
    {".zip", "application/zip"}, {".gz", "application/x-gzip"}, {".rar", "application/x-rar"},
    {".mp3", "audio/mpeg"},      {".wav", "audio/x-wave"},    {".avi", "video/x-msvideo"},
    {".mpeg", "video/mpeg"},     {".amr", "audio/AMR"},       {".css", "text/css"},
    {".ogg", "audio/ogg"},       {".csv", "text/csv"},
}};

} // namespace

void WritePage(TResponseInfo& response) {
    if (response.ContentType.empty()) response.ContentType = "text/html";
    if (IsBlank(response.Content))
        response.Content = NotFoundPage;
    else
        response.StatusCode = 200;
    response.SharedStream.reset();
    response.Stream.clear();
    AppendWithCrLf(response.Stream, response.Content);
}

std::string_view ReasonPhrase(int statusCode) {
    switch (statusCode) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Unknown";
    }
}

void AppendStatusLine(std::string& out, std::string_view protocol, int statusCode) {
    out.append(protocol);
    out.push_back(' ');
    out.append(std::to_string(statusCode));
    out.push_back(' ');
    out.append(ReasonPhrase(statusCode));
    out.append("\r\n");
}

void AppendHeaders(std::string& out, const TResponseInfo& response, bool connectionClose) {
    for (const auto& line : response.Headers) {
        out.append(line);
        out.append("\r\n");
    }
    if (connectionClose) out.append("Connection: close\r\n");
    out.append("Content-length: ");
    out.append(std::to_string(response.ContentLength));
    out.append("\r\nContent-type: ");
    out.append(response.ContentType);
    out.append("\r\nDate: ");
    out.append(CurrentRfc822Time());
    out.append("\r\n");
    out.append(ServerHeader);
    out.append("\r\n\r\n");
}

std::string Rfc822Time(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    long offsetMinutes = local.tm_gmtoff / 60;
    char sign = offsetMinutes < 0 ? '-' : '+';
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  DayNames[local.tm_wday % 7], local.tm_mday, MonthNames[local.tm_mon % 12],
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  offsetMinutes / 60, offsetMinutes % 60);
    return buffer;
}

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
