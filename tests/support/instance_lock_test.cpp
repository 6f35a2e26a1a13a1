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

pid_t StartSleeper() {
    pid_t pid = fork();
    if (pid == 0) {
        pause();
        _exit(0);
    }
    return pid;
}

TEST(InstanceLock, TellsFreeStaleAndLiveOwnersApart) {
    TempDir dir;
    TInstanceLock lock(dir.Path().string());
    EXPECT_EQ(lock.State(), TLockState::Free);

    pid_t live = StartSleeper();
    dir.Write("kfs.act", std::to_string(live) + "\n");
    EXPECT_EQ(lock.State(), TLockState::HeldByOther);

    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
    EXPECT_EQ(lock.State(), TLockState::Stale) << "a crashed owner leaves a stale file";

    dir.Write("kfs.act", "");
    EXPECT_EQ(lock.State(), TLockState::Stale) << "an empty file from an older copy";

    ASSERT_TRUE(lock.Take());
    EXPECT_EQ(dir.Read("kfs.act"), std::to_string(getpid()) + "\n");
    lock.Release();
    EXPECT_EQ(lock.State(), TLockState::Free);
}

TEST(InstanceLock, ReleaseLeavesAnotherOwnersFile) {
    TempDir dir;
    TInstanceLock lock(dir.Path().string());
    pid_t live = StartSleeper();
    dir.Write("kfs.act", std::to_string(live));
    lock.Release();
    EXPECT_EQ(lock.State(), TLockState::HeldByOther);
    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
}

} // namespace
} // namespace ws
