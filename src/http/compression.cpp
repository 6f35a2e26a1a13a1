/*
 * Gzip support for answers. It reads Accept-Encoding to decide whether a client takes gzip, and
 * judges from content type, file name and size whether an answer is worth compressing. It
 * compresses in one zlib call and builds prepared bodies holding both forms and their entity tags.
 */
#include "http/compression.h"

#include "http/limits.h"
#include "http/response_info.h"
#include "http/static_files.h"
#include "support/text_utils.h"

#include <zlib.h>

#include <array>
#include <cstdlib>

namespace ws::http {
namespace {

// The quality a coding item carries ("gzip;q=0.5"); 1 without one.
double Quality(std::string_view item) {
    // For "gzip;q=0.5" the parameters upper-case to "Q=0.5" and give 0.5. Text strtod cannot read
    // gives 0, which refuses the coding.
    auto semicolon = item.find(';');
    if (semicolon == std::string_view::npos) return 1;
    std::string parameters = UpperCase(item.substr(semicolon + 1));
    auto q = parameters.find("Q=");
    if (q == std::string::npos) return 1;
    return std::strtod(parameters.c_str() + q + 2, nullptr);
}

std::string CodingName(std::string_view item) {
    // "gzip ; q=1" gives "gzip".
    return Trim(item.substr(0, item.find(';')));
}

} // namespace

std::string GzipCompress(std::string_view data) {
    z_stream stream{};
    // 16 added to the window bits asks for the gzip wrapper instead of zlib's own.
    if (deflateInit2(&stream, http_limits::GzipLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // deflateBound sizes the buffer for the whole result, so a single deflate with Z_FINISH can
    // complete. Anything short of Z_STREAM_END yields empty.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    // Shrinks the bound-sized buffer to the bytes actually written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

bool AcceptsGzip(const TRequestInfo& request) {
    std::string_view header = request.Header("ACCEPT-ENCODING");
    std::optional<double> gzip, any;
    while (!header.empty()) {
        auto comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        std::string name = UpperCase(CodingName(item));
        // A later item of the same coding replaces an earlier one.
        if (name == "GZIP" || name == "X-GZIP") gzip = Quality(item);
        if (name == "*") any = Quality(item);
        if (comma == std::string_view::npos) break;
        header.remove_prefix(comma + 1);
    }
    // An explicit gzip item outranks "*": "gzip;q=0, *" refuses gzip, while "*;q=0.8" alone
    // accepts it.
    return gzip ? *gzip > 0 : (any && *any > 0);
}

bool IsCompressibleType(std::string_view contentType) {
    // Parameters are cut off: "text/html; charset=utf-8" becomes "TEXT/HTML".
    std::string type = UpperCase(contentType.substr(0, contentType.find(';')));
    static constexpr std::array<std::string_view, 4> textual = {
        "APPLICATION/JSON", "APPLICATION/JAVASCRIPT", "APPLICATION/XML", "IMAGE/SVG+XML"};
    if (type.starts_with("TEXT/")) return true;
    for (std::string_view known : textual)
        if (type == known) return true;
    return false;
}

bool IsCompressibleFile(std::string_view fileName) {
    static constexpr std::array<std::string_view, 9> extensions = {
        ".htm", ".html", ".css", ".js", ".json", ".svg", ".txt", ".xml", ".csv"};
    // Only the text after the last dot is compared: "app.min.js" gives ".js".
    auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return false;
    for (std::string_view extension : extensions)
        if (SameText(fileName.substr(dot), extension)) return true;
    return false;
}

bool WorthCompressing(std::size_t size) {
    return size >= http_limits::GzipMinimumBytes;
}

TPreparedBodyPtr PrepareBody(std::string_view content, bool compressible) {
    auto body = std::make_shared<TPreparedBody>();
    // The tag hashes the CR LF form, the bytes actually sent.
    body->Plain = WithCrLfLineEnds(content);
    body->ETag = Md5Hex(body->Plain);
    if (compressible && WorthCompressing(body->Plain.size())) {
        body->Gzip = GzipCompress(body->Plain);
        // The gzip form gets its own tag so caches keep the two forms apart. If compression
        // failed, both Gzip and GzipETag stay empty.
        if (!body->Gzip.empty()) body->GzipETag = body->ETag + "-gzip";
    }
    return body;
}

} // namespace ws::http
