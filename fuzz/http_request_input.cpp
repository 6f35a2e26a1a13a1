// Feeds the bytes to the request reader through a memory source that hands them out in pieces,
// for several requests of one kept-alive connection; then the path check, the parameter split,
// the page writer and the header writer.
#include "http_request_input.h"

#include "http/byte_source.h"
#include "http/request_reader.h"
#include "http/response_info.h"
#include "http/static_files.h"
#include "http/web_server.h"

#include <cstdint>
#include <dirent.h>
#include <filesystem>

namespace ws::fuzz {
namespace {

using namespace ws::http;

// The path checks compare text only, normalised lexically, against the html, pictures and videos
// subdirectories of this root.
const std::string Root = "/srv/station/";
// Bounds the kept-alive loop, so an input packed with many small requests ends after eight reads.
constexpr int MaxRequestsPerInput = 8;
// 1 << 20 is 1,048,576 bytes, one budget shared by every request of an input; the loop checks that
// the amount in use never goes above it.
constexpr std::int64_t UploadCap = 1 << 20;

// Keeps the first promise broken; later checks still run but are not reported.
class TChecks {
  public:
    // Only the first failing promise is recorded, so the reported text names the earliest break
    // even when later checks also fail.
    void Check(bool condition, const char* promise) {
        if (!condition && broken_.empty()) broken_ = promise;
    }
    const std::string& Broken() const { return broken_; }

  private:
    std::string broken_;
};

// Counts every entry readdir returns, including "." and "..", so two or fewer means empty; a
// directory that cannot be opened also counts as empty.
bool DirectoryEmpty(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return true;
    int entries = 0;
    while (::readdir(dir))
        ++entries;
    ::closedir(dir);
    return entries <= 2;
}

// When StaticFilePath yields no path nothing is checked; otherwise if it yielded
// /srv/station/html/../x, normalising gives /srv/station/x, which fails the first promise.
void CheckPath(TChecks& checks, const TRequestInfo& request) {
    auto path = StaticFilePath(Root, DefaultStaticDirs(), request.Directory, request.Document);
    if (!path) return;
    std::string normal = std::filesystem::path(*path).lexically_normal().string();
    checks.Check(normal.starts_with(Root + "html/") || normal.starts_with(Root + "pictures/") ||
                     normal.starts_with(Root + "videos/"),
                 "a static file lies in a served directory");
    checks.Check(!IsPrivateFile(normal), "a static file served is not private");
}

// The request's own text goes into the body, a Set-Cookie header and the content type, so the
// writers must keep every CR paired with an LF whatever bytes arrive.
void CheckPage(TChecks& checks, const TRequestInfo& request) {
    TResponseInfo response;
    response.Content = request.Params + request.PostData;
    response.Headers.push_back("Set-Cookie: LANG=" + request.Params);
    response.ContentType = request.Document;
    WritePage(response);
    const std::string& body = response.Stream;
    checks.Check(body.size() >= 2 && body.ends_with("\r\n"), "a page ends with CRLF");
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r')
            checks.Check(i + 1 < body.size() && body[i + 1] == '\n', "a page's CR precedes LF");
        if (body[i] == '\n') checks.Check(i > 0 && body[i - 1] == '\r', "a page's LF follows CR");
    }
    // Whatever the request put in the header values, the header block ends only at its end.
    std::string head;
    AppendHeaders(head, response, false);
    checks.Check(head.find("\r\n\r\n") == head.size() - 4, "the header block ends only once");
    // The first LF of the block must sit directly after a CR.
    checks.Check(head.find('\n') == head.find("\r\n") + 1, "header lines end with CRLF");
}

// Runs only on requests read whole; SplitParams is called for its run on the parameters alone, its
// result unused.
void CheckRequest(TChecks& checks, const TRequestInfo& request, const std::string& uploadDir) {
    checks.Check(!request.Method.empty() && !request.URI.empty(), "a request has method and URI");
    checks.Check(request.Kind == KindOfExtension(request.Extension) ||
                     request.Kind == TRequestKind::rkUpload,
                 "a request's kind follows its extension");
    for (const auto& path : request.Uploads.Paths)
        checks.Check(path.starts_with(uploadDir), "uploads are kept in the upload directory");
    CheckPath(checks, request);
    (void)TcvxWebServer::SplitParams(request.Params);
    CheckPage(checks, request);
}

} // namespace

TRequestInputResult RunRequestInput(std::string_view input, const std::string& uploadDir) {
    TRequestInputResult result;
    // An empty input reads no request and breaks no promise.
    if (input.empty()) return result;
    TChecks checks;
    const auto control = static_cast<std::uint8_t>(input[0]);
    input.remove_prefix(1);
    const bool takesFiles = control & 0x80;

    // The piece size ranges from 1 to 382 bytes; control 0x05 gives 1 + 5 * 3 = 16, so request
    // lines and headers get split across pieces.
    TMemorySource source(input, 1 + (control & 0x7F) * 3);
    TRequestReader reader(source, std::chrono::seconds(10));
    TUploadBudget budget(UploadCap);
    const TBodyOptions options{uploadDir, [takesFiles](const TRequestInfo&) { return takesFiles; },
                               &budget};
    // Kept across requests of the connection; only PostData and PostFields are cleared between
    // them.
    TRequestInfo request;
    for (int i = 0; i < MaxRequestsPerInput; ++i) {
        TRequestHead head;
        TReadStatus status = ReadRequest(reader, request, head, options, [] { return true; });
        if (status == TReadStatus::Ok) {
            ++result.RequestsRead;
            request.ParseCookies();
            CheckRequest(checks, request, uploadDir);
        }
        // Checked after every read, failed ones included, so a request abandoned mid-body must not
        // hold a file either.
        checks.Check(takesFiles || request.Uploads.Paths.empty(),
                     "files are kept only by requests that take them");
        checks.Check(budget.InUse() == request.Uploads.BudgetBytes && budget.InUse() <= UploadCap,
                     "the upload budget counts what the request holds, within its cap");
        request.DiscardUploads();
        // Gives back the request's bytes before zeroing them, so the budget is back at zero and
        // the next request's comparison starts from zero.
        budget.Give(request.Uploads.BudgetBytes);
        request.Uploads.BudgetBytes = 0;
        checks.Check(DirectoryEmpty(uploadDir), "discarded uploads leave no file");
        // Any status other than Ok, or a head asking to close, ends the connection.
        if (status != TReadStatus::Ok || head.Close) break;
        request.PostData.clear();
        request.PostFields.clear();
    }
    result.Broken = checks.Broken();
    return result;
}

} // namespace ws::fuzz
