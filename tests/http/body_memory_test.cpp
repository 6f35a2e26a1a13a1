// Request bodies cannot take the station's memory: a body is freed once it is answered, the
// bodies held at once share a budget (over it a body waits, then gets 503), and a body must
// keep up a minimum pace. 127.0.0.2 and 127.0.0.3 are other devices.
#include "server_fixture.h"

#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace ws::http {
namespace {

using namespace std::chrono_literals;

// How much the peak memory of the process may grow while 40 devices each post a form of the
// largest size on kept-alive connections and keep them open.
constexpr long long MemoryGrowthBudgetKiB = 100 * 1024;

long long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    return 0;
}

std::string FormPost(std::size_t bodyBytes, std::string_view body = {}) {
    return "POST /save HTTP/1.1\r\nHost: test\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(bodyBytes) + "\r\n\r\n" + std::string(body);
}

class BodyMemoryTest : public HttpServerTest {
  protected:
    // The share of an answered body is given back just after its answer is sent.
    std::int64_t HeldAfterAnswers() {
        for (int i = 0; i < 100 && Server.BodyBytesHeld() != 0; ++i)
            std::this_thread::sleep_for(10ms);
        return Server.BodyBytesHeld();
    }
};

TEST_F(BodyMemoryTest, LargeFormsOnKeptAliveConnectionsStayWithinTheMemoryBudget) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed blocks back for a while, so the peak says nothing here; the
    // test script runs this test in the plain build as well.
    GTEST_SKIP() << "peak memory is measured in the plain build";
#endif
    Server.BodyMemoryWait = 60s;
    Start();
    const std::string form = "text=" + std::string(http_limits::MaxFormBodySize - 5, 'x');
    const std::string head = FormPost(form.size());
    std::vector<std::unique_ptr<TRawClient>> clients;
    const long long before = PeakKiB();
    for (int i = 0; i < 40; ++i) {
        const char* from = i % 2 ? "127.0.0.2" : "127.0.0.3";
        auto client = std::make_unique<TRawClient>(Port, from);
        ASSERT_TRUE(client->Send(head));
        ASSERT_TRUE(client->Send(form));
        clients.push_back(std::move(client));
    }
    for (auto& client : clients) {
        TRawResponse answer = client->Read(false, 60s);
        EXPECT_EQ(answer.StatusCode, 200);
    }
    const long long grown = PeakKiB() - before;
    EXPECT_LT(grown, MemoryGrowthBudgetKiB) << "peak grew by " << grown / 1024 << " MiB";
    EXPECT_EQ(HeldAfterAnswers(), 0) << "the connections stay open, their bodies are freed";
    EXPECT_EQ(Server.ConnectionCount(), 40);
}

TEST_F(BodyMemoryTest, ABodyOverTheBudgetWaitsAndIsRefusedWhenNoRoomComes) {
    Server.BodyMemoryBudget = 300 * 1024;
    Server.BodyMemoryWait = 500ms;
    std::string seen;
    Handler = [&seen](TRequestInfo& request, TResponseInfo& response) {
        seen = request.PostData.substr(0, 5);
        response.Content = "saved";
    };
    Start();
    const std::size_t size = 200 * 1024;
    const std::string body = "a=" + std::string(size - 2, 'y');
    // A device sends half a large body and keeps the rest: it holds its share of the budget.
    TRawClient holder(Port, "127.0.0.2");
    ASSERT_TRUE(holder.Send(FormPost(size, std::string_view(body).substr(0, size / 2))));
    for (int i = 0; i < 100 && Server.BodyBytesHeld() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Server.BodyBytesHeld(), static_cast<std::int64_t>(size));

    // Another large body finds no room within the wait: 503, and the connection ends.
    TRawClient refused(Port, "127.0.0.3");
    ASSERT_TRUE(refused.Send(FormPost(size, body)));
    TRawResponse answer = refused.Read(false, 5s);
    EXPECT_EQ(answer.StatusCode, 503);
    EXPECT_TRUE(refused.WaitClosed(5s));
    // A small form never waits.
    TRawClient small(Port, "127.0.0.3");
    ASSERT_TRUE(small.Send(FormPost(7, "b=small")));
    EXPECT_EQ(small.Read(false, 2s).Body, "saved\r\n");

    // Once the first body is complete and answered, its share is free again.
    ASSERT_TRUE(holder.Send(body.substr(size / 2)));
    EXPECT_EQ(holder.Read(false, 5s).Body, "saved\r\n");
    EXPECT_EQ(seen, "a=yyy");
    EXPECT_EQ(HeldAfterAnswers(), 0);
    TRawClient later(Port, "127.0.0.3");
    ASSERT_TRUE(later.Send(FormPost(size, body)));
    EXPECT_EQ(later.Read(false, 5s).StatusCode, 200);
    EXPECT_EQ(HeldAfterAnswers(), 0);
}

TEST_F(BodyMemoryTest, ABodyMustKeepUpTheMinimumPace) {
    Server.BodyGrace = 700ms;
    Server.MinBodyBytesPerSecond = 1000;
    Server.ReceiveTimeout = 30s;
    Start();
    struct Case {
        const char* Name;
        std::size_t Length;
        std::size_t Piece; // bytes sent every 100 ms
        bool Answered;
    } cases[] = {
        {"a byte now and then", 500, 1, false},
        {"a slow but steady sender", 1500, 200, true},
    };
    for (const auto& c : cases) {
        TRawClient client(Port, "127.0.0.2");
        ASSERT_TRUE(client.Send(FormPost(c.Length)));
        const std::string body(c.Length, 'z');
        bool closed = false;
        for (std::size_t sent = 0; sent < c.Length && !closed; sent += c.Piece) {
            std::this_thread::sleep_for(100ms);
            closed = !client.Send(body.substr(sent, c.Piece));
        }
        if (c.Answered) {
            EXPECT_EQ(client.Read(false, 5s).StatusCode, 200) << c.Name;
        } else {
            EXPECT_TRUE(client.WaitClosed(5s)) << c.Name;
            EXPECT_EQ(client.PendingBytes, "") << c.Name;
        }
    }
}

} // namespace
} // namespace ws::http
