/*
 * Turns the text of one HTTP request into a TRequestInfo. ParseRequestLine fills Method, Protocol
 * and, through SetURI, the path parts and Params. AddHeaderLine stores each header upper-cased as
 * "NAME=VALUE", which Header, HasHeader and HeaderCount match by exact name. ParseBody must follow
 * the headers, since it picks multipart, raw upload or form parsing from CONTENT-TYPE and the
 * body's text. Every file saved stays listed in Uploads.Paths until ClaimUpload takes it out or
 * DiscardUploads deletes it.
 */
#include "http/request_info.h"

#include "http/body_parsers.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>

namespace ws::http {
namespace {

// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values, which
// it does not accept.
char LowerAscii(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Saves the file of a raw upload held in memory: named by the first "filename" and its quoted
// text, its bytes from after the first empty line up to the next CR LF "--". False when the
// uploads' cap refuses it.
bool SaveRawUpload(TRequestInfo& request, const TUploadTarget& target) {
    const std::string& body = request.Body;
    std::string name = RawUploadFileName(body);
    // A body with no file name, or a target that keeps no files, is not refused: true is returned
    // and the bytes stay in Body.
    if (name.empty() || !target.Keep) return true;
    auto blankLine = body.find("\r\n\r\n");
    // Without a blank line the whole body is the content; with "X\r\n\r\nDATA\r\n--" the content
    // starts at 5 and is "DATA".
    std::size_t start = blankLine == std::string::npos ? 0 : blankLine + 4;
    auto end = body.find("\r\n--", start);
    std::string_view content = std::string_view(body).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    TUploadFile file;
    // A file that cannot be opened is not a refusal either; only the budget in Write makes the
    // request fail.
    if (!file.Open(target, name, request.Uploads)) return true;
    if (file.Write(content) == TUploadFile::TWrite::OverBudget) return false;
    request.UploadedFile = file.Close();
    if (!request.UploadedFile.empty()) request.Kind = TRequestKind::rkUpload;
    return true;
}

} // namespace

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (text.size() < needle.size()) return std::string_view::npos;
    // The bound keeps every compared byte inside text, so a from past the last possible match
    // gives npos.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && LowerAscii(text[i + k]) == LowerAscii(needle[k]))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

TRequestKind KindOfExtension(std::string_view extension) {
    if (extension.empty() || extension == ".cvx") return TRequestKind::rkPage;
    // The extension counts as an image when it appears anywhere in the joined list; ".png" is
    // found at offset 4.
    if (std::string_view(".gif.png.jpg.ico").find(extension) != std::string_view::npos)
        return TRequestKind::rkImage;
    if (std::string_view(".cvx").find(extension) != std::string_view::npos)
        return TRequestKind::rkPage;
    return TRequestKind::rkFile;
}

// The character right after the name must be '=', so "HOST" matches "HOST=A" but not "HOSTNAME=A";
// the first match wins.
std::string_view TRequestInfo::Header(std::string_view upperName) const {
    for (const auto& entry : Headers) {
        if (entry.size() > upperName.size() && entry[upperName.size()] == '=' &&
            std::string_view(entry).substr(0, upperName.size()) == upperName)
            return std::string_view(entry).substr(upperName.size() + 1);
    }
    return {};
}

// Header gives empty text both for a missing header and for an empty value; this tells the two
// apart.
bool TRequestInfo::HasHeader(std::string_view upperName) const {
    for (const auto& entry : Headers)
        if (entry.size() > upperName.size() && entry[upperName.size()] == '=' &&
            std::string_view(entry).substr(0, upperName.size()) == upperName)
            return true;
    return false;
}

// URI keeps the raw target, but the split at '?' happens after decoding. For
// "/docs/Report.PDF?x=1": Directory "docs/", Document "Report.PDF", Extension ".pdf", Params
// "x=1".
void TRequestInfo::SetURI(std::string_view target) {
    URI = target;
    std::string decoded = PercentDecode(target);
    auto question = decoded.find('?');
    std::string_view path(decoded);
    if (question != std::string::npos) {
        Params = decoded.substr(question + 1);
        path = path.substr(0, question);
    } else {
        Params.clear();
    }
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);

    auto slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos) {
        // A target with no slash left after the leading ones are stripped lands in the "\\"
        // directory.
        Directory = "\\";
        Document = path;
    } else {
        Directory = path.substr(0, slash + 1);
        Document = path.substr(slash + 1);
    }
    auto dot = Document.rfind('.');
    Extension = dot == std::string::npos ? std::string() : LowerCase(Trim(Document.substr(dot)));
    Kind = KindOfExtension(Extension);
}

void TRequestInfo::AddHeaderLine(std::string_view line) {
    // Values are upper-cased too, so cookies, content types and boundaries are all read in upper
    // case.
    std::string upper = UpperCase(line);
    auto colon = upper.find(':');
    // A line without a colon still becomes an entry, "NAME=", with an empty value.
    if (colon == std::string::npos) {
        Headers.push_back(Trim(upper) + "=");
        return;
    }
    std::string entry = Trim(std::string_view(upper).substr(0, colon));
    entry += '=';
    entry += Trim(std::string_view(upper).substr(colon + 1));
    Headers.push_back(std::move(entry));
}

void TRequestInfo::ParseCookies() {
    Cookies.clear();
    // "a=1; ;b=2" gives "A=1" and "B=2"; empty pieces are dropped.
    std::string_view header = Header("COOKIE");
    while (!header.empty()) {
        auto semicolon = header.find(';');
        std::string cookie = Trim(header.substr(0, semicolon));
        if (!cookie.empty()) Cookies.push_back(std::move(cookie));
        if (semicolon == std::string_view::npos) break;
        header.remove_prefix(semicolon + 1);
    }
}

