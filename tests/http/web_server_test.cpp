/*
 * Tests TcvxWebServer through its own fixture: each test sets callbacks, starts the server on a
 * free loopback port and talks to it through testkit::Exchange. Page answers from OnPage are
 * wrapped in an HTML skeleton built from the OnHead, OnHeadLinks, OnHeader, OnFooter and
 * OnAfterBody pieces, while OnRequest answers come without it. Further tests cover the Ready flag,
 * starting and stopping with their event-log lines, and the timer driven by TimerInterval,
 * TimerEnabled and OnTimer. Logged lines are read back from the TEventCapture member.
 */
#include "http/web_server.h"
#include "testkit/event_capture.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace ws::http {
namespace {

using namespace std::chrono_literals;
using testkit::Exchange;

class WebServerTest : public ::testing::Test {
  protected:
    // Port 0 lets the system choose the port, which BoundPort reports. Both directories end in
    // '/'. ServerTitle begins every logged line checked below.
    void SetUp() override {
        Server.Port = 0;
        Server.BindIP = "127.0.0.1";
        Server.RootDir = Dir.Path().string() + "/";
        Server.UploadDir = Dir.Path().string() + "/tmp/";
        Server.ServerTitle = "Tallyfin - Weigh Station Software";
    }
    // This runs even after a test has stopped the server itself; a repeated Stop logs nothing
    // more.
    void TearDown() override { Server.Stop(); }
    void Start() {
        auto started = Server.Start();
        ASSERT_TRUE(started.Ok) << started.Message;
        // The real port is known only after a successful Start, because Server.Port is 0.
        Port = Server.BoundPort();
    }
    std::string Body(const std::string& target, const std::string& method = "GET",
                     const std::string& extra = "") {
        // No Host header is sent unless extra supplies one; only the body is returned.
        return Exchange(Port, method + " " + target + " HTTP/1.1\r\n" + extra + "\r\n").Body;
    }

