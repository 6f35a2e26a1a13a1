/*
 * Exercises request parsing without sockets. SetURI splits a target into directory, document,
 * extension, kind and params. ParseRequestLine checks the request-line tokens, AddHeaderLine
 * stores headers and ContentLengthOf reads the body length. ParseCookies, ParseBody with form,
 * multipart and raw-upload bodies, SplitMultipart and SplitParams are covered as well. Upload
 * tests pass an upload directory inside a TempDir and read the saved files back through it; tests
 * that expect no files pass a directory that does not exist.
 */
#include "http/request_info.h"
#include "http/web_server.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace ws::http {
namespace {

using Kind = TRequestKind;

// One row per target. Directory is "\\" when the target has none, and Kind follows the lower-cased
// extension.
struct TargetCase {
    const char* Target;
    const char* Document;
    const char* Directory;
    const char* Extension;
    TRequestKind Kind;
    const char* Params;
};

TEST(RequestInfo, SetUriSplitsTheTarget) {
    // The extension is lower-cased while Document keeps its case. .css, .js and .zip are rkFile;
    // .png, .jpg, .g and a bare dot are rkImage; .c, .cvx and none are rkPage. Decoding happens
    // before the split at the first '?', so "/a%3Fb?x=1" becomes "a?b?x=1", giving Document "a"
    // and Params "b?x=1". Invalid or cut-off escapes and '+' stay literal, and a dot in a
    // directory makes no extension.
    const TargetCase cases[] = {
        {"/results", "results", "\\", "", Kind::rkPage, ""},
        {"//html/site.css", "site.css", "html/", ".css", Kind::rkFile, ""},
        {"/a%3Fb?x=1", "a", "\\", "", Kind::rkPage, "b?x=1"},
        {"/logo.PNG", "logo.PNG", "\\", ".png", Kind::rkImage, ""},
        {"/name.", "name.", "\\", ".", Kind::rkImage, ""},
        {"/", "", "\\", "", Kind::rkPage, ""},
        {"/page.cvx?id=3|x", "page.cvx", "\\", ".cvx", Kind::rkPage, "id=3|x"},
        {"/a.c", "a.c", "\\", ".c", Kind::rkPage, ""},
        {"/a.g", "a.g", "\\", ".g", Kind::rkImage, ""},
        {"/html/js/jquery.js", "jquery.js", "html/js/", ".js", Kind::rkFile, ""},
        {"/dir/sub/", "", "dir/sub/", "", Kind::rkPage, ""},
        {"/a+b%2", "a+b%2", "\\", "", Kind::rkPage, ""},
        {"/%zz%41%42%", "%zzAB%", "\\", "", Kind::rkPage, ""},
        {"/x%20y.ZIP", "x y.ZIP", "\\", ".zip", Kind::rkFile, ""},
        {"/win\\path\\pic.jpg", "pic.jpg", "win\\path\\", ".jpg", Kind::rkImage, ""},
        {"/q?", "q", "\\", "", Kind::rkPage, ""},
        {"/a.b/c", "c", "a.b/", "", Kind::rkPage, ""},
    };
    for (const auto& c : cases) {
        TRequestInfo request;
        request.SetURI(c.Target);
        SCOPED_TRACE(c.Target);
        EXPECT_EQ(request.URI, c.Target);
        EXPECT_EQ(request.Document, c.Document);
        EXPECT_EQ(request.Directory, c.Directory);
        EXPECT_EQ(request.Extension, c.Extension);
        EXPECT_EQ(request.Kind, c.Kind);
        EXPECT_EQ(request.Params, c.Params);
    }
}

// Runs of blanks between tokens and a trailing blank are accepted, and two tokens leave Protocol
// empty. A leading blank, a single token and four tokens are rejected, and the fields are not
// checked on rejection.
TEST(RequestInfo, RequestLineTokens) {
    struct Case {
        const char* Line;
        bool Ok;
        const char* Method;
        const char* Uri;
        const char* Protocol;
    };
    const Case cases[] = {
        {"GET /results HTTP/1.1", true, "GET", "/results", "HTTP/1.1"},
        {"GET  /x   HTTP/1.0 ", true, "GET", "/x", "HTTP/1.0"},
        {"GET /x", true, "GET", "/x", ""},
        {"POST /x HTTP/1.1 extra", false, "", "", ""},
        {"GET /a b HTTP/1.1", false, "", "", ""},
        {"GET", false, "", "", ""},
        {"GET ", false, "", "", ""},
        {" GET /x HTTP/1.1", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        TRequestInfo request;
        SCOPED_TRACE(c.Line);
        ASSERT_EQ(ParseRequestLine(c.Line, request), c.Ok);
        if (!c.Ok) continue;
        EXPECT_EQ(request.Method, c.Method);
        EXPECT_EQ(request.URI, c.Uri);
        EXPECT_EQ(request.Protocol, c.Protocol);
    }
}

// The whole line is upper-cased, name and value are trimmed, and the line is stored as NAME=VALUE.
// Only the first colon splits, so "localhost:1080" survives. A line without a colon gets an empty
// value. HasHeader matches whole names, not prefixes, and a missing header reads as "".
TEST(RequestInfo, HeaderLinesAreUpperCasedAndSplitAtTheFirstColon) {
    TRequestInfo request;
    request.AddHeaderLine("Content-Type: text/html; charset=utf-8");
    request.AddHeaderLine("  Host :  localhost:1080  ");
    request.AddHeaderLine("NoColonHere");
    request.AddHeaderLine("If-None-Match: abc");
    ASSERT_EQ(request.Headers.size(), 4u);
    EXPECT_EQ(request.Headers[0], "CONTENT-TYPE=TEXT/HTML; CHARSET=UTF-8");
    EXPECT_EQ(request.Headers[1], "HOST=LOCALHOST:1080");
    EXPECT_EQ(request.Headers[2], "NOCOLONHERE=");
    EXPECT_EQ(request.Header("HOST"), "LOCALHOST:1080");
    EXPECT_EQ(request.Header("IF-NONE-MATCH"), "ABC");
    EXPECT_TRUE(request.HasHeader("NOCOLONHERE"));
    EXPECT_FALSE(request.HasHeader("HOS"));
    EXPECT_EQ(request.Header("MISSING"), "");
}

// A sign is accepted, so "-5" comes back as -5. Empty text or trailing non-digits give -1, an
// overflowing number saturates at LLONG_MAX, and a request with no header gives -1.
TEST(RequestInfo, ContentLength) {
    const std::pair<const char*, long long> cases[] = {
        {"12", 12}, {"0", 0},    {"+7", 7},   {"-5", -5},
        {"", -1},   {"12a", -1}, {"abc", -1}, {"99999999999999999999999", LLONG_MAX},
    };
    for (const auto& [text, expected] : cases) {
        TRequestInfo request;
        request.AddHeaderLine(std::string("Content-Length: ") + text);
        EXPECT_EQ(ContentLengthOf(request), expected) << text;
    }
    EXPECT_EQ(ContentLengthOf(TRequestInfo{}), -1);
}

// Cookies come out upper-case because AddHeaderLine already upper-cased the header. After the
// headers are cleared, a second ParseCookies empties the list, so it replaces earlier results
// rather than adding to them.
TEST(RequestInfo, CookiesAreUpperCased) {
    TRequestInfo request;
    request.AddHeaderLine("Cookie: lang=english_za; Userid=ab12");
    request.ParseCookies();
    EXPECT_EQ(request.Cookies, (std::vector<std::string>{"LANG=ENGLISH_ZA", "USERID=AB12"}));
    request.Headers.clear();
    request.ParseCookies();
    EXPECT_TRUE(request.Cookies.empty());
}

// In PostFields only %20 is decoded, while "%2F" and '+' stay. PostData keeps the raw fields
// separated by NUL: "a=1" (3) + NUL (1) + "b=two%20words" (13) = 17 bytes. A leading ':' is
// dropped and "y=" keeps its empty value. A body of only blanks and line breaks gives nothing.
TEST(RequestInfo, FormPostKeepsEscapesExceptBlanks) {
    TRequestInfo request;
    request.Body = "a=1&b=two%20words";
    request.ParseBody("/nonexistent/");
    EXPECT_EQ(request.PostFields, (std::vector<std::string>{"a=1", "b=two words"}));
    EXPECT_EQ(request.PostData, std::string("a=1\0b=two%20words", 17));

    TRequestInfo colon;
    colon.Body = ":x=a+b%2Fc&y=";
    colon.ParseBody("/nonexistent/");
    EXPECT_EQ(colon.PostFields, (std::vector<std::string>{"x=a+b%2Fc", "y="}));

    TRequestInfo blank;
    blank.Body = " \r\n";
    blank.ParseBody("/nonexistent/");
    EXPECT_TRUE(blank.PostFields.empty());
    EXPECT_TRUE(blank.PostData.empty());
}

// Builds four parts: a two-line field, a field with a %25 escape, a file whose name has a
// backslash directory and a blank, and a file part with an empty filename.
std::string MultipartBody(const std::string& boundary) {
    return "--" + boundary +
           "\r\n"
           "Content-Disposition: form-data; name=\"title\"\r\n\r\n"
           "first line\r\nsecond line\r\n"
           "--" +
           boundary +
           "\r\n"
           "Content-Disposition: form-data; name=\"plain\"\r\n\r\n"
           "50%25 off\r\n"
           "--" +
           boundary +
           "\r\n"
           "Content-Disposition: form-data; name=\"upload\"; filename=\"C:\\docs\\my file.txt\"\r\n"
           "Content-Type: text/plain\r\n\r\n"
           "file\r\nbytes\r\n"
           "--" +
           boundary +
           "\r\n"
           "Content-Disposition: form-data; name=\"empty\"; filename=\"\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n"
           "\r\n"
           "--" +
           boundary + "--\r\n";
}

TEST(RequestInfo, MultipartFieldsAndFilePart) {
    testkit::TempDir dir;
    const std::string uploadDir = (dir.Path() / "tmp").string() + "/";
    TRequestInfo request;
    request.AddHeaderLine("Content-Type: multipart/form-data; boundary=----Bound4ry");
    request.Body = MultipartBody("----Bound4ry");
    request.ParseBody(uploadDir);

    // Three fields, because the part with an empty filename yields none.
    ASSERT_EQ(request.PostFields.size(), 3u);
    // A value of two lines keeps its first line only.
    EXPECT_EQ(request.PostFields[0], "title=first line");
    // Unlike form bodies, multipart values decode %25 to '%'.
    EXPECT_EQ(request.PostFields[1], "plain=50% off");
    const std::string prefix = "upload=" + uploadDir;
    ASSERT_EQ(request.PostFields[2].substr(0, prefix.size()), prefix);
    // substr(7) drops "upload=". The tmp directory did not exist before ParseBody, yet the file is
    // read from it.
    const std::string saved = request.PostFields[2].substr(7);
    const std::string name = std::filesystem::path(saved).filename().string();
    // The saved name is 32 upper-case hex digits, '_', then "my_file.txt" (11 characters): the
    // client's directory is dropped and the blank becomes '_'.
    ASSERT_EQ(name.size(), 32u + 1 + 11);
    EXPECT_EQ(name.substr(32), "_my_file.txt");
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), 32u);
    EXPECT_EQ(dir.Read("tmp/" + name), "file\r\nbytes");
    // Multipart PostData ends each field with NUL, so its last byte is NUL.
    EXPECT_EQ(request.PostData.back(), '\0');
}

