/*
 * Inflates a gzip stream 16 KiB at a time and appends each step's output until inflate stops
 * returning Z_OK. The result counts only when the stream reached its end and every input byte was
 * used.
 */
#include "testkit/gunzip.h"

#include <zlib.h>

namespace ws::testkit {

std::string Gunzip(const std::string& data) {
    z_stream stream{};
    // 16 added to the window bits: the gzip wrapper.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return "<broken gzip>";
    std::string out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // A truncated stream or trailing bytes after the end give the marker instead of the partial
    // output.
    return result == Z_STREAM_END && stream.avail_in == 0 ? out : "<broken gzip>";
}

} // namespace ws::testkit