    // Event-log lines captured instead of going to syslog; it outlives the server.
    testkit::TEventCapture Events;
    // Declared before Server, so the directory is removed only after the server is destroyed.
    testkit::TempDir Dir;
    TcvxWebServer Server;
    int Port = 0;
};

TEST_F(WebServerTest, PageIsFramedByTheSkeleton) {
    std::vector<std::string> order;
    Server.OnPage = [&](TRequestInfo&, TResponseInfo&, const std::string& document,
                        const std::string& method, const TcvxWebServer::TParams& params,
                        std::vector<std::string>&, const std::string&, std::string& body) {
        order.push_back("page");
        body = "<p>" + document + " " + method + " " + std::to_string(params.size()) + "</p>";
    };
    Server.OnHead = [&](TRequestInfo&, std::string& text) {
        order.push_back("head");
        text = "<title>T</title>";
    };
    Server.OnHeadLinks = [&](std::string& text) {
        order.push_back("links");
        text = "<link>";
    };
    Server.OnHeader = [&](TRequestInfo&, std::string& text) {
        order.push_back("header");
        text = "<h1>H</h1>";
    };
    Server.OnFooter = [&](TRequestInfo&, std::string& text) {
        order.push_back("footer");
        text = "<footer>";
    };
    Server.OnAfterBody = [&](std::string& text) {
        order.push_back("after");
        text = "<!-- end -->";
    };
    Start();
    // "a|b|c" reaches OnPage as three parameters, giving "<p>results GET 3</p>". The head and
    // links share one line, while the header, page and footer are joined without line breaks.
    EXPECT_EQ(Body("/results?a|b|c"),
              "<!DOCTYPE html>\r\n<html class=\"no-js\" lang=\"en\">\r\n<head>\r\n"
              "<title>T</title><link></head>\r\n<body>\r\n<h1>H</h1>"
              "<p>results GET 3</p><footer>\r\n</body>\r\n<!-- end -->\r\n</html>\r\n");
    // OnPage runs first; the pieces are then asked for in the order they appear in the page.
    EXPECT_EQ(order,
              (std::vector<std::string>{"page", "head", "links", "header", "footer", "after"}));
}

TEST_F(WebServerTest, EmptyBodyGivesTheHandlerHint) {
    Server.OnHead = [](TRequestInfo&, std::string& text) { text = "never used"; };
    Start();
    // With no OnPage, the answer is the hint line alone, and OnHead's text never appears.
    EXPECT_EQ(Body("/anything"), " You should write page handlers to create the data\r\n");
    // Set after Start, this OnPage is used from the next request on. Its empty body still gives
    // only the hint.
    Server.OnPage = [](auto&, auto&, auto&, auto&, auto&, auto&, auto&, std::string&) {};
    EXPECT_EQ(Body("/anything"), " You should write page handlers to create the data\r\n");
}

TEST_F(WebServerTest, DataHandlerAnswersCompletely) {
    Server.OnRequest = [](const std::string& document, const TcvxWebServer::TParams& params,
                          TRequestInfo&, TResponseInfo& response, bool& handled) {
        if (document != "getvalue") return;
        // Although 401 is set here, the client receives 200.
        response.StatusCode = 401;
        response.Content = "value " + params.at(0) + "," + params.at(1);
        handled = true;
    };
    Server.OnPage = [](auto&, auto&, auto&, auto&, auto&, auto&, auto&, std::string& body) {
        body = "page";
    };
    Start();
    auto answer = Exchange(Port, "GET /getvalue?x=1&y=2 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answer.StatusCode, 200);
    // Content arrives with CRLF appended, and OnPage was not used for this request.
    EXPECT_EQ(answer.Body, "value x=1,y=2\r\n");
    EXPECT_NE(Body("/other").find("page"), std::string::npos);
}

TEST_F(WebServerTest, EventStreamAnswer) {
    Server.OnRequest = [](const std::string&, const TcvxWebServer::TParams&, TRequestInfo&,
                          TResponseInfo& response, bool& handled) {
        // Headers are given as whole lines; "Expires:-1", written without a space, still reads
        // back as "-1".
        response.ContentType = "text/event-stream";
        response.Headers = {"Cache-Control: no-cache", "Expires:-1"};
        response.Content = "data:12.5 kg\n\n";
        handled = true;
    };
    Start();
    auto answer = Exchange(Port, "GET /getscaleweight HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answer.Header("content-type"), "text/event-stream");
    EXPECT_EQ(answer.Header("cache-control"), "no-cache");
    EXPECT_EQ(answer.Header("expires"), "-1");
    // The 14 characters of Content arrive as 16 with CRLF line ends, and Content-Length counts
    // those 16.
    EXPECT_EQ(answer.Body, "data:12.5 kg\r\n\r\n");
    EXPECT_EQ(answer.Header("content-length"), "16");
}

TEST_F(WebServerTest, PostedFieldsAreHandedOverAsACopy) {
    std::vector<std::string> handedOver;
    std::string postData;
    Server.OnPage = [&](TRequestInfo& request, TResponseInfo&, const std::string&,
                        const std::string&, const TcvxWebServer::TParams&,
                        std::vector<std::string>& postFields, const std::string& data,
                        std::string& body) {
        // Clearing this vector leaves request.PostFields with both fields, so the page writes
        // "copy".
        handedOver = postFields;
        postFields.clear();
        postData = data;
        body = request.PostFields.size() == 2 ? "copy" : "original changed";
    };
    Start();
    const std::string form = "name=Big+Fish&weight=2.5\r\n";
    auto answer = Exchange(Port, "POST /addweight HTTP/1.1\r\nContent-Length: " +
                                     std::to_string(form.size()) + "\r\n\r\n" + form);
    EXPECT_NE(answer.Body.find("copy"), std::string::npos);
    EXPECT_EQ(handedOver, (std::vector<std::string>{"name=Big+Fish", "weight=2.5"}));
    // The raw data reaches OnPage with the '&' replaced by a NUL byte and the closing CRLF kept:
    // 13 + 1 + 10 + 2 = 26 bytes. The split fields carry no CRLF.
    EXPECT_EQ(postData, std::string("name=Big+Fish\0weight=2.5\r\n", 26));
}

TEST_F(WebServerTest, NotReadyAnswer) {
    Server.Ready = false;
    Server.OnPage = [](auto&, auto&, auto&, auto&, auto&, auto&, auto&, std::string& body) {
        body = "page";
    };
    Start();
    auto answer = Exchange(Port, "GET /results HTTP/1.1\r\n\r\n");
    EXPECT_EQ(answer.StatusCode, 200);
    // While Ready is false, a page answers 200 with "Not ready"; setting it back on the running
    // server brings the page back.
    EXPECT_EQ(answer.Body, "Not ready\r\n");
    Server.Ready = true;
    EXPECT_NE(Body("/results").find("page"), std::string::npos);
}

TEST_F(WebServerTest, StartAndStopAreLoggedOnce) {
    Start();
    // A second Start on a running server reports Ok and logs no second start line.
    EXPECT_TRUE(Server.Start().Ok);
    const auto started = Events.Containing("SERVER STARTED");
    ASSERT_EQ(started.size(), 1u);
    // Each line is the ServerTitle, then ": ", then the message.
    EXPECT_EQ(started[0],
              "Tallyfin - Weigh Station Software: #### SERVER STARTED #### Listening on Port:" +
                  std::to_string(Port));
    EXPECT_TRUE(Server.Active());
    Server.Stop();
    Server.Stop();
    const auto stopped = Events.Containing("STOPPED");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0], "Tallyfin - Weigh Station Software: #### WEB SERVER STOPPED ####");
    EXPECT_FALSE(Server.Active());
    // Stop added no line containing "STARTED".
    EXPECT_EQ(Events.Containing("STARTED").size(), 1u);
}

TEST_F(WebServerTest, StartLineNamesThePort) {
    // Port 1080 itself may be taken on a test machine: the line's form is what matters.
    Server.Port = 0;
    Start();
    const auto started = Events.Containing("Listening on Port:");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].ends_with("Listening on Port:" + std::to_string(Port)));
}

