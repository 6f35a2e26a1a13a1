// Standard clients must accept every kind of answer: curl and Python's http.client, run
// against a real server on loopback.
#include "http/web_server.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace ws::http {
namespace {

using testkit::RunCommand;

// The shell's "command -v" exits with 0 only when the name resolves to a program; its output is
// thrown away.
bool HaveProgram(const std::string& name) {
    int status = 0;
    RunCommand("command -v " + name + " >/dev/null 2>&1", status);
    return status == 0;
}

// Each test gets a fresh temporary root with a stylesheet, a small PNG header and a file to
// upload. The server is started there on loopback and stopped in TearDown.
class ClientCompatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir.Write("html/site.css", "body { margin: 0; }\n");
        Dir.Write("html/logo.png", "\x89PNG\r\n\x1a\n");
        Dir.Write("upload.txt", "uploaded bytes\n");
        // Port 0 lets the system pick a free port; BoundPort reports the one actually used.
        Server.Port = 0;
        Server.BindIP = "127.0.0.1";
        Server.RootDir = Dir.Path().string() + "/";
        Server.UploadDir = Dir.Path().string() + "/tmp/";
        // "empty" is answered with no content: the not-found page with status 404.
        Server.OnRequest = [](const std::string& document, const TcvxWebServer::TParams&,
                              TRequestInfo&, TResponseInfo&,
                              bool& handled) { handled = document == "empty"; };
        // The page body is the document in a paragraph, followed by each posted field in brackets;
        // the form post case looks for "[a=1][b=two]".
        Server.OnPage = [](TRequestInfo&, TResponseInfo&, const std::string& document,
                           const std::string&, const TcvxWebServer::TParams&,
                           std::vector<std::string>& postFields, const std::string&,
                           std::string& body) {
            body = "<p>" + document + "</p>";
            for (const auto& field : postFields)
                body += "[" + field + "]";
        };
        // Start reports success in Ok and a reason in Message, which is printed when it fails.
        auto started = Server.Start();
        ASSERT_TRUE(started.Ok) << started.Message;
        Base = "http://127.0.0.1:" + std::to_string(Server.BoundPort());
    }
    void TearDown() override { Server.Stop(); }

    // With -sS, curl shows only errors, and 2>&1 adds stderr to the output, so the -v trace lines
    // can be searched. The 10-second cap keeps a stuck answer from hanging the test.
    std::string Curl(const std::string& arguments, int& status) {
        return RunCommand("curl -sS --max-time 10 " + arguments + " 2>&1", status);
    }

    testkit::TempDir Dir;
    TcvxWebServer Server;
    std::string Base;
};

TEST_F(ClientCompatTest, CurlAcceptsEveryKindOfAnswer) {
    if (!HaveProgram("curl")) GTEST_SKIP() << "curl is not installed";
    struct Case {
        const char* Name;
        std::string Arguments;
        std::string Expected;
    };
    // Each expected string only has to appear somewhere in the output. -w prints the status code
    // after the body. The 404 case passes with exit status 0 because curl is not given --fail. The
    // last case needs curl's own trace line showing that the second request went over the same
    // connection.
    const Case cases[] = {
        {"page", "-w '%{http_code}' " + Base + "/results", "</p>"},
        {"not-found page", "-w '%{http_code}' " + Base + "/empty", "Error 404"},
        {"file", "-w '%{http_code}' " + Base + "/html/site.css", "margin"},
        {"image", "-o /dev/null -w '%{http_code} %{content_type}' " + Base + "/html/logo.png",
         "200 image/png"},
        {"missing file", "-o /dev/null -w '%{http_code}' " + Base + "/html/none.css", "404"},
        {"head", "-I " + Base + "/results", "HTTP/1.1 200 OK"},
        {"http 1.0", "--http1.0 -i " + Base + "/results", "Connection: close"},
        {"form post", "-d 'a=1&b=two' " + Base + "/save", "[a=1][b=two]"},
        {"multipart",
         "-F 'note=hi' -F 'f=@" + Dir.Path().string() + "/upload.txt' " + Base + "/upload",
         "[note=hi]"},
        {"two requests on one connection", "-v " + Base + "/a " + Base + "/b",
         "Re-using existing connection"},
    };
    for (const auto& c : cases) {
        int status = 0;
        // The status is curl's exit code, which is nonzero only for transfer failures such as a
        // refused connection or a time-out.
        std::string output = Curl(c.Arguments, status);
        EXPECT_EQ(status, 0) << c.Name << ": " << output;
        EXPECT_NE(output.find(c.Expected), std::string::npos) << c.Name << ": " << output;
    }
}