std::string MultipartBoundary(std::string_view upperContentType) {
    // "MULTIPART/FORM-DATA; BOUNDARY=XY" gives "--XY"; with no '=' the boundary is just "--".
    if (upperContentType.find("MULTIPART") == std::string_view::npos) return {};
    auto equals = upperContentType.find('=');
    std::string_view rest =
        equals == std::string_view::npos ? std::string_view{} : upperContentType.substr(equals + 1);
    return "--" + std::string(rest.substr(0, rest.find('=')));
}

void TRequestInfo::SetMultipartFields(std::string fields) {
    PostData = std::move(fields);
    PostFields = SplitList(PostData, '\0');
    for (auto& field : PostFields) {
        // Only the value after the first '=' is percent-decoded; names stay as sent.
        auto equalsSign = field.find('=');
        if (equalsSign != std::string::npos)
            field = field.substr(0, equalsSign + 1) + PercentDecode(field.substr(equalsSign + 1));
    }
}

bool TRequestInfo::ParseBody(const TUploadTarget& target) {
    // Multipart is checked before emptiness, so even an empty multipart body goes through the
    // parser and sets PostData.
    UploadedFile.clear();
    if (std::string boundary = MultipartBoundary(Header("CONTENT-TYPE")); !boundary.empty()) {
        TMultipartParser parser(boundary, target, Uploads);
        if (!parser.Feed(Body)) return false;
        SetMultipartFields(parser.Finish());
        return true;
    }
    if (Body.empty()) return true;
    if (MentionsOctetStream(Body)) return SaveRawUpload(*this, target);
    if (IsBlank(Body)) return true;
    // Moved, not copied: a large form is held once, not twice, while it is answered.
    PostData = std::move(Body);
    Body.clear();
    // Turning '&' into code 0 lets form fields share SplitList with multipart fields.
    for (char& c : PostData)
        if (c == '&') c = '\0';
    std::string_view fields = PostData;
    if (!fields.empty() && fields.front() == ':') fields.remove_prefix(1);
    // Only "%20" is decoded here; other escapes stay in the field text.
    PostFields = SplitList(ReplaceText(fields, "%20", " "), '\0');
    return true;
}

bool TRequestInfo::ClaimUpload(const std::string& path) {
    auto& paths = Uploads.Paths;
    auto found = std::find(paths.begin(), paths.end(), path);
    if (found == paths.end()) return false;
    // Once out of Paths, DiscardUploads no longer deletes the file; only the first equal path is
    // removed.
    paths.erase(found);
    return true;
}

void TRequestInfo::DiscardUploads() {
    // The error_code overload makes a missing file no failure, and the list is cleared whatever
    // each remove did.
    std::error_code ignored;
    for (const auto& path : Uploads.Paths)
        std::filesystem::remove(path, ignored);
    Uploads.Paths.clear();
}

// "GET /a.cvx HTTP/1.1" gives Method "GET", target "/a.cvx" and Protocol "HTTP/1.1"; with no
// protocol after the target, Protocol stays empty.
bool ParseRequestLine(std::string_view line, TRequestInfo& request) {
    auto blank = line.find(' ');
    std::string method = Trim(line.substr(0, blank));
    std::string rest =
        blank == std::string_view::npos ? std::string() : Trim(line.substr(blank + 1));
    if (method.empty() || rest.empty()) return false;
    blank = rest.find(' ');
    std::string target = Trim(std::string_view(rest).substr(0, blank));
    request.Method = std::move(method);
    request.SetURI(target);
    if (request.URI.empty()) return false;
    request.Protocol =
        blank == std::string::npos ? std::string() : Trim(std::string_view(rest).substr(blank + 1));
    // Method, target and protocol are all a request line holds; more is no request.
    return request.Protocol.find_first_of(" \t") == std::string::npos;
}

std::size_t HeaderCount(const TRequestInfo& request, std::string_view upperName) {
    return static_cast<std::size_t>(
        std::count_if(request.Headers.begin(), request.Headers.end(), [&](const auto& entry) {
            return entry.size() > upperName.size() && entry[upperName.size()] == '=' &&
                   std::string_view(entry).substr(0, upperName.size()) == upperName;
        }));
}

long long ContentLengthOf(const TRequestInfo& request) {
    if (!request.HasHeader("CONTENT-LENGTH")) return -1;
    std::string_view text = request.Header("CONTENT-LENGTH");
    bool negative = false;
    // "+12" reads as 12 and "-5" as -5, so the caller sees a negative length.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return -1;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        // A number too large for any body is kept as the largest value, which the size limit
        // then rejects.
        if (value > (LLONG_MAX - 9) / 10) return negative ? -1 : LLONG_MAX;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::string SplitMultipart(std::string_view body, std::string_view boundary,
                           const std::string& uploadDir, TSavedUploads& saved) {
    // The target is built from the directory alone, with its other members at their defaults.
    TUploadTarget target{uploadDir};
    TMultipartParser parser(boundary, target, saved);
    parser.Feed(body);
    return parser.Finish();
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
    // "a,,b," gives "a", "" and "b": the loop stops once the text after the last separator is
    // empty.
    std::vector<std::string> pieces;
    while (!text.empty()) {
        auto at = text.find(separator);
        pieces.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return pieces;
}

} // namespace ws::http
