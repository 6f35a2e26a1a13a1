/*
 * Checks the response helpers without a socket: WritePage turns a handler's content into the
 * stream and settles status and type, AppendStatusLine and AppendHeaders build the head of the
 * answer, Rfc822Time formats the date, and MimeType and IsDownloadExtension map file names. Each
 * test fills a TResponseInfo or a plain string, calls one helper and compares exact bytes, so a
 * change of spacing, order or line end shows.
 */
#include "http/response_info.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace ws::http {
namespace {

// Any non-blank content makes the answer 200, whatever status the handler set; empty or
// whitespace-only content is replaced by NotFoundPage and the handler's status stays, even 200.
TEST(ResponseInfo, WritePageStatusRule) {
    struct Case {
        const char* Name;
        int HandlerStatus;
        std::string Content;
        int Status;
        bool NotFoundPage;
    };
    const Case cases[] = {
        {"content with 500 answers 200", 500, "error text", 200, false},
        {"content with 401 answers 200", 401, "42", 200, false},
        {"empty content keeps 404", 404, "", 404, true},
        {"empty content keeps a handler's 200", 200, "", 200, true},
        {"blank content counts as empty", 404, " \r\n\t", 404, true},
    };
    for (const auto& c : cases) {
        TResponseInfo response;
        response.StatusCode = c.HandlerStatus;
        response.Content = c.Content;
        WritePage(response);
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(response.StatusCode, c.Status);
        EXPECT_EQ(response.ContentType, "text/html");
        if (c.NotFoundPage) {
            EXPECT_EQ(response.Content, NotFoundPage);
            // The stream is the page plus the CRLF that WritePage adds after the last line.
            EXPECT_EQ(response.Stream, std::string(NotFoundPage) + "\r\n");
        }
    }
}

// KeepStatus overrides the rule above: content "100" would otherwise turn 401 into 200. Reset must
// clear the flag, or a reused response would keep the old status.
TEST(ResponseInfo, WritePageKeepsAStatusTheHandlerAskedToKeep) {
    TResponseInfo response;
    response.StatusCode = 401;
    response.KeepStatus = true;
    response.Content = "100";
    WritePage(response);
    EXPECT_EQ(response.StatusCode, 401);
    response.Reset();
    EXPECT_FALSE(response.KeepStatus);
}

// A lone LF, a lone CR and a CRLF each count as one break and become CRLF, and a final break is
// added when missing; so "a\r\r\nb" holds two breaks, not one.
TEST(ResponseInfo, WritePageEndsEveryLineWithCrLf) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb", "a\r\nb\r\n"},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
        {"a\r\r\nb", "a\r\n\r\nb\r\n"},
        {"\nx", "\r\nx\r\n"},
        {"data:42\n\n", "data:42\r\n\r\n"},
        {"one line", "one line\r\n"},
        {"x\r\n", "x\r\n"},
        {"a\r\nb\r", "a\r\nb\r\n"},
        {"a\r\nb\n\r\n", "a\r\nb\r\n\r\n"},
        {"a\r\n\rb\r\n", "a\r\n\r\nb\r\n"},
    };
    for (const auto& [content, stream] : cases) {
        TResponseInfo response;
        response.Content = content;
        WritePage(response);
        EXPECT_EQ(response.Stream, stream);
        EXPECT_EQ(response.Body(), stream);
    }
    // a, CR, LF, b, CR, LF gives six bytes, so Body() carries the converted text.
    TResponseInfo six;
    six.Content = "a\nb";
    WritePage(six);
    EXPECT_EQ(six.Body().size(), 6u);
}

// A type the handler set is not replaced by text/html, while the content still gets CRLF line
// ends.
TEST(ResponseInfo, WritePageKeepsAHandlersContentType) {
    TResponseInfo response;
    response.Content = "data:x\n\n";
    response.ContentType = "text/event-stream";
    response.Headers = {"Cache-Control: no-cache", "Expires:-1"};
    WritePage(response);
    EXPECT_EQ(response.ContentType, "text/event-stream");
    EXPECT_EQ(response.Stream, "data:x\r\n\r\n");
}

// Custom headers come first in their own order, then Connection, Content-length, Content-type,
// Date and Server, and an empty line ends the block.
TEST(ResponseInfo, HeaderBlockOrder) {
    TResponseInfo response;
    response.Headers = {"Set-Cookie: LANG=ENGLISH_ZA;", "X-Extra: 1"};
    response.ContentLength = 12;
    response.ContentType = "text/css";
    std::string out;
    AppendStatusLine(out, "HTTP/1.1", 200);
    AppendHeaders(out, response, true);
    const std::string dateLine = "Date: " + Rfc822Time(std::time(nullptr)) + "\r\n";
    auto dateAt = out.find("Date: ");
    ASSERT_NE(dateAt, std::string::npos);
    // The date may have turned a second meanwhile: compare everything around it exactly.
    auto dateEnd = out.find("\r\n", dateAt) + 2;
    // Only the length of the date line is compared, since its text can differ from the one just
    // formatted.
    EXPECT_EQ(dateEnd - dateAt, dateLine.size());
    EXPECT_EQ(out.substr(0, dateAt), "HTTP/1.1 200 OK\r\n"
                                     "Set-Cookie: LANG=ENGLISH_ZA;\r\n"
                                     "X-Extra: 1\r\n"
                                     "Connection: close\r\n"
                                     "Content-length: 12\r\n"
                                     "Content-type: text/css\r\n");
    EXPECT_EQ(out.substr(dateEnd), "Server: Corvane Rizuzavu HTTP server Version 2016\r\n\r\n");
}

