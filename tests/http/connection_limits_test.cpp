// One device on the network must not lock out the station or the other devices: connections
// per address are capped, slots are kept for the station, and a request's head has a deadline.
#include "server_fixture.h"

#include <memory>
#include <thread>
#include <vector>

namespace ws::http {
namespace {

using namespace std::chrono_literals;

constexpr const char* Station = "127.0.0.1";
constexpr const char* Attacker = "127.0.0.2";
constexpr const char* OtherDevice = "127.0.0.3";

// Connections from source that each sent one byte of a request line and keep quiet.
std::vector<std::unique_ptr<TRawClient>> HalfSentRequests(int port, const char* source, int count) {
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (int i = 0; i < count; ++i) {
        auto client = std::make_unique<TRawClient>(port, source);
        if (client->Connected()) client->Send("G");
        clients.push_back(std::move(client));
    }
    return clients;
}

void WaitForConnections(THTTPServer& server, int atLeast) {
    for (int i = 0; i < 300 && server.ConnectionCount() < atLeast; ++i)
        std::this_thread::sleep_for(10ms);
}

// Until the server has seen closed connections end.
void WaitForAtMost(THTTPServer& server, int count) {
    for (int i = 0; i < 300 && server.ConnectionCount() > count; ++i)
        std::this_thread::sleep_for(10ms);
}

class ConnectionLimitsTest : public HttpServerTest {
  protected:
    // A page for source, within a bound well below the head deadline: served, not merely
    // answered once the attacker's connections have timed out.
    bool PageServed(const char* source) {
        // The server may still be counting closed connections.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        TRawClient client(Port, source);
        if (!client.Connected() || !client.Send(Get("/results"))) return false;
        TRawResponse response = client.Read(false, 5s);
        return response.Complete && response.StatusCode == 200 && response.Body == "hello\r\n";
    }
};

TEST_F(ConnectionLimitsTest, ManyHalfSentRequestsFromOneDeviceLockNobodyOut) {
    Start();
    auto held = HalfSentRequests(Port, Attacker, 600);
    WaitForConnections(Server, http_limits::MaxConnectionsPerAddress);
    // The device holds its share and no more; every further connection was closed at once.
    EXPECT_EQ(Server.ConnectionCount(), http_limits::MaxConnectionsPerAddress);
    EXPECT_TRUE(PageServed(Station));
    EXPECT_TRUE(PageServed(OtherDevice));
    EXPECT_TRUE(held.back()->WaitClosed(2s));
}

TEST_F(ConnectionLimitsTest, SlotsKeptForTheStationStayFreeWhenDevicesTakeTheRest) {
    Server.MaxConnections = 24;
    Server.StationConnections = 4;
    Server.MaxConnectionsPerAddress = 12;
    Start();
    auto first = HalfSentRequests(Port, Attacker, 30);
    auto second = HalfSentRequests(Port, OtherDevice, 30);
    WaitForConnections(Server, 20);
    EXPECT_EQ(Server.ConnectionCount(), 20);
    // The devices' slots are taken, so another device is refused...
    TRawClient refused(Port, "127.0.0.4");
    refused.Send(Get("/results"));
    EXPECT_TRUE(refused.WaitClosed(2s));
    EXPECT_EQ(refused.PendingBytes, "");
    // ...while the station still has its own.
    EXPECT_TRUE(PageServed(Station));
    WaitForAtMost(Server, 20);
    auto station = HalfSentRequests(Port, Station, 4);
    WaitForConnections(Server, 24);
    EXPECT_EQ(Server.ConnectionCount(), 24);
    TRawClient beyondAll(Port, Station);
    beyondAll.Send(Get("/results"));
    EXPECT_TRUE(beyondAll.WaitClosed(2s));

    // A device whose connections end gets its slots back.
    first.clear();
    station.clear();
    WaitForAtMost(Server, 12);
    EXPECT_TRUE(PageServed(Attacker));
}

TEST_F(ConnectionLimitsTest, ARequestHeadMustArriveWithinTheDeadline) {
    Server.RequestHeadDeadline = 500ms;
    Server.ReceiveTimeout = 10s;
    Start();
    // Nothing sent at all, and a head trickling in a byte at a time: both closed by the
    // deadline, though neither ever waited as long as the receive time-out.
    TRawClient silent(Port, Attacker);
    TRawClient trickling(Port, Attacker);
    std::atomic<bool> done{false};
    std::thread dripper([&] {
        const std::string request = Get("/results");
        for (std::size_t i = 0; !done && i < 100; ++i) {
            if (!trickling.Send(request.substr(i % request.size(), 1))) break;
            std::this_thread::sleep_for(50ms);
        }
    });
    EXPECT_TRUE(silent.WaitClosed(5s));
    EXPECT_TRUE(trickling.WaitClosed(5s));
    done = true;
    dripper.join();
    EXPECT_EQ(trickling.PendingBytes, "");

    // A kept-alive connection may idle between requests longer than the head deadline.
    TRawClient keptAlive(Port, OtherDevice);
    ASSERT_TRUE(keptAlive.Send(Get("/a")));
    EXPECT_EQ(keptAlive.Read().StatusCode, 200);
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(keptAlive.Send(Get("/b")));
    EXPECT_EQ(keptAlive.Read().StatusCode, 200);
}

// Connections from source that were each served one request and now idle, kept alive.
std::vector<std::unique_ptr<TRawClient>> IdleKeptAlive(int port, const char* source, int count,
                                                       const std::string& target = "/a") {
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (int i = 0; i < count; ++i) {
        auto client = std::make_unique<TRawClient>(port, source);
        client->Send("GET " + target + " HTTP/1.1\r\nHost: test\r\n\r\n");
        if (client->Read(false, 5s).StatusCode != 200) ADD_FAILURE() << "not served: " << i;
        clients.push_back(std::move(client));
    }
    return clients;
}

TEST_F(ConnectionLimitsTest, IdleKeptAliveConnectionsMakeRoomLongestIdleFirst) {
    Server.MaxConnections = 12;
    Server.StationConnections = 2;
    Server.MaxConnectionsPerAddress = 6;
    Server.EvictableIdle = 200ms;
    Handler = [](TRequestInfo& request, TResponseInfo& response) {
        response.Content = "hello";
        if (request.Document == "events") response.ContentType = "text/event-stream";
    };
    Start();
    // One device's live screen (its last answer an event stream), then idle connections that
    // take every other slot; the oldest of those first.
    auto screen = IdleKeptAlive(Port, OtherDevice, 1, "/events");
    auto oldest = IdleKeptAlive(Port, Attacker, 1);
    std::this_thread::sleep_for(100ms);
    auto attacker = IdleKeptAlive(Port, Attacker, 5);
    auto others = IdleKeptAlive(Port, "127.0.0.4", 3);
    EXPECT_EQ(Server.ConnectionCount(), 10);
    std::this_thread::sleep_for(300ms);

    // Slots have run short: a new device is served, and the longest-idle connection closed,
    // not the live screen's.
    EXPECT_TRUE(PageServed("127.0.0.5"));
    EXPECT_TRUE(oldest.front()->WaitClosed(2s));
    for (auto& client : attacker)
        EXPECT_FALSE(client->WaitClosed(50ms));
    ASSERT_TRUE(screen.front()->Send(Get("/events")));
    EXPECT_EQ(screen.front()->Read(false, 2s).StatusCode, 200) << "the screen kept its slot";

    // A device at its own cap makes room among its own idle connections.
    auto more = IdleKeptAlive(Port, Attacker, 2);
    EXPECT_TRUE(attacker.front()->WaitClosed(2s));
    for (auto& client : others)
        EXPECT_FALSE(client->WaitClosed(50ms));
}

TEST_F(ConnectionLimitsTest, ABusyConnectionIsNeverClosedForANewOne) {
    Server.MaxConnections = 6;
    Server.StationConnections = 2;
    Server.MaxConnectionsPerAddress = 4;
    Server.EvictableIdle = 100ms;
    Start();
    // Requests half sent are not idle: nothing makes room, the newcomer is refused.
    auto held = HalfSentRequests(Port, Attacker, 4);
    WaitForConnections(Server, 4);
    std::this_thread::sleep_for(200ms);
    TRawClient refused(Port, OtherDevice);
    refused.Send(Get("/results"));
    EXPECT_TRUE(refused.WaitClosed(2s));
    EXPECT_EQ(refused.PendingBytes, "");
    for (auto& client : held)
        EXPECT_FALSE(client->WaitClosed(50ms));
}

TEST_F(ConnectionLimitsTest, SlotsAreKeptForTrustedAddresses) {
    Server.MaxConnections = 16;
    Server.StationConnections = 2;
    Server.TrustedConnections = 4;
    Server.MaxConnectionsPerAddress = 5;
    Start();
    Server.MarkTrusted(OtherDevice);
    auto first = HalfSentRequests(Port, Attacker, 5);
    auto second = HalfSentRequests(Port, "127.0.0.4", 5);
    WaitForConnections(Server, 10);
    // The untrusted devices have every slot that is not kept...
    TRawClient refused(Port, "127.0.0.5");
    refused.Send(Get("/results"));
    EXPECT_TRUE(refused.WaitClosed(2s));
    EXPECT_EQ(refused.PendingBytes, "");
    // ...while the device that logged in, and the station, are still served.
    EXPECT_TRUE(PageServed(OtherDevice));
    EXPECT_TRUE(PageServed(Station));
}

} // namespace
} // namespace ws::http