// The body's opening "abcdef" and closing "ABCdef" both match the header's "abcDEF".
TEST(RequestInfo, MultipartBoundaryMatchesWithoutRegardToCase) {
    testkit::TempDir dir;
    TRequestInfo request;
    request.AddHeaderLine("Content-Type: multipart/form-data; boundary=abcDEF");
    request.Body =
        "--abcdef\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--ABCdef--\r\n";
    request.ParseBody(dir.Path().string() + "/");
    EXPECT_EQ(request.PostFields, (std::vector<std::string>{"a=x"}));
}

TEST(RequestInfo, FilePartWithoutUploadDirectoryHasAnEmptyValue) {
    testkit::TempDir dir;
    // A plain file where a directory is needed means the upload directory cannot be made. The file
    // part then keeps its name with an empty value, and parsing still succeeds.
    dir.Write("blocker", "a file where the directory should be");
    TRequestInfo request;
    request.AddHeaderLine("Content-Type: multipart/form-data; boundary=B");
    request.Body = "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.txt\"\r\n"
                   "Content-Type: text/plain\r\n\r\nabc\r\n--B--\r\n";
    request.ParseBody((dir.Path() / "blocker" / "tmp").string() + "/");
    EXPECT_EQ(request.PostFields, (std::vector<std::string>{"f="}));
}

