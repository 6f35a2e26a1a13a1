#include "http/request_info.h"

#include "support/text_utils.h"
#include "support/url_coding.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <openssl/rand.h>
#include <random>

namespace ws::http {
namespace {

char LowerAscii(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Position of needle in haystack at or after from, by a linear-time search; both texts must
// already be in the same case.
std::size_t FindBytes(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (from > haystack.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    const void* hit =
        ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    if (!hit) return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
}

// The file-name part of a client's path: after its last "/" or "\".
std::string_view WithoutDirectories(std::string_view name) {
    auto slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// 32 upper-case hexadecimal digits of a new random (version 4) GUID.
std::string NewUploadId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        thread_local std::mt19937_64 fallback{std::random_device{}()};
        for (auto& b : bytes)
            b = static_cast<unsigned char>(fallback());
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string id;
    id.reserve(32);
    for (unsigned char b : bytes) {
        id.push_back(digits[b >> 4]);
        id.push_back(digits[b & 0x0F]);
    }
    return id;
}

// The value of attribute (given with its leading blank, "=" and opening quote) in line, up to
// the next double quote; found is false when the line does not hold it.
std::string AttributeValue(std::string_view line, std::string_view attribute, bool& found) {
    auto pos = FindNoCase(line, attribute);
    found = pos != std::string_view::npos;
    if (!found) return {};
    auto start = pos + attribute.size();
    auto end = line.find('"', start);
    return std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
}

// One part between two boundaries: "name=value", or empty when the part gives no field.
std::string ParsePart(std::string_view part, const std::string& uploadDir) {
    if (part.find("name=\"") == std::string_view::npos) return {};
    const bool isFilePart = part.find("filename=\"") != std::string_view::npos;

    // The first four CR LF-separated lines; the text before the first CR LF is the first.
    std::string_view lines[4];
    std::size_t pos = 0;
    bool fourLinesComplete = true;
    for (auto& line : lines) {
        auto end = part.find("\r\n", pos);
        if (end == std::string_view::npos) {
            line = part.substr(std::min(pos, part.size()));
            pos = part.size();
            fourLinesComplete = false;
            break;
        }
        line = part.substr(pos, end - pos);
        pos = end + 2;
    }

    std::string name, fileName;
    for (auto line : lines) {
        if (FindNoCase(line, "CONTENT-DISPOSITION:") == std::string_view::npos) continue;
        bool found = false;
        std::string value = AttributeValue(line, " name=\"", found);
        if (found) name = std::move(value);
        value = AttributeValue(line, " filename=\"", found);
        if (found) fileName = std::move(value);
    }

    if (!isFilePart) return name + "=" + std::string(lines[3]);

    for (char& c : fileName)
        if (c == ' ') c = '_';
    if (Trim(fileName).empty()) return {};
    std::string_view content = fourLinesComplete ? part.substr(pos) : std::string_view{};
    content = content.substr(0, content.size() >= 2 ? content.size() - 2 : 0);
    return name + "=" + SaveUpload(uploadDir, fileName, content);
}

void SaveRawUpload(TRequestInfo& request, const std::string& uploadDir) {
    const std::string& body = request.Body;
    auto keyword = body.find("filename");
    if (keyword == std::string::npos) return;
    auto open = body.find('"', keyword);
    auto close = open == std::string::npos ? open : body.find('"', open + 1);
    if (close == std::string::npos) return;
    std::string name =
        Trim(WithoutDirectories(std::string_view(body).substr(open + 1, close - open - 1)));
    if (name.empty()) return;
    auto blankLine = body.find("\r\n\r\n");
    std::size_t start = blankLine == std::string::npos ? 0 : blankLine + 4;
    auto end = body.find("\r\n--", start);
    std::string_view content = std::string_view(body).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    request.UploadedFile = SaveUpload(uploadDir, name, content);
    if (!request.UploadedFile.empty()) request.Kind = TRequestKind::rkUpload;
}

} // namespace

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (text.size() < needle.size()) return std::string_view::npos;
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
    if (std::string_view(".gif.png.jpg.ico").find(extension) != std::string_view::npos)
        return TRequestKind::rkImage;
    if (std::string_view(".cvx").find(extension) != std::string_view::npos)
        return TRequestKind::rkPage;
    return TRequestKind::rkFile;
}

std::string_view TRequestInfo::Header(std::string_view upperName) const {
    for (const auto& entry : Headers) {
        if (entry.size() > upperName.size() && entry[upperName.size()] == '=' &&
            std::string_view(entry).substr(0, upperName.size()) == upperName)
            return std::string_view(entry).substr(upperName.size() + 1);
    }
    return {};
}

bool TRequestInfo::HasHeader(std::string_view upperName) const {
    for (const auto& entry : Headers)
        if (entry.size() > upperName.size() && entry[upperName.size()] == '=' &&
            std::string_view(entry).substr(0, upperName.size()) == upperName)
            return true;
    return false;
}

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
    std::string upper = UpperCase(line);
    auto colon = upper.find(':');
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
    std::string_view header = Header("COOKIE");
    while (!header.empty()) {
        auto semicolon = header.find(';');
        std::string cookie = Trim(header.substr(0, semicolon));
        if (!cookie.empty()) Cookies.push_back(std::move(cookie));
        if (semicolon == std::string_view::npos) break;
        header.remove_prefix(semicolon + 1);
    }
}

void TRequestInfo::ParseBody(const std::string& uploadDir) {
    UploadedFile.clear();
    std::string_view contentType = Header("CONTENT-TYPE");
    if (contentType.find("MULTIPART") != std::string_view::npos) {
        auto equals = contentType.find('=');
        std::string_view rest =
            equals == std::string_view::npos ? std::string_view{} : contentType.substr(equals + 1);
        rest = rest.substr(0, rest.find('='));
        std::string boundary = "--" + std::string(rest);
        PostData = SplitMultipart(Body, boundary, uploadDir);
        PostFields = SplitList(PostData, '\0');
        for (auto& field : PostFields) {
            auto equalsSign = field.find('=');
            if (equalsSign != std::string::npos)
                field =
                    field.substr(0, equalsSign + 1) + PercentDecode(field.substr(equalsSign + 1));
        }
        return;
    }
    if (Body.empty()) return;
    const std::string upperBody = UpperCase(Body);
    if (FindBytes(upperBody, "APPLICATION/OCTET-STRING", 0) != std::string::npos ||
        FindBytes(upperBody, "APPLICATION/OCTET-STREAM", 0) != std::string::npos) {
        SaveRawUpload(*this, uploadDir);
        return;
    }
    if (IsBlank(Body)) return;
    PostData = Body;
    for (char& c : PostData)
        if (c == '&') c = '\0';
    std::string fields = PostData;
    if (!fields.empty() && fields.front() == ':') fields.erase(0, 1);
    PostFields = SplitList(ReplaceText(fields, "%20", " "), '\0');
}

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
    return true;
}

