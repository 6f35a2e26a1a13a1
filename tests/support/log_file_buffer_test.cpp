/*
 * Tests TLogFileBuffer, which queues pushed lines and writes them on Flush into one file per day
 * under its directory, named by the DayStamp callback, each line ending in CR LF. The day is taken
 * when Flush writes, not when a line was pushed; when the file is locked elsewhere, Flush keeps
 * its lines for a later try; a timer also flushes on its own, and destruction flushes what is
 * left. The last test checks that TSecTimerThread calls back only while Enabled and stops after
 * Stop.
 */
#include "support/log_file_buffer.h"
#include "support/sec_timer_thread.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace ws {
namespace {

using testkit::TempDir;

TEST(LogFileBuffer, FlushWritesLinesInOrderWithCrLf) {
    TempDir dir;
    TLogFileBuffer log(1000, dir.File("fblogs"), 3600);
    // DayStamp is replaced so the file name does not depend on the clock.
    log.DayStamp = [] { return std::string("20261213"); };
    log.Push("first");
    log.Push("second line");
    // The second flush appends to the same day's file instead of replacing it.
    log.Flush();
    log.Push("third");
    log.Flush();
    EXPECT_EQ(dir.Read("fblogs/20261213.log"), "first\r\nsecond line\r\nthird\r\n");
}

TEST(LogFileBuffer, LinesPushedBeforeMidnightGoToTheNewDaysFile) {
    TempDir dir;
    std::string day = "20261231";
    TLogFileBuffer log(10, dir.File("logs"), 3600);
    log.DayStamp = [&day] { return day; };
    log.Push("old day");
    log.Flush();
    log.Push("pushed at 23:59:59");
    // The day changes between the push and the flush, so the line lands in the new day's file,
    // because the day is read at flush time.
    day = "20270101";
    log.Flush();
    EXPECT_EQ(dir.Read("logs/20261231.log"), "old day\r\n");
    EXPECT_EQ(dir.Read("logs/20270101.log"), "pushed at 23:59:59\r\n");
}

TEST(LogFileBuffer, LockedFileKeepsLinesForTheNextFlush) {
    TempDir dir;
    TLogFileBuffer log(10, dir.File("logs"), 3600);
    log.DayStamp = [] { return std::string("20260101"); };
    // OpenAttempts bounds the tries a flush makes on the locked file before it gives up for that
    // round.
    log.OpenAttempts = 2;
    std::string path = log.FileNameFor("20260101");
    int holder = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(holder, 0);
    // An exclusive flock taken through a separate descriptor keeps Flush from getting the day's
    // file.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    log.Push("waiting");
    log.Flush();
    // The failed flush writes nothing but keeps the line, which the flush after the holder closes
    // then writes.
    EXPECT_EQ(dir.Read("logs/20260101.log"), "");
    ::close(holder);
    log.Flush();
    EXPECT_EQ(dir.Read("logs/20260101.log"), "waiting\r\n");
}

TEST(LogFileBuffer, DestroyFlushesWhatIsLeftAndTimerFlushesByItself) {
    TempDir dir;
    {
        TLogFileBuffer log(10, dir.File("logs"), 1);
        log.DayStamp = [] { return std::string("20260102"); };
        log.Push("by timer");
        // Polls up to 40 times at 100 ms, about four seconds, for the timer with a period of 1 to
        // flush on its own.
        for (int i = 0; i < 40 && dir.Read("logs/20260102.log").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(dir.Read("logs/20260102.log"), "by timer\r\n");
        log.Push("at destroy");
    }
    EXPECT_EQ(dir.Read("logs/20260102.log"), "by timer\r\nat destroy\r\n");
}

TEST(SecTimerThread, FiresOnlyWhileEnabled) {
    std::atomic<int> calls{0};
    TSecTimerThread timer(1, [&calls] { ++calls; });
    // Created disabled, the timer does not fire within 1.3 seconds, longer than its 1-second
    // period.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(calls.load(), 0);
    timer.Enabled = true;
    for (int i = 0; i < 30 && calls.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(calls.load(), 1);
    timer.Stop();
    int after = calls.load();
    // After Stop, 1.2 seconds pass with no further calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(calls.load(), after);
}

} // namespace
} // namespace ws