TEST_F(WebServerTest, StartFailureIsReportedAndStopStillWorks) {
    Start();
    TcvxWebServer second;
    second.BindIP = "127.0.0.1";
    second.Port = Port;
    // The second server binds the address and port the first already holds, so its Start fails.
    // The message names the socket error and the port.
    TResult result = second.Start();
    EXPECT_FALSE(result.Ok);
    EXPECT_NE(result.Message.find("bind: sock.LastError = 98 on port:" + std::to_string(Port)),
              std::string::npos);
    // After a failed Start, Active stays true until Stop is called.
    EXPECT_TRUE(second.Active());
    second.Stop();
    EXPECT_FALSE(second.Active());
}

// Log works without Start. Below Error, a line is kept only once Verbose is true.
TEST_F(WebServerTest, VerboseDecidesAboutLevelsBelowErrors) {
    Server.Log("quiet", TEventLevel::Info);
    Server.Log("error", TEventLevel::Error);
    Server.Verbose = true;
    Server.Log("loud", TEventLevel::Info);
    EXPECT_TRUE(Events.Containing("quiet").empty());
    EXPECT_EQ(Events.Containing("error").size(), 1u);
    EXPECT_EQ(Events.Containing("loud").size(), 1u);
}

TEST_F(WebServerTest, StartsAgainAfterStop) {
    Server.OnPage = [](auto&, auto&, auto&, auto&, auto&, auto&, auto&, std::string& body) {
        body = "x";
    };
    Start();
    Server.Stop();
    // Start reads BoundPort again, since the restart may get a different port.
    Start();
    EXPECT_NE(Body("/a").find("x"), std::string::npos);
}

