// The station is recognised by its interface addresses alone; the host name's lookup only
// feeds the address text people read.
#include "support/station_addresses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace ws {
namespace {

class StationAddressesTest : public ::testing::Test {
  protected:
    void TearDown() override {
        SetInterfaceLister({});
        SetHostResolver({});
    }
};

TEST_F(StationAddressesTest, OnlyLoopbackAndTheInterfacesCount) {
    SetInterfaceLister([] { return std::vector<std::string>{"127.0.0.1", "10.1.2.3"}; });
    // A name server that claims the host name is another device changes nothing.
    SetHostResolver([](const std::string&) { return std::vector<std::string>{"10.9.9.9"}; });
    struct Case {
        const char* Peer;
        bool Station;
    } cases[] = {
        {"127.0.0.1", true},  {"10.1.2.3", true}, {"10.9.9.9", false}, {"127.0.0.2", false},
        {"10.1.2.30", false}, {"10.1.2", false},  {"", false},         {"0.0.0.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStationAddress(c.Peer), c.Station) << c.Peer;
    EXPECT_EQ(HostNameAddresses(), "10.9.9.9") << "the status text still shows the lookup";
}

TEST_F(StationAddressesTest, TheSystemListHoldsLoopbackButNotTheOtherLoopbackAddresses) {
    auto addresses = StationAddresses();
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
    EXPECT_TRUE(IsStationAddress("127.0.0.1"));
    EXPECT_FALSE(IsStationAddress("127.0.0.2"));
    EXPECT_FALSE(IsStationAddress("127.0.0.3"));
}

TEST_F(StationAddressesTest, ANewInterfaceAddressCountsOnceTheListIsReadAgain) {
    std::mutex lock;
    std::vector<std::string> interfaces{"127.0.0.1"};
    std::atomic<int> reads{0};
    SetInterfaceLister([&] {
        ++reads;
        std::lock_guard guard(lock);
        return interfaces;
    });
    EXPECT_FALSE(IsStationAddress("192.168.7.20"));
    {
        std::lock_guard guard(lock);
        interfaces.push_back("192.168.7.20"); // the network hands the computer an address
    }
    // Asked often, the list is not read every time...
    for (int i = 0; i < 100; ++i)
        IsStationAddress("127.0.0.9");
    EXPECT_LT(reads, 5);
    // ...but within moments the new address is the station's.
    bool recognised = false;
    for (int i = 0; i < 60 && !recognised; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        recognised = IsStationAddress("192.168.7.20");
    }
    EXPECT_TRUE(recognised);
    auto listed = StationAddresses();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "192.168.7.20"), listed.end());
}

} // namespace
} // namespace ws
