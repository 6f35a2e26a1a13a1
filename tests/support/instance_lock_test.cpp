/*
 * Tests TInstanceLock, which guards a directory with a kfs.act file holding its owner's process id
 * and a newline. State tells Free when there is no file, Stale when no running station holds it,
 * and HeldByOther; Take succeeds unless another running station holds the lock, TakeOver takes it
 * anyway, and Release removes the file only when it is ours. Ownership follows a lock that ends
 * with its process, not the id in the file, which is why a file naming a live unrelated process,
 * or even this one, reads as Stale.
 */
#include "support/instance_lock.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ws {
namespace {

using testkit::TempDir;

// Forks a child that waits in pause until killed, giving a live process id that holds no lock.
pid_t StartSleeper() {
    pid_t pid = fork();
    if (pid == 0) {
        pause();
        _exit(0);
    }
    return pid;
}

// A running station in another process: it takes the lock, says so through a pipe and waits.
pid_t StartStation(const std::string& directory) {
    // The pipe makes the parent wait until the child has tried Take, so no test looks at the lock
    // before it is held; a child that failed to take it comes back as a negative id, which the
    // callers' ASSERT_GT rejects.
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        TInstanceLock lock(directory);
        char taken = lock.Take() ? 'y' : 'n';
        if (write(ready[1], &taken, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char taken = 'n';
    // The parent closes its own write end first, so read returns 0 instead of blocking if the
    // child dies before writing.
    close(ready[1]);
    if (read(ready[0], &taken, 1) != 1 || taken != 'y') pid = -pid;
    close(ready[0]);
    return pid;
}

void Stop(pid_t pid) {
    // SIGKILL gives the child no chance to clean up, as in a crash, and waitpid reaps it so no
    // zombie keeps its id alive.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(InstanceLock, OnlyARunningStationHoldsTheLock) {
    pid_t sleeper = StartSleeper(); // a live process that is no station: a reused process id
    // Starting and stopping a second sleeper yields a process id that no longer belongs to any
    // process.
    pid_t dead = StartSleeper();
    Stop(dead);
    struct Case {
        const char* name;
        const char* content; // nullptr: no lock file
        pid_t recorded;      // written into the file when not 0
        TLockState state;
    } cases[] = {
        {"no lock file", nullptr, 0, TLockState::Free},
        {"an empty file from an older copy", "", 0, TLockState::Stale},
        {"a crashed station's file", "", dead, TLockState::Stale},
        {"its process id now used by another program", "", sleeper, TLockState::Stale},
        {"our own process id", "", getpid(), TLockState::Stale},
        {"not a number", "kfs\n", 0, TLockState::Stale},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // When an id is given the file holds that id and a newline, otherwise the literal content.
        if (c.content)
            dir.Write("kfs.act",
                      c.recorded ? std::to_string(c.recorded) + "\n" : std::string(c.content));
        TInstanceLock lock(dir.Path().string());
        EXPECT_EQ(lock.State(), c.state) << c.name;
        // A headless start takes a free or stale lock over.
        ASSERT_TRUE(lock.Take()) << c.name;
        // Take rewrites the file with our own id followed by a newline.
        EXPECT_EQ(dir.Read("kfs.act"), std::to_string(getpid()) + "\n") << c.name;
        lock.Release();
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "kfs.act")) << c.name;
    }
    Stop(sleeper);
}

TEST(InstanceLock, ARunningStationKeepsItUntilItEnds) {
    TempDir dir;
    pid_t station = StartStation(dir.Path().string());
    ASSERT_GT(station, 0);
    TInstanceLock lock(dir.Path().string());
    EXPECT_EQ(lock.State(), TLockState::HeldByOther);
    EXPECT_FALSE(lock.Take()) << "a second copy does not start beside it";
    lock.Release();
    EXPECT_EQ(lock.State(), TLockState::HeldByOther) << "release leaves another owner's file";
    EXPECT_EQ(dir.Read("kfs.act"), std::to_string(station) + "\n");

    Stop(station); // a crash: the file stays, the lock goes with the process
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "kfs.act"));
    EXPECT_EQ(lock.State(), TLockState::Stale);
    ASSERT_TRUE(lock.Take());
    EXPECT_EQ(dir.Read("kfs.act"), std::to_string(getpid()) + "\n");
    lock.Release();
}

TEST(InstanceLock, IgnoreTakesTheLockFromARunningStation) {
    TempDir dir;
    pid_t station = StartStation(dir.Path().string());
    ASSERT_GT(station, 0);
    TInstanceLock lock(dir.Path().string());
    // TakeOver claims the lock and rewrites the file while the other station is still running.
    ASSERT_TRUE(lock.TakeOver());
    EXPECT_EQ(dir.Read("kfs.act"), std::to_string(getpid()) + "\n");
    Stop(station);
    lock.Release();
    // Once the other station has ended and our Release has removed the file, nothing is left, so
    // the state reads Free.
    EXPECT_EQ(lock.State(), TLockState::Free);
}

} // namespace
} // namespace ws
