// Feeds arbitrary bytes through the request parser as a connection would: request line, header
// lines up to the limits, body; then the multipart splitter with a boundary taken from the
// input, the parameter split, the path check and the page writer, checking what each promises.
#include "http/limits.h"
#include "http/request_info.h"
#include "http/response_info.h"
#include "http/static_files.h"
#include "http/web_server.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

using namespace ws::http;

// A directory that can never be created, so that file parts and raw uploads write nothing.
const std::string NoUploads = "/proc/ws-fuzz-no-uploads/";
const std::string Root = "/srv/station/";

void Check(bool condition) {
    if (!condition) std::abort();
}

std::string_view NextLine(std::string_view& input) {
    auto lf = input.find('\n');
    std::string_view line = input.substr(0, lf);
    input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

void CheckPath(const TRequestInfo& request) {
    auto path = PathBelowRoot(Root, request.Directory, request.Document);
    if (!path) return;
    // Whatever the target, the file looked up lies below the root.
    std::string normal = std::filesystem::path(*path).lexically_normal().string();
    Check(normal.rfind(Root, 0) == 0 || normal + "/" == Root);
}

void CheckPage(std::string content) {
    TResponseInfo response;
    response.Content = std::move(content);
    WritePage(response);
    const std::string& body = response.Stream;
    Check(body.size() >= 2 && body.ends_with("\r\n"));
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') Check(i + 1 < body.size() && body[i + 1] == '\n');
        if (body[i] == '\n') Check(i > 0 && body[i - 1] == '\r');
    }
    Check(response.StatusCode == 200 || response.Content == NotFoundPage);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view whole = input;

    TRequestInfo request;
    std::string_view line = NextLine(input);
    if (line.size() <= limits::MaxRequestLineLength && ParseRequestLine(line, request)) {
        Check(!request.Method.empty() && !request.URI.empty());
        Check(request.Kind == KindOfExtension(request.Extension));
        CheckPath(request);
    }
    while (!input.empty() && request.Headers.size() < limits::MaxHeaderCount) {
        line = NextLine(input);
        if (line.empty() || line.size() > limits::MaxHeaderLineLength) break;
        request.AddHeaderLine(line);
    }
    (void)ContentLengthOf(request);
    request.ParseCookies();
    request.Body = input;
    request.ParseBody(NoUploads);
    (void)TcvxWebServer::SplitParams(request.Params);

    // The multipart splitter with a boundary made of the input's first bytes.
    if (!whole.empty()) {
        std::size_t length =
            std::min<std::size_t>(1 + static_cast<unsigned char>(whole[0]) % 40, whole.size());
        std::string boundary = "--" + std::string(whole.substr(1, length));
        (void)SplitMultipart(whole, boundary, NoUploads);
    }
    CheckPage(std::string(whole));
    return 0;
}
