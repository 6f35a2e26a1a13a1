#include "results/refresh_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ws {
namespace {

using namespace std::chrono_literals;
// Long enough never to be reached by a working worker; only a hung one runs into it.
constexpr std::chrono::milliseconds Deadline = 60s;

// Holds refreshes at the gate until opened; tells when one has arrived there.
class TGate {
  public:
    void Arrive() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool WaitArrived(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, Deadline, [&] { return arrived_ >= count; });
    }
    void Open() {
        std::lock_guard guard(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

TEST(RefreshWorker, RequestsDuringARefreshAreMergedIntoOneFollowingRefresh) {
    TGate gate;
    std::atomic<int> runs{0};
    std::vector<std::string> files;
    std::mutex filesMutex;
    TRefreshWorker worker([&](const std::string& file) {
        ++runs;
        {
            std::lock_guard guard(filesMutex);
            files.push_back(file);
        }
        gate.Arrive();
        return true;
    });
    TRefreshTicket first = worker.Request("a.FDB");
    ASSERT_TRUE(gate.WaitArrived(1));
    std::vector<TRefreshTicket> burst;
    for (int i = 0; i < 10; ++i)
        burst.push_back(worker.Request(i % 2 ? "a.FDB" : "b.FDB"));
    // The running refresh started before the burst, so it answers none of it.
    EXPECT_FALSE(worker.WaitFor(burst.front(), 0ms));
    gate.Open();
    EXPECT_TRUE(worker.WaitFor(first, Deadline));
    for (TRefreshTicket ticket : burst)
        EXPECT_TRUE(worker.WaitFor(ticket, Deadline));
    EXPECT_EQ(worker.RefreshesStarted(), 2u);
    EXPECT_EQ(runs, 3); // a, then a and b once each
    EXPECT_EQ(files, (std::vector<std::string>{"a.FDB", "b.FDB", "a.FDB"}));
}

// Each refresh publishes the version of the data it read when it started, as the results
// refresh publishes what it read from the database. Writers bump the version and then ask.
TEST(RefreshWorker, NeverPublishesAnOlderStateOverANewerOne) {
    std::atomic<int> version{0};
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::mutex publishMutex;
    std::vector<int> published;
    TRefreshWorker worker([&](const std::string&) {
        if (++running > 1) overlapped = true;
        int seen = version.load();
        std::this_thread::yield();
        {
            std::lock_guard guard(publishMutex);
            published.push_back(seen);
        }
        --running;
        return true;
    });
    std::vector<std::thread> writers;
    std::atomic<int> answered{0};
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                ++version;
                if (worker.WaitFor(worker.Request("a.FDB"), Deadline)) ++answered;
            }
        });
    for (auto& writer : writers)
        writer.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(answered, 200);
    ASSERT_FALSE(published.empty());
    EXPECT_TRUE(std::is_sorted(published.begin(), published.end()));
    EXPECT_EQ(published.back(), 200);
    EXPECT_LE(worker.RefreshesStarted(), 200u);
}

// What the station waits for at shutdown: every request made so far, the one still running and
// the one merged behind it.
TEST(RefreshWorker, WaitingForAllCoversTheRunningAndTheMergedRequests) {
    TGate gate;
    std::atomic<int> runs{0};
    TRefreshWorker worker([&](const std::string&) {
        ++runs;
        gate.Arrive();
        return true;
    });
    EXPECT_TRUE(worker.WaitForAll(0ms)); // nothing asked for yet
    (void)worker.Request("a.FDB");
    ASSERT_TRUE(gate.WaitArrived(1));
    (void)worker.Request("a.FDB");
    EXPECT_FALSE(worker.WaitForAll(0ms));
    gate.Open();
    EXPECT_TRUE(worker.WaitForAll(Deadline));
    EXPECT_EQ(runs, 2);
}

TEST(RefreshWorker, ASkippedRefreshIsTriedAgainBeforeItsWaitersAreAnswered) {
    std::atomic<int> runs{0};
    TRefreshWorker worker([&](const std::string&) { return ++runs > 2; });
    EXPECT_TRUE(worker.WaitFor(worker.Request("a.FDB"), Deadline));
    EXPECT_EQ(runs, 3);
}

TEST(RefreshWorker, AFailingRefreshStillAnswersItsWaitersAndTheWorkerGoesOn) {
    std::atomic<int> runs{0};
    TRefreshWorker worker([&](const std::string& file) -> bool {
        ++runs;
        if (file == "broken.FDB") throw std::runtime_error("refresh broke");
        return true;
    });
    EXPECT_TRUE(worker.WaitFor(worker.Request("broken.FDB"), Deadline));
    EXPECT_TRUE(worker.WaitFor(worker.Request("a.FDB"), Deadline));
    EXPECT_EQ(runs, 2);
}

TEST(RefreshWorker, StoppingReleasesWaitersOfRequestsThatNeverRan) {
    TGate gate;
    TRefreshTicket pending = 0;
    std::thread waiter, opener;
    std::atomic<bool> answered{true};
    {
        TRefreshWorker worker([&](const std::string&) {
            gate.Arrive();
            return true;
        });
        worker.Request("a.FDB");
        ASSERT_TRUE(gate.WaitArrived(1));
        pending = worker.Request("a.FDB");
        waiter = std::thread([&] { answered = worker.WaitFor(pending, Deadline); });
        // Opened only once the destructor may have begun: it must wait for the running refresh.
        opener = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            gate.Open();
        });
    } // the destructor lets the running refresh finish and drops the pending one
    waiter.join();
    opener.join();
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace ws
