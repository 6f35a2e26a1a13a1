/*
 * Checks when gzip is used and that it keeps answers intact. The Accept-Encoding parsing decides
 * whether a client takes gzip. GzipCompress must round-trip through Gunzip. PrepareBody makes a
 * plain form and an optional gzip form, each with its own entity tag. Through a running server,
 * large text answers and text files are compressed only for clients that take gzip and carry a
 * Vary header, while conditional requests match the tag of the form being sent.
 */
#include "http/compression.h"

#include "http/static_files.h"
#include "server_fixture.h"
#include "testkit/gunzip.h"

#include <gtest/gtest.h>

namespace ws::http {
namespace {

using testkit::Gunzip;

// A results table as the pages carry them: long and repetitive, with LF line ends.
std::string LargePage() {
    std::string page;
    // Four hundred near-identical rows; row * 7 % 101 only varies the numbers, so the page
    // compresses well.
    for (int row = 0; row < 400; ++row)
        page += "<tr><td class=\"tdleft\">Team " + std::to_string(row) +
                "</td><td class=\"tdright\">" + std::to_string(row * 7 % 101) + "</td></tr>\n";
    return page;
}

TEST(Compression, WhichClientsTakeGzip) {
    struct Case {
        const char* Header;
        bool Takes;
    };
    // A q of zero refuses, however many zero digits it has. "*" accepts unless it has q=0, but an
    // explicit "gzip;q=0" outranks "*". "x-gzip" counts as gzip, and names match regardless of
    // case or surrounding spaces.
    const Case cases[] = {
        {"gzip, deflate, br", true},
        {"GZIP", true},
        {"gzip;q=0.5", true},
        {"gzip;q=0", false},
        {"deflate, br", false},
        {"*", true},
        {"*;q=0", false},
        {"gzip;q=0, *", false},
        {"br, x-gzip", true},
        {"", false},
        {" identity ", false},
        {"gzip ; q=0.000", false},
    };
    for (const Case& c : cases) {
        TRequestInfo request;
        if (*c.Header) request.AddHeaderLine(std::string("Accept-Encoding: ") + c.Header);
        EXPECT_EQ(AcceptsGzip(request), c.Takes) << c.Header;
    }
}

TEST(Compression, GzipDecompressesToTheSameBytesAndIsMuchSmaller) {
    std::string page = LargePage();
    std::string packed = GzipCompress(page);
    EXPECT_EQ(Gunzip(packed), page);
    // The compressed page must be less than a fifth of the plain size.
    EXPECT_LT(packed.size() * 5, page.size());
    // Even empty input gives a gzip stream that decompresses to nothing.
    EXPECT_EQ(Gunzip(GzipCompress("")), "");
}

TEST(Compression, PreparedBodyHasPageLineEndsAndAnEntityTagPerForm) {
    // LF line ends become CR LF and a final one is added, so "a\nb" becomes "a\r\nb\r\n"; gzip is
    // allowed here but skipped for so small a body.
    auto body = PrepareBody("a\nb", true);
    EXPECT_EQ(body->Plain, "a\r\nb\r\n");
    EXPECT_TRUE(body->Gzip.empty()) << "too small to be worth it";
    auto large = PrepareBody(LargePage(), true);
    // The gzip form is made from the CR LF text, not from the input as given.
    EXPECT_EQ(Gunzip(large->Gzip), WithCrLfLineEnds(LargePage()));
    // The plain tag is the MD5 hex of the plain bytes; the gzip form gets a different tag of its
    // own.
    EXPECT_EQ(large->ETag, Md5Hex(large->Plain));
    EXPECT_NE(large->GzipETag, large->ETag);
    // Passing false means no gzip form is made at all.
    EXPECT_TRUE(PrepareBody(LargePage(), false)->Gzip.empty());
}

class CompressedAnswers : public HttpServerTest {
  protected:
    // Each fetch opens a new connection and reads one answer.
    TRawResponse Fetch(const std::string& target, const std::string& extra = "") {
        TRawClient client(Port);
        client.Send(Get(target, extra));
        return client.Read();
    }
    static constexpr const char* TakesGzip = "Accept-Encoding: gzip, deflate\r\n";
};

TEST_F(CompressedAnswers, LargeTextAnswersGoCompressedOnlyToClientsThatTakeIt) {
    Handler = [](TRequestInfo& request, TResponseInfo& response) {
        response.Content = request.Document == "small" ? "<p>small</p>" : LargePage();
        if (request.Document == "picture") response.ContentType = "image/png";
        if (request.Document == "events") response.ContentType = "text/event-stream";
    };
    Start();
    // Both HTML and an event stream are compressed when large. Vary is sent on both forms, since
    // the answer depends on Accept-Encoding.
    for (const char* page : {"/page", "/events"}) {
        TRawResponse plain = Fetch(page);
        TRawResponse packed = Fetch(page, TakesGzip);
        EXPECT_EQ(plain.Header("content-encoding"), "") << page;
        EXPECT_EQ(packed.Header("content-encoding"), "gzip") << page;
        EXPECT_EQ(plain.Header("vary"), "Accept-Encoding") << page;
        EXPECT_EQ(packed.Header("vary"), "Accept-Encoding") << page;
        EXPECT_EQ(Gunzip(packed.Body), plain.Body) << page;
        // Content-Length counts the compressed bytes actually sent.
        EXPECT_EQ(packed.Header("content-length"), std::to_string(packed.Body.size()));
        EXPECT_LT(packed.Body.size() * 5, plain.Body.size()) << page;
    }
    // A small page and an image type get neither compression nor Vary.
    for (const char* page : {"/small", "/picture"}) {
        TRawResponse answer = Fetch(page, TakesGzip);
        EXPECT_EQ(answer.Header("content-encoding"), "") << page;
        EXPECT_EQ(answer.Header("vary"), "") << page;
    }
}

TEST_F(CompressedAnswers, APreparedBodyIsSentAsMadeWithItsOwnEntityTag) {
    auto prepared = PrepareBody(LargePage(), true);
    Handler = [&](TRequestInfo&, TResponseInfo& response) { response.Prepared = prepared; };
    Start();
    TRawResponse plain = Fetch("/results");
    TRawResponse packed = Fetch("/results", TakesGzip);
    EXPECT_EQ(plain.StatusCode, 200);
    EXPECT_EQ(plain.Body, prepared->Plain);
    EXPECT_EQ(packed.Body, prepared->Gzip);
    EXPECT_EQ(Gunzip(packed.Body), plain.Body);
    EXPECT_EQ(plain.Header("etag"), prepared->ETag);
    EXPECT_EQ(packed.Header("etag"), prepared->GzipETag);
    EXPECT_EQ(packed.Header("vary"), "Accept-Encoding");
    // Each form answers 304 only to its own entity tag.
    EXPECT_EQ(Fetch("/results", "If-None-Match: " + prepared->ETag + "\r\n").StatusCode, 304);
    TRawResponse held =
        Fetch("/results", TakesGzip + ("If-None-Match: " + prepared->GzipETag + "\r\n"));
    EXPECT_EQ(held.StatusCode, 304);
    EXPECT_TRUE(held.Body.empty());
    // A gzip client sending the plain form's tag gets 200, because its tag is compared with the
    // gzip form's.
    EXPECT_EQ(
        Fetch("/results", TakesGzip + ("If-None-Match: " + prepared->ETag + "\r\n")).StatusCode,
        200);
}

TEST_F(CompressedAnswers, TextFilesAreCompressedOncePerVersion) {
    std::string css;
    for (int i = 0; i < 200; ++i)
        css += ".rule" + std::to_string(i) + " { margin: 0; padding: 0; }\n";
    WriteRootFile("html/site.css", css);
    WriteRootFile("html/logo.png", std::string(4096, 'P'));
    Start();
    TRawResponse plain = Fetch("/html/site.css");
    TRawResponse packed = Fetch("/html/site.css", TakesGzip);
    EXPECT_EQ(plain.Body, css);
    EXPECT_EQ(packed.Header("content-encoding"), "gzip");
    EXPECT_EQ(Gunzip(packed.Body), css);
    // A text file's plain tag is the MD5 hex of its bytes, which are sent unchanged.
    EXPECT_EQ(plain.Header("etag"), Md5Hex(css));
    EXPECT_NE(packed.Header("etag"), plain.Header("etag"));
    EXPECT_EQ(
        Fetch("/html/site.css", TakesGzip + ("If-None-Match: " + packed.Header("etag") + "\r\n"))
            .StatusCode,
        304);
    // A new version of the file is compressed anew.
    std::string changed = css + ".extra { color: red; }\n";
    // After the file is rewritten, the gzip answer must decompress to the new text, so a
    // compressed form is never reused for a changed file.
    WriteRootFile("html/site.css", changed);
    EXPECT_EQ(Gunzip(Fetch("/html/site.css", TakesGzip).Body), changed);
    // The image is not compressed even though its 4096 identical bytes would shrink well.
    EXPECT_EQ(Fetch("/html/logo.png", TakesGzip).Header("content-encoding"), "");
}

} // namespace
} // namespace ws::http