long long ContentLengthOf(const TRequestInfo& request) {
    if (!request.HasHeader("CONTENT-LENGTH")) return -1;
    std::string_view text = request.Header("CONTENT-LENGTH");
    bool negative = false;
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
                           const std::string& uploadDir) {
    const std::string upperBody = UpperCase(body);
    const std::string upperBoundary = UpperCase(boundary);
    std::string fields;
    std::size_t pos = 0;
    while (boundary.size() + 4 < body.size() - pos) {
        auto start = FindBytes(upperBody, upperBoundary, pos);
        if (start == std::string::npos) break;
        pos = start + boundary.size();
        auto next = FindBytes(upperBody, upperBoundary, pos);
        if (next == std::string::npos) break;
        std::string field = ParsePart(body.substr(pos, next - pos), uploadDir);
        if (!field.empty()) {
            fields += field;
            fields += '\0';
        }
        pos = next;
    }
    return fields;
}

std::string SaveUpload(const std::string& uploadDir, std::string_view clientName,
                       std::string_view content) {
    std::error_code error;
    std::filesystem::create_directories(uploadDir, error);
    if (!std::filesystem::is_directory(uploadDir, error)) return {};
    std::string name(WithoutDirectories(clientName));
    for (char& c : name)
        if (c == ' ') c = '_';
    std::string path = uploadDir + NewUploadId() + "_" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush()) {
        out.close();
        std::filesystem::remove(path, error);
        return {};
    }
    return path;
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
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
