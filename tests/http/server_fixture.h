#pragma once
// A listener on a free loopback port with a temporary root directory, for the tests that talk
// to it over real sockets.
#include "http/http_server.h"
#include "testkit/raw_client.h"
#include "testkit/temp_dir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace ws::testkit {

class HttpServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Root = Dir.Path().string() + "/root/";
        std::filesystem::create_directories(Root);
        Server.Port = 0;
        Server.BindIP = "127.0.0.1";
        Server.RootDir = Root;
        Server.UploadDir = Root + "tmp/";
        Server.OnRequest = [this](http::TClientThread&, http::TRequestInfo& request,
                                  http::TResponseInfo& response) { Handler(request, response); };
    }
    void TearDown() override { Server.Stop(); }

    void Start() {
        auto started = Server.DoStart();
        ASSERT_TRUE(started.Ok) << started.Message;
        Port = Server.BoundPort();
        ASSERT_GT(Port, 0);
    }
    void WriteRootFile(const std::string& relative, const std::string& content) {
        Dir.Write("root/" + relative, content);
    }
    std::string Get(const std::string& target, const std::string& extra = "") {
        return "GET " + target + " HTTP/1.1\r\nHost: test\r\n" + extra + "\r\n";
    }

    testkit::TempDir Dir;
    std::string Root;
    http::THTTPServer Server;
    int Port = 0;
    std::function<void(http::TRequestInfo&, http::TResponseInfo&)> Handler =
        [](http::TRequestInfo&, http::TResponseInfo& response) { response.Content = "hello"; };
};

} // namespace ws::testkit

namespace ws::http {

// The fixture and the client every socket test of the listener speaks with.
using testkit::HttpServerTest;
using testkit::TRawClient;
using testkit::TRawResponse;

} // namespace ws::http