TEST(RequestInfo, SplitMultipartIgnoresPartsWithoutName) {
    TSavedUploads saved;
    // The result is "name=value" entries, each ending in NUL, and a part without name= is skipped.
    // A body with no boundary, or with a part that is never closed, gives "". saved.Paths stays
    // empty because no file part was written.
    const std::string fields = SplitMultipart(
        "--X\r\nContent-Disposition: form-data\r\n\r\nv\r\n--X\r\nContent-Disposition: form-data; "
        "name=\"n\"\r\n\r\nv\r\n--X--\r\n",
        "--X", "/nonexistent/", saved);
    EXPECT_EQ(fields, std::string("n=v\0", 4));
    EXPECT_EQ(SplitMultipart("no boundary at all, long enough", "--X", "/nonexistent/", saved), "");
    EXPECT_EQ(SplitMultipart("--X\r\nname=\"a\" but never closed", "--X", "/nonexistent/", saved),
              "");
    EXPECT_TRUE(saved.Paths.empty());
}

// A body that starts with a Content-Disposition line, with no multipart content type, is saved
// whole as a raw upload and turns Kind into rkUpload. The saved name ends in "_comp_1.zip"
// (directory dropped, blank to '_'), and the bytes stop before "\r\n--end--\r\n".
TEST(RequestInfo, RawUploadIsSavedAndChangesTheKind) {
    testkit::TempDir dir;
    const std::string uploadDir = dir.Path().string() + "/up/";
    TRequestInfo request;
    request.SetURI("/receive");
    request.Body =
        "Content-Disposition: form-data; name=\"file\"; filename=\"/home/x/comp 1.zip\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\nPK\x03\x04zipdata\r\n--end--\r\n";
    request.ParseBody(uploadDir);
    EXPECT_EQ(request.Kind, TRequestKind::rkUpload);
    ASSERT_FALSE(request.UploadedFile.empty());
    EXPECT_EQ(request.UploadedFile.substr(0, uploadDir.size()), uploadDir);
    EXPECT_EQ(request.UploadedFile.substr(request.UploadedFile.size() - 11), "_comp_1.zip");
    EXPECT_EQ(dir.Read("up/" + std::filesystem::path(request.UploadedFile).filename().string()),
              "PK\x03\x04zipdata");
    EXPECT_TRUE(request.PostFields.empty());
}

