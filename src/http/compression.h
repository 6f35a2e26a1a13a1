#pragma once
// Gzip-compressed answers: which clients take them, which answers are worth it, and bodies made
// once (line ends, compressed form, entity tags) to be sent many times.
#include "http/request_info.h"

#include <memory>
#include <string>
#include <string_view>

namespace ws::http {

// The gzip form of data (RFC 1952); empty when zlib fails.
std::string GzipCompress(std::string_view data);

// True when the request's Accept-Encoding allows gzip ("gzip" or "*" with a quality above 0).
bool AcceptsGzip(const TRequestInfo& request);

// Text answers shrink well; pictures, archives and sounds are compressed already.
bool IsCompressibleType(std::string_view contentType);
// The same for static files by name, since .js, .json and .svg have no content type here.
bool IsCompressibleFile(std::string_view fileName);

// A body worth compressing: at least the minimum size.
bool WorthCompressing(std::size_t size);

// One answer body built once and sent many times: the bytes as the page writer sends them (every
// line end CR LF), their gzip form when worth it, and an entity tag for each form.
struct TPreparedBody {
    std::string Plain;
    std::string Gzip; // empty when not worth it
    std::string ETag;
    std::string GzipETag;
};
using TPreparedBodyPtr = std::shared_ptr<const TPreparedBody>;

// content with its line ends written as the page writer writes them, compressed when
// compressible and worth it.
TPreparedBodyPtr PrepareBody(std::string_view content, bool compressible);

} // namespace ws::http
