// Feeds arbitrary bytes to the request reader the connections use, through a memory source
// that hands them out in pieces, for several requests of one kept-alive connection; then the
// path check, the parameter split, the page writer and the header writer, checking what each
// promises. The first input byte chooses the piece size and whether the requests may keep files.
#include "http/byte_source.h"
#include "http/request_reader.h"
#include "http/response_info.h"
#include "http/static_files.h"
#include "http/web_server.h"

#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace ws::http;

const std::string Root = "/srv/station/";
constexpr int MaxRequestsPerInput = 8;
constexpr std::int64_t UploadCap = 1 << 20;

void Check(bool condition) {
    if (!condition) std::abort();
}

// A private upload directory for this process, empty between requests.
const std::string& UploadDir() {
    static const std::string dir = [] {
        char path[] = "/tmp/ws-fuzz-XXXXXX";
        Check(::mkdtemp(path) != nullptr);
        return std::string(path) + "/";
    }();
    return dir;
}

bool DirectoryEmpty(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return true;
    int entries = 0;
    while (::readdir(dir))
        ++entries;
    ::closedir(dir);
    return entries <= 2;
}

void CheckPath(const TRequestInfo& request) {
    auto path = StaticFilePath(Root, DefaultStaticDirs(), request.Directory, request.Document);
    if (!path) return;
    // Whatever the target, the file looked up lies in a served directory and is not private.
    std::string normal = std::filesystem::path(*path).lexically_normal().string();
    Check(normal.starts_with(Root + "html/") || normal.starts_with(Root + "pictures/") ||
          normal.starts_with(Root + "videos/"));
    Check(!IsPrivateFile(normal));
}

void CheckPage(const TRequestInfo& request) {
    TResponseInfo response;
    response.Content = request.Params + request.PostData;
    response.Headers.push_back("Set-Cookie: LANG=" + request.Params);
    response.ContentType = request.Document;
    WritePage(response);
    const std::string& body = response.Stream;
    Check(body.size() >= 2 && body.ends_with("\r\n"));
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r') Check(i + 1 < body.size() && body[i + 1] == '\n');
        if (body[i] == '\n') Check(i > 0 && body[i - 1] == '\r');
    }
    // Whatever the request put in the header values, the header block ends only at its end.
    std::string head;
    AppendHeaders(head, response, false);
    Check(head.find("\r\n\r\n") == head.size() - 4);
    Check(head.find('\n') == head.find("\r\n") + 1);
}

void CheckRequest(const TRequestInfo& request) {
    Check(!request.Method.empty() && !request.URI.empty());
    Check(request.Kind == KindOfExtension(request.Extension) ||
          request.Kind == TRequestKind::rkUpload);
    for (const auto& path : request.Uploads.Paths)
        Check(path.starts_with(UploadDir()));
    CheckPath(request);
    (void)TcvxWebServer::SplitParams(request.Params);
    CheckPage(request);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool takesFiles = control & 0x80;

    TMemorySource source(input, 1 + (control & 0x7F) * 3);
    TRequestReader reader(source, std::chrono::seconds(10));
    TUploadBudget budget(UploadCap);
    const TBodyOptions options{UploadDir(),
                               [takesFiles](const TRequestInfo&) { return takesFiles; }, &budget};
    TRequestInfo request;
    for (int i = 0; i < MaxRequestsPerInput; ++i) {
        TRequestHead head;
        TReadStatus status = ReadRequest(reader, request, head, options, [] { return true; });
        if (status == TReadStatus::Ok) {
            request.ParseCookies();
            CheckRequest(request);
        }
        Check(takesFiles || request.Uploads.Paths.empty());
        Check(budget.InUse() == request.Uploads.BudgetBytes && budget.InUse() <= UploadCap);
        request.DiscardUploads();
        budget.Give(request.Uploads.BudgetBytes);
        request.Uploads.BudgetBytes = 0;
        Check(DirectoryEmpty(UploadDir()));
        if (status != TReadStatus::Ok || head.Close) break;
        request.PostData.clear();
        request.PostFields.clear();
    }
    return 0;
}