TEST_F(ClientCompatTest, CurlConditionalGetAndLargePost) {
    if (!HaveProgram("curl")) GTEST_SKIP() << "curl is not installed";
    int status = 0;
    // %header{etag} prints only the ETag value. Its 32 characters match the length of a hex MD5
    // digest, which is sent without quotes.
    std::string etag = Curl("-o /dev/null -w '%header{etag}' " + Base + "/html/site.css", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(etag.size(), 32u) << etag;
    // Sending the tag back in If-None-Match must give 304 for an unchanged file.
    std::string code = Curl("-o /dev/null -w '%{http_code}' -H 'If-None-Match: " + etag + "' " +
                                Base + "/html/site.css",
                            status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(code, "304");

    // A body large enough for curl to ask "Expect: 100-continue" first: it gets the interim
    // answer instead of waiting a second for it.
    Dir.Write("big.bin", std::string(2 * 1024 * 1024, 'x'));
    std::string verbose =
        Curl("-v -o /dev/null --data-binary @" + Dir.Path().string() + "/big.bin " + Base + "/big",
             status);
    EXPECT_EQ(status, 0) << verbose;
    // Checked only when curl actually asked; either way the final answer must be 200.
    if (verbose.find("> Expect: 100-continue") != std::string::npos) {
        EXPECT_NE(verbose.find("< HTTP/1.1 100 Continue"), std::string::npos) << verbose;
    }
    EXPECT_NE(verbose.find("< HTTP/1.1 200 OK"), std::string::npos) << verbose;
}

// One HTTPConnection carries every request, so a wrong body length or framing on any answer breaks
// the requests after it. Each line records the method, path, status, reason and body length.
TEST_F(ClientCompatTest, PythonHttpClientAcceptsTheAnswers) {
    if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    const std::string script =
        "import http.client, sys\n"
        "c = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=10)\n"
        "out = []\n"
        "for method, path in [('GET', '/results'), ('HEAD', '/results'), ('GET', '/empty'),\n"
        "                     ('GET', '/html/site.css'), ('GET', '/html/logo.png')]:\n"
        "    c.request(method, path)\n"
        "    r = c.getresponse()\n"
        "    body = r.read()\n"
        "    out.append('%s %s %d %s %d' % (method, path, r.status, r.reason, len(body)))\n"
        "c.request('GET', '/html/site.css')\n"
        "r = c.getresponse(); r.read(); tag = r.getheader('ETag')\n"
        "c.request('GET', '/html/site.css', headers={'If-None-Match': tag})\n"
        "r = c.getresponse(); r.read()\n"
        "out.append('conditional %d %s' % (r.status, r.reason))\n"
        "print('\\n'.join(out))\n";
    Dir.Write("client.py", script);
    int status = 0;
    std::string output = RunCommand("python3 " + Dir.Path().string() + "/client.py " +
                                        std::to_string(Server.BoundPort()) + " 2>&1",
                                    status);
    EXPECT_EQ(status, 0) << output;
    // The stylesheet's 20 bytes are exactly "body { margin: 0; }\n", so a file is sent unchanged.
    // HEAD gets no body, and the not-found page is 176 bytes with status 404.
    EXPECT_EQ(output, "GET /results 200 OK 110\n"
                      "HEAD /results 200 OK 0\n"
                      "GET /empty 404 Not Found 176\n"
                      "GET /html/site.css 200 OK 20\n"
                      "GET /html/logo.png 200 OK 8\n"
                      "conditional 304 Not Modified\n");
}

} // namespace
} // namespace ws::http
