/*
 * Tests TSnapshot, a shared value read through Get, replaced through Publish and changed through
 * Update. Publish returns the value it replaced. Update passes the current value to a function and
 * stores its result, unless the function returns an empty optional, in which case Update returns
 * false.
 */
#include "support/snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ws {
namespace {

// Two fields a writer always sets together: a reader must never see them apart.
struct TPair {
    int First = 0;
    int Second = 0;
};

// Four writers each make 1000 read-modify-write Updates. A final count of 4000 shows no update
// overwrote another, and equal fields in every read show Get never returned a half-written pair.
TEST(Snapshot, ConcurrentChangesAreNotLostAndReadersSeeWholeValues) {
    TSnapshot<TPair> shared;
    constexpr int Writers = 4, ChangesEach = 1000;
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < ChangesEach; ++i) {
                shared.Update([](const TPair& now) {
                    std::this_thread::yield(); // another writer gets its chance to interleave
                    return std::optional<TPair>({now.First + 1, now.Second + 1});
                });
                auto seen = shared.Get();
                if (seen->First != seen->Second) torn = true;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.Get()->First, Writers * ChangesEach) << "a change was lost";
    EXPECT_FALSE(torn);
}

// A handle from Get keeps showing the old value after Publish. An Update whose function returns no
// value leaves the current value in place.
TEST(Snapshot, AReaderKeepsItsValueAndADeclinedChangeKeepsTheCurrentOne) {
    TSnapshot<std::string> shared(std::string("first"));
    auto held = shared.Get();
    auto replaced = shared.Publish(std::string("second"));
    EXPECT_EQ(*held, "first");
    EXPECT_EQ(*replaced, "first");
    EXPECT_FALSE(shared.Update([](const std::string&) { return std::optional<std::string>(); }));
    EXPECT_EQ(*shared.Get(), "second");
    EXPECT_TRUE(shared.Update([](const std::string& now) { return std::optional(now + "!"); }));
    EXPECT_EQ(*shared.Get(), "second!");
}

} // namespace
} // namespace ws