// A header with CR, LF or NUL anywhere is dropped whole, not cut at the break, so nothing after it
// can become a header or the start of a body.
TEST(ResponseInfo, HeaderTextWithLineBreaksIsLeftOut) {
    TResponseInfo response;
    // The NUL case is built with an explicit length of 34 so the text after the NUL stays in the
    // string.
    response.Headers = {
        "Set-Cookie: LANG=X\r\nX-Injected: yes",
        "Set-Cookie: LANG=X\nX-Injected: yes",
        "Set-Cookie: LANG=X\rX-Injected: yes",
        std::string("Set-Cookie: LANG=X\0X-Injected: yes", 34),
        "Content-Disposition: attachment; filename=\"a\r\n\r\n<script>\"",
        "X-Kept: plain value",
    };
    // A broken content type is emptied rather than dropped: the block still carries "Content-type:
    // " with no value.
    response.ContentType = "text/html\r\nX-Injected: yes";
    std::string out;
    AppendHeaders(out, response, false);
    EXPECT_EQ(out.find("X-Injected"), std::string::npos) << out;
    EXPECT_EQ(out.find("<script>"), std::string::npos) << out;
    // With false no Connection line comes before Content-length, and the five rejected headers
    // leave nothing ahead of the kept one.
    EXPECT_EQ(out.rfind("X-Kept: plain value\r\nContent-length: 0\r\nContent-type: \r\n", 0), 0u)
        << out;
    // Exactly one empty line, at the end: nothing can start a body early.
    EXPECT_EQ(out.find("\r\n\r\n"), out.size() - 4);
    EXPECT_EQ(out.find('\n'), out.find("\r\n") + 1);
}

// An unlisted code gets "Unknown" as its phrase, and an empty protocol still leaves the space
// before the code.
TEST(ResponseInfo, StatusLineCarriesAReasonPhrase) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"HTTP/1.1", 200, "HTTP/1.1 200 OK\r\n"},
        {"HTTP/1.0", 404, "HTTP/1.0 404 Not Found\r\n"},
        {"HTTP/1.1", 304, "HTTP/1.1 304 Not Modified\r\n"},
        {"", 200, " 200 OK\r\n"},
        {"HTTP/1.1", 299, "HTTP/1.1 299 Unknown\r\n"},
    };
    for (const auto& [protocol, code, line] : cases) {
        std::string out;
        AppendStatusLine(out, protocol, code);
        EXPECT_EQ(out, line);
    }
}

// Runs the body with TZ set to zone, restoring the previous zone afterwards.
template <typename F> void InTimeZone(const char* zone, F body) {
    // The old value is copied before setenv, which may reuse the memory getenv pointed at.
    const char* previous = std::getenv("TZ");
    std::string saved = previous ? previous : "";
    setenv("TZ", zone, 1);
    tzset();
    body();
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ResponseInfo, Rfc822TimeIsLocalWithItsOffset) {
    // 2016-11-03 12:05:09 UTC
    const std::time_t moment = 1478174709;
    // EET-2 is two hours east of UTC, so 12:05:09 becomes 14:05:09 with +0200.
    InTimeZone("EET-2", [&] { EXPECT_EQ(Rfc822Time(moment), "Thu, 3 Nov 2016 14:05:09 +0200"); });
    InTimeZone("UTC0", [&] { EXPECT_EQ(Rfc822Time(moment), "Thu, 3 Nov 2016 12:05:09 +0000"); });
    // This zone is three and a half hours west, so the clock reads 08:35:09 and the offset keeps
    // its minutes as -0330.
    InTimeZone("<-0330>3:30",
               [&] { EXPECT_EQ(Rfc822Time(moment), "Thu, 3 Nov 2016 08:35:09 -0330"); });
}

// Only the extension of the last path component counts, in any letter case; an unlisted extension,
// none at all, or a dot in a directory name gives an empty type.
TEST(ResponseInfo, MimeTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.xml", "application/xml"},
        {"a.txt", "text/plain"},
        {"a.pdf", "application/pdf"},
        {"a.htm", "text/html"},
        {"a.html", "text/html"},
        {"a.jpg", "image/jpeg"},
        {"a.fit", "image/fit"},
        {"a.fits", "image/fits"},
        {"a.png", "image/png"},
        {"a.gif", "image/gif"},
        {"a.bmp", "image/bmp"},
        {"a.tar", "application/x-tar"},
        {"a.zip", "application/zip"},
        {"a.gz", "application/x-gzip"},
        {"a.rar", "application/x-rar"},
        {"a.mp3", "audio/mpeg"},
        {"a.wav", "audio/x-wave"},
        {"a.avi", "video/x-msvideo"},
        {"a.mpeg", "video/mpeg"},
        {"a.amr", "audio/AMR"},
        {"a.css", "text/css"},
        {"a.ogg", "audio/ogg"},
        {"a.csv", "text/csv"},
        {"/root/html/LOGO.PNG", "image/png"},
        {"a.js", ""},
        {"a.ico", ""},
        {"a.svg", ""},
        {"a.json", ""},
        {"a.jpeg", ""},
        {"noextension", ""},
        {"dir.css/file", ""},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(MimeType(name), type) << name;
}

TEST(ResponseInfo, DownloadExtensions) {
    for (const char* extension : {".rar", ".zip", ".exe", ".amt", ".ZIP"})
        EXPECT_TRUE(IsDownloadExtension(extension)) << extension;
    for (const char* extension : {".js", ".tar", "", ".zipx"})
        EXPECT_FALSE(IsDownloadExtension(extension)) << extension;
}

} // namespace
} // namespace ws::http
