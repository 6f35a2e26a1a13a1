/*
 * Drives a started server over real sockets and checks the exact bytes it sends back, covering
 * keep-alive framing, HEAD, size limits, timeouts, form and multipart posts, uploads, static files
 * and images, the connection cap, and stopping and restarting. Each fixture test first sets
 * Handler or server fields, then calls Start, then talks to Port through a TRawClient or the
 * one-shot Exchange. A refused request is checked as a close with no pending bytes, not as an
 * error status. Handler content comes back with "\r\n" appended, which is why the default
 * handler's body reads "hello\r\n" while file bodies arrive unchanged.
 */
#include "server_fixture.h"
#include "support/file_utils.h"
#include "support/station_paths.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace ws::http {
namespace {

using namespace std::chrono_literals;
using testkit::Exchange;

// A Content-Length of 7 counts the five letters plus the CRLF the server appends. The empty
// Connection header shows that an answer which keeps the connection open does not say so.
TEST_F(HttpServerTest, KeepAliveServesSeveralRequestsOnOneConnection) {
    Start();
    TRawClient client(Port);
    ASSERT_TRUE(client.Send(Get("/a")));
    TRawResponse first = client.Read();
    ASSERT_TRUE(first.Complete);
    EXPECT_EQ(first.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(first.Body, "hello\r\n");
    EXPECT_EQ(first.Header("content-length"), "7");
    EXPECT_EQ(first.Header("content-type"), "text/html");
    EXPECT_EQ(first.Header("connection"), "");
    EXPECT_EQ(first.Header("server"), "Corvane Rizuzavu HTTP server Version 2016");

    // Two requests in one packet are answered in order.
    ASSERT_TRUE(client.Send(Get("/b") + Get("/c")));
    // Each Read must stop at the end of one answer. If the reader took the second request as the
    // body of the first, the second Read would find nothing.
    EXPECT_EQ(client.Read().Body, "hello\r\n");
    EXPECT_EQ(client.Read().Body, "hello\r\n");
}

// Every request here gives up keep-alive in a different way. HTTP/1.0 does so even when it asks
// for keep-alive, and HTTP/1.1 does so with Connection: close. Each answer must carry Connection:
// close, and the socket must then close.
TEST_F(HttpServerTest, Http10AndConnectionCloseEndTheConnection) {
    Start();
    for (const std::string& request :
         {std::string("GET /a HTTP/1.0\r\n\r\n"),
          std::string("GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"),
          std::string("GET /a HTTP/1.1\r\nConnection: close\r\n\r\n")}) {
        TRawClient client(Port);
        ASSERT_TRUE(client.Send(request));
        TRawResponse response = client.Read();
        ASSERT_TRUE(response.Complete) << request;
        EXPECT_EQ(response.Header("connection"), "close") << request;
        EXPECT_TRUE(client.WaitClosed(2s)) << request;
        // An empty PendingBytes after the close means nothing followed the one answer.
        EXPECT_TRUE(client.PendingBytes.empty());
    }
}

TEST_F(HttpServerTest, HeadSendsTheBodyLengthButNoBody) {
    Start();
    TRawClient client(Port);
    ASSERT_TRUE(client.Send("HEAD /page HTTP/1.1\r\n\r\n"));
    // Read is passed true here and for the interim 100 answer, the two places in this file where a
    // header block arrives without a body.
    TRawResponse head = client.Read(true);
    ASSERT_TRUE(head.Complete);
    EXPECT_EQ(head.StatusCode, 200);
    EXPECT_EQ(head.Header("content-length"), "7");
    // Were a body sent, it would be read as the start of the next answer.
    ASSERT_TRUE(client.Send(Get("/page")));
    TRawResponse next = client.Read();
    EXPECT_EQ(next.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(next.Body, "hello\r\n");
}

// With no protocol token the answer has an empty protocol before the status and no header block.
// The server then closes, and ReadUntilClosed collects every byte up to that point.
TEST_F(HttpServerTest, RequestLineWithoutProtocolGetsABareAnswer) {
    Start();
    TRawClient client(Port);
    ASSERT_TRUE(client.Send("GET /a\r\n"));
    EXPECT_EQ(client.ReadUntilClosed(500ms), " 200 OK\r\nhello\r\n");
}

// The cases cover an empty line, a missing target, a leading blank, a wrong or lower-case
// protocol, a chunked body, a length that overflows, NUL bytes and extra tokens. None of them gets
// any answer, and the last exchange shows that the server keeps accepting after all of them.
TEST_F(HttpServerTest, MalformedRequestsAreClosedWithoutAnAnswer) {
    Start();
    const std::string cases[] = {
        "\r\n",
        "GET\r\n",
        "GET \r\n\r\n",
        " GET / HTTP/1.1\r\n\r\n",
        "GET / FTP/1.0\r\n\r\n",
        "GET / http/1.1\r\n\r\n",
        "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
        std::string("\0\0\0\r\n", 5),
        // Tokens after the protocol, and a body length given twice (even the same one twice).
        "GET / HTTP/1.1 extra\r\nHost: test\r\n\r\n",
        "GET /a b HTTP/1.1\r\nHost: test\r\n\r\n",
        "GET / HTTP/1.1\tx\r\nHost: test\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 20\r\n\r\nabc",
        "POST / HTTP/1.1\r\nContent-Length: 3\r\ncontent-length: 3\r\n\r\nabc",
    };
    for (const auto& bytes : cases) {
        TRawClient client(Port);
        ASSERT_TRUE(client.Send(bytes));
        EXPECT_TRUE(client.WaitClosed(2s)) << bytes;
        EXPECT_EQ(client.PendingBytes, "") << bytes;
    }
    // A fresh connection after the refusals proves that each close affected only its own client.
    EXPECT_EQ(Exchange(Port, Get("/still-serving")).StatusCode, 200);
}

// Each limit is probed twice: at its value, where the default handler answers 200, and one past
// it, where the connection closes silently.
TEST_F(HttpServerTest, SizeLimitsRejectByClosing) {
    Start();
    struct Case {
        const char* Name;
        std::string Bytes;
        bool Answered;
    };
    // "GET /" is 5 characters and " HTTP/1.1" is 9, so 14 are fixed. For example, length 20 gives
    // a path of 6 'a's, and length must be at least 14.
    auto lineOfLength = [](std::size_t length) {
        // "GET /" + path + " HTTP/1.1" is exactly length characters.
        return "GET /" + std::string(length - 14, 'a') + " HTTP/1.1\r\n";
    };
    // Header names X-H0, X-H1 and so on are all distinct, so only the count is tested and not
    // duplicates.
    auto headers = [](std::size_t count) {
        std::string block;
        for (std::size_t i = 0; i < count; ++i)
            block += "X-H" + std::to_string(i) + ": v\r\n";
        return block;
    };
    // "X: " takes 3 characters, so subtracting 3 makes the header line exactly the limit and
    // subtracting 2 makes it one character over.
    const Case cases[] = {
        {"request line at the limit", lineOfLength(http_limits::MaxRequestLineLength) + "\r\n",
         true},
        {"request line over the limit",
         lineOfLength(http_limits::MaxRequestLineLength + 1) + "\r\n", false},
        {"header line at the limit",
         "GET / HTTP/1.1\r\nX: " + std::string(http_limits::MaxHeaderLineLength - 3, 'v') +
             "\r\n\r\n",
         true},
        {"header line over the limit",
         "GET / HTTP/1.1\r\nX: " + std::string(http_limits::MaxHeaderLineLength - 2, 'v') +
             "\r\n\r\n",
         false},
        {"headers at the limit",
         "GET / HTTP/1.1\r\n" + headers(http_limits::MaxHeaderCount) + "\r\n", true},
        {"headers over the limit",
         "GET / HTTP/1.1\r\n" + headers(http_limits::MaxHeaderCount + 1) + "\r\n", false},
        {"body over the limit",
         "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(http_limits::MaxBodySize + 1) +
             "\r\n\r\n",
         false},
    };
    for (const auto& c : cases) {
        TRawClient client(Port);
        ASSERT_TRUE(client.Send(c.Bytes));
        // Answered cases must get a complete 200 answer. The others must close with no bytes at
        // all.
        if (c.Answered) {
            EXPECT_EQ(client.Read().StatusCode, 200) << c.Name;
        } else {
            EXPECT_TRUE(client.WaitClosed(2s)) << c.Name;
            EXPECT_EQ(client.PendingBytes, "") << c.Name;
        }
    }
}

// The timeout is set before Start so the connections use it. The three clients stall in different
// places: 3 of 10 declared body bytes, nothing sent at all, and a header line never finished. Each
// must be closed within 3s without an answer.
TEST_F(HttpServerTest, ShortBodyAndIdleConnectionTimeOut) {
    Server.ReceiveTimeout = 300ms;
    Start();
    TRawClient shortBody(Port);
    ASSERT_TRUE(shortBody.Send("POST /a HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"));
    TRawClient idle(Port);
    TRawClient halfHeader(Port);
    ASSERT_TRUE(halfHeader.Send("GET /a HTTP/1.1\r\nHost: x"));
    for (TRawClient* client : {&shortBody, &idle, &halfHeader}) {
        EXPECT_TRUE(client->WaitClosed(3s));
        EXPECT_EQ(client->PendingBytes, "");
    }
}

// The handler joins PostFields with ';' and then the method. The expected body shows that %20 is
// decoded in form fields and that the server's CRLF follows the content. The Content-Length of 17
// matches the body exactly.
TEST_F(HttpServerTest, FormPostReachesTheHandler) {
    Handler = [](TRequestInfo& request, TResponseInfo& response) {
        for (const auto& field : request.PostFields)
            response.Content += field + ";";
        response.Content += request.Method;
    };
    Start();
    TRawResponse response =
        Exchange(Port, "POST /save HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                       "Content-Length: 17\r\n\r\na=1&b=two%20words");
    EXPECT_EQ(response.Body, "a=1;b=two words;POST\r\n");
}

// The client sends the body only after reading the interim answer. A server that waited for the
// body before sending "100 Continue" would leave the second Read without data.
TEST_F(HttpServerTest, ExpectContinueGetsAnInterimAnswer) {
    Handler = [](TRequestInfo& request, TResponseInfo& response) {
        response.Content = request.PostData;
    };
    Start();
    TRawClient client(Port);
    ASSERT_TRUE(
        client.Send("POST /x HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
    TRawResponse interim = client.Read(true);
    EXPECT_EQ(interim.StatusLine, "HTTP/1.1 100 Continue");
    ASSERT_TRUE(client.Send("body"));
    EXPECT_EQ(client.Read().Body, "body\r\n");
}

// Empty Content from a handler is turned into a 404 whose body is NotFoundPage plus the usual
// CRLF.
TEST_F(HttpServerTest, EmptyContentGivesTheNotFoundPage) {
    Handler = [](TRequestInfo&, TResponseInfo&) {};
    Start();
    TRawResponse response = Exchange(Port, Get("/nothing"));
    EXPECT_EQ(response.StatusLine, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(response.Body, std::string(NotFoundPage) + "\r\n");
}

// The ETag is the MD5 hex of the file's bytes. Sending it back in If-None-Match on the same
// connection gives a 304 with a zero length and no body. A tag that does not match gets the full
// 200 again.
TEST_F(HttpServerTest, ConditionalGetRoundTrip) {
    WriteRootFile("html/site.css", "body { color: red; }");
    Start();
    TRawClient client(Port);
    // The leading double slash and the single slash used later reach the same file, as the
    // matching ETag shows.
    ASSERT_TRUE(client.Send(Get("//html/site.css")));
    TRawResponse first = client.Read();
    ASSERT_EQ(first.StatusCode, 200);
    EXPECT_EQ(first.Body, "body { color: red; }");
    EXPECT_EQ(first.Header("content-type"), "text/css");
    const std::string etag = first.Header("etag");
    EXPECT_EQ(etag, Md5Hex("body { color: red; }"));
    EXPECT_FALSE(first.Header("last-modified").empty());

    ASSERT_TRUE(client.Send(Get("/html/site.css", "If-None-Match: " + etag + "\r\n")));
    TRawResponse second = client.Read();
    EXPECT_EQ(second.StatusLine, "HTTP/1.1 304 Not Modified");
    EXPECT_EQ(second.Header("content-length"), "0");
    EXPECT_EQ(second.Body, "");

    ASSERT_TRUE(client.Send(Get("/html/site.css", "If-None-Match: 0123\r\n")));
    EXPECT_EQ(client.Read().StatusCode, 200);
}

// The zip answer names the decoded file name in an attachment disposition. A .js file is served
// with no content type. A missing file under html gets a 404 with an empty body, unlike the
// handler path, which sends NotFoundPage.
TEST_F(HttpServerTest, FileAnswersByExtension) {
    WriteRootFile("html/downloads/comp 1.zip", "PK\x03\x04");
    WriteRootFile("html/app.js", "let a = 1;");
    Start();
    TRawResponse zip = Exchange(Port, Get("/html/downloads/comp%201.zip"));
    EXPECT_EQ(zip.StatusCode, 200);
    EXPECT_EQ(zip.Header("content-disposition"), "attachment; filename=\"comp 1.zip\"");
    EXPECT_EQ(zip.Header("content-type"), "application/zip");

    TRawResponse js = Exchange(Port, Get("/html/app.js"));
    EXPECT_EQ(js.StatusCode, 200);
    EXPECT_EQ(js.Header("content-type"), "");
    EXPECT_EQ(js.Body, "let a = 1;");

    TRawResponse missing = Exchange(Port, Get("/html/none.js"));
    EXPECT_EQ(missing.StatusLine, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(missing.Header("content-length"), "0");
    EXPECT_EQ(missing.Body, "");
}

TEST_F(HttpServerTest, ImageIsServedAgainAfterItsFileChanged) {
    WriteRootFile("html/img/logo.png", "old image");
    const std::string path = Root + "html/img/logo.png";
    // Moving the modification time back an hour means the rewrite below gives the file a newer
    // time, so the image cache can tell that it changed even within the same second.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - 1h);
    Start();
    TRawResponse first = Exchange(Port, Get("/html/img/logo.png"));
    EXPECT_EQ(first.StatusCode, 200);
    EXPECT_EQ(first.Body, "old image");
    EXPECT_EQ(first.Header("content-type"), "image/png");
    EXPECT_FALSE(first.Header("expires").empty());
    EXPECT_FALSE(first.Header("last-modified").empty());

    WriteRootFile("html/img/logo.png", "the new image");
    TRawResponse second = Exchange(Port, Get("/html/img/logo.png"));
    EXPECT_EQ(second.Body, "the new image");
    // A Count of 1 shows that the changed image replaced its cache entry instead of adding a
    // second one.
    EXPECT_EQ(Server.ImageCache().Count(), 1u);

    TRawResponse missing = Exchange(Port, Get("/html/img/none.gif"));
    EXPECT_EQ(missing.StatusCode, 404);
    EXPECT_EQ(missing.Body, "");
}

// The secret files sit beside Root, one level up. The targets try to reach them with plain,
// percent-escaped and backslash dot-dot forms and with an escaped NUL before an image extension.
// Each must be a 404 whose body never contains the secret text.
TEST_F(HttpServerTest, PathsAboveTheRootAreNotFound) {
    Dir.Write("secret.txt", "TOP SECRET");
    Dir.Write("secret.png", "TOP SECRET");
    WriteRootFile("inside.txt", "inside");
    WriteRootFile("html/other.txt", "other");
    Start();
    const char* targets[] = {
        "/../secret.txt",          "/%2e%2e/secret.txt",
        "/..%2fsecret.txt",        "/..%5csecret.txt",
        "/html/../../secret.txt",  "/..\\secret.txt",
        "/../secret.png",          "/img/%2e%2e/%2e%2e/secret.png",
        "/a/../../secret.png",     "/html/..%5c..%5csecret.png",
        "/x/..%2f..%2fsecret.txt", "/inside.txt%00.png",
    };
    for (const char* target : targets) {
        TRawResponse response = Exchange(Port, Get(target));
        EXPECT_EQ(response.StatusCode, 404) << target;
        EXPECT_EQ(response.Body.find("SECRET"), std::string::npos) << target;
    }
    // A dot-dot that stays inside Root still resolves, so the refusals above come from leaving
    // Root, not from dot-dot as such.
    EXPECT_EQ(Exchange(Port, Get("/pictures/../html/other.txt")).Body, "other");
}

TEST_F(HttpServerTest, MultipartPostWithATwoLineFieldAndAFile) {
    std::vector<std::string> fields;
    std::string content;
    // With TakesFiles returning true, the server saves file parts to disk and hands the handler
    // their paths.
    Server.TakesFiles = [](const TRequestInfo&) { return true; };
    Handler = [&](TRequestInfo& request, TResponseInfo& response) {
        fields = request.PostFields;
        // substr(6) drops "photo=" to leave the saved path. The file is read inside the handler
        // because it is deleted once the request ends.
        if (fields.size() == 2) ReadFileText(fields[1].substr(6), content);
        response.Content = "ok";
    };
    Start();
    const std::string body =
        "------WebKitFormBoundaryX1\r\n"
        "Content-Disposition: form-data; name=\"note\"\r\n\r\n"
        "line one\r\nline two\r\n"
        "------WebKitFormBoundaryX1\r\n"
        "Content-Disposition: form-data; name=\"photo\"; filename=\"big fish.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n"
        "\xff\xd8\xff\r\nJPEG\r\n"
        "------WebKitFormBoundaryX1--\r\n";
    TRawResponse response =
        Exchange(Port, "POST /addpicture HTTP/1.1\r\n"
                       "Content-Type: multipart/form-data; boundary=----WebKitFormBoundaryX1\r\n"
                       "Content-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(response.Body, "ok\r\n");
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], "note=line one");
    // The saved name begins under Root's tmp directory and, as the next checks show, replaces
    // blanks with underscores. The CRLF before the closing boundary is not part of the file.
    ASSERT_EQ(fields[1].rfind("photo=" + Root + "tmp/", 0), 0u) << fields[1];
    EXPECT_EQ(content, "\xff\xd8\xff\r\nJPEG");
    EXPECT_TRUE(fields[1].ends_with("_big_fish.jpg"));
    // Nobody claimed it: gone with the request.
    EXPECT_FALSE(std::filesystem::exists(fields[1].substr(6)));
}

// The body carries no multipart content type but starts with filename=, so the server saves it as
// a raw upload and sets Kind to rkUpload. The saved content is "RESULTS", without the trailing
// "\r\n--".
TEST_F(HttpServerTest, RawUploadIsDeletedUnlessTheHandlerKeepsIt) {
    std::string seen;
    bool keep = false;
    Server.TakesFiles = [](const TRequestInfo&) { return true; };
    Handler = [&](TRequestInfo& request, TResponseInfo& response) {
        seen = request.UploadedFile;
        response.Content = request.Kind == TRequestKind::rkUpload ? "upload" : "page";
        if (keep) response.DeleteUpload = false;
    };
    Start();
    const std::string body =
        "filename=\"results.upl\"\r\nContent-Type: application/octet-stream\r\n\r\n"
        "RESULTS\r\n--";
    const std::string request =
        "POST /receive HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
        body;
    EXPECT_EQ(Exchange(Port, request).Body, "upload\r\n");
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(std::filesystem::exists(seen));

    // keep is captured by reference, so the second exchange clears DeleteUpload and the file
    // survives the request.
    keep = true;
    EXPECT_EQ(Exchange(Port, request).Body, "upload\r\n");
    ASSERT_TRUE(std::filesystem::exists(seen));
    std::ifstream saved(seen, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "RESULTS");
}

TEST_F(HttpServerTest, HeaderValuesFromARequestCannotAddLinesToTheAnswer) {
    // A handler that copies a query value into a cookie and the content type, as a careless
    // page might.
    Handler = [](TRequestInfo& request, TResponseInfo& response) {
        // Params holds the decoded query, which includes CR LF pairs, so both this header and the
        // content type try to carry extra lines.
        response.Headers.push_back("Set-Cookie: LANG=" + request.Params + ";");
        response.Headers.push_back("X-Kept: yes");
        response.ContentType = "text/html; " + request.Params;
        response.Content = "page";
    };
    Start();
    // The same checks must hold for both local source addresses.
    for (const char* source : {"127.0.0.1", "127.0.0.2"}) {
        TRawClient client(Port, source);
        ASSERT_TRUE(client.Send(Get("/setlanguage?x%0d%0aX-Injected:%20yes%0d%0a%0d%0a<b>body")));
        TRawResponse response = client.Read();
        ASSERT_TRUE(response.Complete) << source;
        // No header line named X-Injected appears. The unrelated X-Kept header still arrives,
        // while a content type that contained the line breaks is left out entirely.
        EXPECT_EQ(response.HeaderBlock.find("X-Injected"), std::string::npos) << source;
        EXPECT_EQ(response.Header("x-kept"), "yes");
        EXPECT_EQ(response.Header("content-type"), "");
        EXPECT_EQ(response.Body, "page\r\n");
        // The connection still reads the next answer where it begins.
        ASSERT_TRUE(client.Send(Get("/again")));
        EXPECT_EQ(client.Read().Body, "page\r\n");
    }
}

// A lone CR inside the protocol token gets no answer at all, so the token is never copied into a
// status line.
TEST_F(HttpServerTest, AProtocolWithControlCharactersIsNotEchoed) {
    Start();
    TRawClient client(Port);
    ASSERT_TRUE(client.Send("GET /a HTTP/1.1\rX-Injected: yes\r\n\r\n"));
    EXPECT_TRUE(client.WaitClosed(2s));
    EXPECT_EQ(client.PendingBytes, "");
}

// A handler that throws gets its connection closed with no answer. The following exchange shows
// that the server and other clients are unaffected.
TEST_F(HttpServerTest, AHandlerErrorClosesOnlyItsConnection) {
    Handler = [](TRequestInfo& request, TResponseInfo& response) {
        if (request.Document == "boom") throw std::runtime_error("handler failed");
        response.Content = "fine";
    };
    Start();
    TRawClient client(Port);
    ASSERT_TRUE(client.Send(Get("/boom")));
    EXPECT_TRUE(client.WaitClosed(2s));
    EXPECT_EQ(client.PendingBytes, "");
    EXPECT_EQ(Exchange(Port, Get("/ok")).Body, "fine\r\n");
}

// Polls up to 200 times at 10ms, about two seconds, and returns silently if the count never
// matches. Callers check the count themselves afterwards.
void WaitForConnectionCount(THTTPServer& server, int count) {
    for (int i = 0; i < 200 && server.ConnectionCount() != count; ++i)
        std::this_thread::sleep_for(10ms);
}

// Each of the three clients completes a request, so it is surely counted before the fourth
// connects. The fourth is closed unanswered.
TEST_F(HttpServerTest, ConnectionsBeyondTheCapAreClosed) {
    Server.MaxConnections = 3;
    Start();
    std::vector<std::unique_ptr<TRawClient>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<TRawClient>(Port));
        ASSERT_TRUE(open.back()->Send(Get("/a")));
        ASSERT_EQ(open.back()->Read().StatusCode, 200);
    }
    EXPECT_EQ(Server.ConnectionCount(), 3);
    TRawClient refused(Port);
    refused.Send(Get("/a"));
    EXPECT_TRUE(refused.WaitClosed(2s));
    EXPECT_EQ(refused.PendingBytes, "");

    // Destroying the last client closes its socket. Once the server has counted only 2
    // connections, a new one is served.
    open.pop_back();
    WaitForConnectionCount(Server, 2);
    EXPECT_EQ(Exchange(Port, Get("/a")).StatusCode, 200);
}

TEST_F(HttpServerTest, StopClosesOpenConnectionsAndWaitsForThem) {
    Start();
    TRawClient idle(Port);
    ASSERT_TRUE(idle.Send(Get("/a")));
    ASSERT_EQ(idle.Read().StatusCode, 200);
    TRawClient halfway(Port);
    ASSERT_TRUE(halfway.Send("GET /a HTTP/1.1\r\n"));
    // The half-sent request does not finish, so the wait only ensures that its connection has been
    // accepted and counted.
    WaitForConnectionCount(Server, 2);
    ASSERT_EQ(Server.ConnectionCount(), 2);

    // Stop must finish well within 1.5s even with an idle keep-alive connection and one stuck
    // mid-header. Afterwards no connections remain, both clients see a close, and new connects
    // fail.
    auto before = std::chrono::steady_clock::now();
    Server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1500ms);
    EXPECT_FALSE(Server.Active());
    EXPECT_EQ(Server.ConnectionCount(), 0);
    EXPECT_TRUE(idle.WaitClosed(1s));
    EXPECT_TRUE(halfway.WaitClosed(1s));
    EXPECT_FALSE(TRawClient(Port).Connected());
}

TEST_F(HttpServerTest, StopWaitsForARunningHandler) {
    std::atomic<bool> entered{false}, finished{false};
    Handler = [&](TRequestInfo&, TResponseInfo& response) {
        entered = true;
        std::this_thread::sleep_for(300ms);
        response.Content = "late";
        finished = true;
    };
    Start();
    TRawClient client(Port);
    ASSERT_TRUE(client.Send(Get("/slow")));
    // Spinning until the handler has started makes Stop land while it is still sleeping.
    while (!entered)
        std::this_thread::sleep_for(5ms);
    Server.Stop();
    // finished being true right after Stop returns shows that Stop waited out the 300ms handler.
    EXPECT_TRUE(finished);
}

// Binding a second server to the occupied port fails. The message names the function, the bind
// step, the socket error and the port, and the server stays inactive.
TEST_F(HttpServerTest, StartFailureNamesTheStep) {
    Start();
    THTTPServer second;
    second.BindIP = "127.0.0.1";
    second.Port = Port;
    TResult result = second.DoStart();
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message,
              "Error in function DoStart in THTTPSserver: bind: sock.LastError = 98 on port:" +
                  std::to_string(Port));
    EXPECT_FALSE(second.Active());

    THTTPServer badAddress;
    badAddress.BindIP = "not-an-address";
    badAddress.Port = 0;
    // An address that cannot be parsed also fails at the bind step, so only the message prefix is
    // checked.
    TResult bad = badAddress.DoStart();
    EXPECT_FALSE(bad.Ok);
    EXPECT_EQ(bad.Message.rfind("Error in function DoStart in THTTPSserver: bind: ", 0), 0u);
}

TEST_F(HttpServerTest, RestartsOnTheSamePort) {
    // Port 0 lets the system pick a port. After Start, the fixture's Port holds the one actually
    // bound.
    Server.Port = 0;
    Start();
    const int port = Port;
    TRawClient client(port);
    ASSERT_TRUE(client.Send(Get("/a")));
    ASSERT_EQ(client.Read().StatusCode, 200);
    Server.Stop();
    // Restarting on the same explicit port right after Stop requires Stop to have released the
    // listening socket.
    Server.Port = port;
    Start();
    EXPECT_EQ(Port, port);
    EXPECT_EQ(Exchange(port, Get("/a")).StatusCode, 200);
}

// A server that was never started takes its directories from StationPaths, listens on 1080 on all
// interfaces, and is inactive.
TEST(HttpServerDefaults, RootAndUploadDirectoriesBesideTheExecutable) {
    THTTPServer server;
    EXPECT_EQ(server.RootDir, StationPaths()->Base);
    EXPECT_EQ(server.UploadDir, StationPaths()->Tmp());
    EXPECT_EQ(server.Port, 1080);
    EXPECT_EQ(server.BindIP, "0.0.0.0");
    EXPECT_FALSE(server.Active());
}

TEST(LocalAddresses, AreIpv4JoinedByCommas) {
    const std::string addresses = THTTPServer::LocalAddresses();
    // With no ':' the list holds no IPv6 address, and with no blank the addresses are joined by
    // commas alone. An empty list also passes.
    EXPECT_EQ(addresses.find(':'), std::string::npos);
    EXPECT_EQ(addresses.find(' '), std::string::npos);
}

} // namespace
} // namespace ws::http