// The timer fires when more than TimerInterval whole seconds have passed: every 2 to 3 seconds
// for an interval of 1 (every 16 to 17 seconds for 15). Firings go on while TimerEnabled is
// false, only the handler is not called. The upper bounds only allow for a loaded machine.
TEST_F(WebServerTest, TimerFiresAfterMoreThanTheIntervalAndKeepsCountingWhileDisabled) {
    using Clock = std::chrono::steady_clock;
    // The timer's thread fills calls while this thread reads it, so every access holds lock.
    std::mutex lock;
    std::vector<Clock::time_point> calls;
    Server.TimerInterval = 1;
    Server.TimerEnabled = false;
    Server.OnTimer = [&](TcvxWebServer&) {
        std::lock_guard guard(lock);
        calls.push_back(Clock::now());
    };
    Start();
    const auto started = Server.LastTimerFiring();
    // Wait for a firing while disabled: it is noted, but the handler is not called.
    Clock::time_point disabledFiring = started;
    // Polls up to 100 times at 50 ms, about 5 s, for the recorded firing to change.
    for (int i = 0; i < 100 && disabledFiring == started; ++i) {
        std::this_thread::sleep_for(50ms);
        disabledFiring = Server.LastTimerFiring();
    }
    ASSERT_NE(disabledFiring, started);
    // With an interval of 1, the first firing comes 2 s or more after the start.
    EXPECT_GE(disabledFiring - started, 2000ms);
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(calls.empty()) << "never while TimerEnabled is false";
    }
    Server.TimerEnabled = true;
    // Waits up to 10 s for two handler calls.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(100ms);
        std::lock_guard guard(lock);
        if (calls.size() >= 2) break;
    }
    // Stopping before the final check keeps calls from growing while it is read.
    Server.Stop();
    std::lock_guard guard(lock);
    ASSERT_EQ(calls.size(), 2u);
    // The interval counted on from the firing while disabled.
    EXPECT_GE(calls[0] - disabledFiring, 2000ms);
    EXPECT_LE(calls[0] - disabledFiring, 4500ms);
    EXPECT_GE(calls[1] - calls[0], 2000ms);
    EXPECT_LE(calls[1] - calls[0], 4500ms);
}

TEST_F(WebServerTest, StopWaitsForARunningTimerRoutine) {
    std::atomic<bool> entered{false}, finished{false};
    std::atomic<int> calls{0};
    // An interval of 0 makes the routine fire about every 1 to 2 seconds, by the rule above.
    Server.TimerInterval = 0;
    Server.TimerEnabled = true;
    Server.OnTimer = [&](TcvxWebServer&) {
        ++calls;
        entered = true;
        std::this_thread::sleep_for(400ms);
        finished = true;
    };
    Start();
    while (!entered)
        std::this_thread::sleep_for(10ms);
    // Stop is called while the routine sleeps inside, so finished being true right after it shows
    // that Stop waited. The 1.5 s pause then shows that no firing followed.
    Server.Stop();
    EXPECT_TRUE(finished);
    const int afterStop = calls;
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(calls, afterStop);
}

TEST_F(WebServerTest, TimerErrorsAreLoggedAndTheTimerGoesOn) {
    std::atomic<int> calls{0};
    Server.TimerInterval = 0;
    Server.TimerEnabled = true;
    Server.OnTimer = [&](TcvxWebServer&) {
        ++calls;
        throw std::runtime_error("upload scan failed");
    };
    Start();
    // Waits up to 6 s for a second call, which shows that the timer goes on after an exception.
    for (int i = 0; i < 60 && calls < 2; ++i)
        std::this_thread::sleep_for(100ms);
    Server.Stop();
    EXPECT_GE(calls, 2);
    // The exception's message is written to the event log.
    EXPECT_FALSE(Events.Containing("upload scan failed").empty());
}

} // namespace
} // namespace ws::http