// Without filename= in the body nothing is saved and Kind stays rkPage.
TEST(RequestInfo, RawUploadWithoutFileNameSavesNothing) {
    testkit::TempDir dir;
    TRequestInfo request;
    request.SetURI("/receive");
    request.Body = "Content-Type: application/octet-stream\r\n\r\nbytes";
    request.ParseBody(dir.Path().string() + "/");
    EXPECT_EQ(request.Kind, TRequestKind::rkPage);
    EXPECT_TRUE(request.UploadedFile.empty());
}

TEST(RequestInfo, ParameterLists) {
    // When '&' is present only '&' splits, as in "a|b&c"; otherwise '|' splits. Empty pieces in
    // the middle and at the start stay, one empty trailing piece is dropped ("x||" gives "x" and
    // ""), and empty input gives no pieces.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a=1|b=2", {"a=1", "b=2"}},
        {"a|b&c", {"a|b", "c"}},
        {"a&&b", {"a", "", "b"}},
        {"a&", {"a"}},
        {"&a", {"", "a"}},
        {"single", {"single"}},
        {"", {}},
        {"x||", {"x", ""}},
    };
    for (const auto& [params, expected] : cases)
        EXPECT_EQ(TcvxWebServer::SplitParams(params), expected) << params;
}

} // namespace
} // namespace ws::http
