// Readers of the results must not keep the scale waiting: while the public lane is full, the
// station's own requests and those of paired weigh devices are answered, and the readers get
// their turn, in order, as places free up.
#include "http/request_lane.h"
#include "server_fixture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ws::http {
namespace {

using namespace std::chrono_literals;

constexpr const char* Station = "127.0.0.1";
constexpr const char* Phone = "127.0.0.2";
constexpr const char* OtherPhone = "127.0.0.3";

// Holds every "/slow" request inside the handler until released.
class TGate {
  public:
    void Hold(std::atomic<int>& entered) {
        std::unique_lock guard(mutex_);
        ++entered;
        open_.wait(guard, [this] { return released_; });
    }
    void Release() {
        {
            std::lock_guard guard(mutex_);
            released_ = true;
        }
        open_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable open_;
    bool released_ = false;
};

class RequestLaneTest : public HttpServerTest {
  protected:
    void SetUp() override {
        HttpServerTest::SetUp();
        Server.PublicRequestsAtOnce = 1;
        Server.ServedAhead = [](const TRequestInfo& request) {
            return std::find(request.Cookies.begin(), request.Cookies.end(), "DEVICE=PAIRED") !=
                   request.Cookies.end();
        };
        Handler = [this](TRequestInfo& request, TResponseInfo& response) {
            ++handled_;
            if (request.Document == "slow") gate_.Hold(slowEntered_);
            response.Content = "hello";
        };
    }
    void TearDown() override {
        gate_.Release();
        HttpServerTest::TearDown();
    }

    // A reader from source whose request is held inside the handler, its place taken.
    std::unique_ptr<TRawClient> HoldPlace(const char* source) {
        auto client = std::make_unique<TRawClient>(Port, source);
        client->Send(Get("/slow"));
        const int before = slowEntered_;
        for (int i = 0; i < 500 && slowEntered_ == before; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(slowEntered_, before + 1) << "the held request never reached the handler";
        return client;
    }

    static bool Served(TRawClient& client) {
        TRawResponse response = client.Read(false, 10s);
        return response.Complete && response.StatusCode == 200 && response.Body == "hello\r\n";
    }

    TGate gate_;
    std::atomic<int> slowEntered_{0};
    std::atomic<int> handled_{0};
};

TEST_F(RequestLaneTest, TheStationAndPairedDevicesAreServedWhileReadersFillTheLane) {
    Start();
    auto held = HoldPlace(Phone);
    struct TCase {
        const char* Source;
        std::string Extra;
        bool ServedAhead;
    } cases[] = {
        {Station, "", true},
        {OtherPhone, "Cookie: DEVICE=PAIRED\r\n", true},
        {OtherPhone, "", false},
        {Phone, "Cookie: DEVICE=SOMEONE-ELSE\r\n", false},
    };
    std::vector<std::unique_ptr<TRawClient>> waiting;
    for (const TCase& c : cases) {
        auto client = std::make_unique<TRawClient>(Port, c.Source);
        ASSERT_TRUE(client->Send(Get("/results", c.Extra)));
        if (c.ServedAhead) {
            EXPECT_TRUE(Served(*client)) << c.Source << " " << c.Extra;
        } else {
            // Not answered while the place is held: the reader waits in the lane.
            TRawResponse early = client->Read(false, 300ms);
            EXPECT_FALSE(early.Complete) << c.Source << " " << c.Extra;
            waiting.push_back(std::move(client));
        }
    }
    EXPECT_EQ(handled_, 3) << "the held request and the two served ahead, nothing else";
    gate_.Release();
    EXPECT_TRUE(Served(*held));
    for (auto& client : waiting)
        EXPECT_TRUE(Served(*client));
}

TEST_F(RequestLaneTest, WithoutALimitReadersAreNotHeldBack) {
    Server.PublicRequestsAtOnce = 0;
    Start();
    auto held = HoldPlace(Phone);
    auto second = HoldPlace(OtherPhone);
    TRawClient reader(Port, "127.0.0.4");
    ASSERT_TRUE(reader.Send(Get("/results")));
    EXPECT_TRUE(Served(reader));
    gate_.Release();
    EXPECT_TRUE(Served(*held));
    EXPECT_TRUE(Served(*second));
}

// The lane itself: never more inside than its width, and places go in the order of arrival.
TEST(RequestLane, KeepsItsWidthAndTheOrderOfArrival) {
    TRequestLane lane(2);
    auto first = lane.Enter();
    auto second = lane.Enter();
    std::vector<int> order;
    std::mutex orderLock;
    std::vector<std::future<void>> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.push_back(std::async(std::launch::async, [&, i] {
            auto pass = lane.Enter();
            std::lock_guard guard(orderLock);
            order.push_back(i);
        }));
        // Each waits before the next arrives, so arrival order is i.
        for (int tries = 0; tries < 500 && lane.Waiting() < i + 1; ++tries)
            std::this_thread::sleep_for(2ms);
        ASSERT_EQ(lane.Waiting(), i + 1);
    }
    EXPECT_EQ(lane.Inside(), 2);
    { TRequestLane::TPass leaving = std::move(first); }
    for (auto& waiter : waiters)
        waiter.wait();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(lane.Inside(), 1);
    EXPECT_EQ(lane.Waiting(), 0);
}

} // namespace
} // namespace ws::http
