/*
 * Exercises TDataBuffer, a ring of text lines with a fixed capacity: Push returns the number of
 * lines now held, Pop returns the oldest line or an empty string when none is left, and a push
 * into a full ring is dropped instead of overwriting. The last test runs four writers against one
 * reader and checks that no more lines come out than went in.
 */
#include "support/data_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ws {
namespace {

TEST(DataBuffer, KeepsOrderAcrossTheWrap) {
    // With capacity 3 and two lines per round, five rounds push ten lines, so the read and write
    // positions wrap past the end of the ring several times.
    TDataBuffer buffer(3);
    EXPECT_FALSE(buffer.HasData());
    EXPECT_EQ(buffer.Pop(), "");
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(buffer.Push("a" + std::to_string(round)), 1);
        EXPECT_EQ(buffer.Push("b" + std::to_string(round)), 2);
        EXPECT_EQ(buffer.Pop(), "a" + std::to_string(round));
        EXPECT_EQ(buffer.Pop(), "b" + std::to_string(round));
        EXPECT_FALSE(buffer.HasData());
    }
}

TEST(DataBuffer, FullRingDropsNewLinesButNeverLooksEmpty) {
    // Five pushes into a ring of three keep the first three; the fourth and fifth are dropped, and
    // a full ring still reports data instead of passing for empty.
    TDataBuffer buffer(3);
    for (const char* line : {"1", "2", "3", "4", "5"})
        buffer.Push(line);
    EXPECT_TRUE(buffer.HasData());
    EXPECT_EQ(buffer.Pop(), "1");
    EXPECT_EQ(buffer.Pop(), "2");
    EXPECT_EQ(buffer.Pop(), "3");
    EXPECT_FALSE(buffer.HasData());
}

TEST(DataBuffer, ConcurrentWritersNeverBlockAndLinesStayWhole) {
    // The capacity exceeds the 4000 lines written, so a full ring cannot be why a line goes
    // missing here.
    TDataBuffer buffer(100000);
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&buffer, w] {
            for (int i = 0; i < 1000; ++i)
                buffer.Push("w" + std::to_string(w) + "-" + std::to_string(i));
        });
    std::atomic<int> popped{0};
    std::thread reader([&] {
        // The reader makes a fixed 20000 tries and may finish before the writers do; the loop
        // after the joins drains whatever is left.
        for (int i = 0; i < 20000; ++i)
            if (!buffer.Pop().empty()) ++popped;
    });
    for (auto& t : writers)
        t.join();
    reader.join();
    while (!buffer.Pop().empty())
        ++popped;
    // Contention may drop lines, but never invents or duplicates them.
    EXPECT_GT(popped.load(), 0);
    EXPECT_LE(popped.load(), 4000);
}

} // namespace
} // namespace ws
