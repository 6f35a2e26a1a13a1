/*
 * Tests that ComputeTourPointsLocked gives up with ResultsBusy, writing nothing, while another
 * thread holds the results lock, and computes normally once the lock is free. TLockHolder takes
 * the lock on its own thread and keeps it for its lifetime.
 */
#include "scoring/results_lock.h"
#include "scoring/tour_points.h"

#include "testkit/competition_file.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace ws {
namespace {

using testkit::TCompetitionFile;

// Holds the results lock on another thread until told to let go.
class TLockHolder {
  public:
    // The constructor returns only after the thread reports that it got the lock, so the test
    // never runs ahead of the holder.
    TLockHolder() {
        thread_ = std::thread([this] {
            TResultsLockGuard guard = TryLockResults();
            taken_.set_value(guard.owns_lock());
            release_.get_future().wait();
        });
        EXPECT_TRUE(taken_.get_future().get());
    }
    ~TLockHolder() {
        // The release must be signalled before join, or join would wait forever; the guard lets go
        // as the thread's lambda returns.
        release_.set_value();
        thread_.join();
    }

  private:
    std::promise<bool> taken_;
    std::promise<void> release_;
    std::thread thread_;
};

TEST(ResultsLock, TourPointsAreSkippedWhileAnotherRefreshHoldsTheLock) {
    TCompetitionFile file;
    file.AddSpecies(1, 1);
    file.AddTeam({.Id = 1});
    file.AddWeighIn({.Team = 1, .Points = 10});
    const std::string rules = "max=100\npointintervals=[1,100,1]";
    {
        TLockHolder holder;
        // This temporary guard is destroyed at the end of the statement, so it holds nothing
        // afterwards.
        EXPECT_FALSE(TryLockResults().owns_lock());
        TResult skipped = ComputeTourPointsLocked(file.Info(), rules);
        EXPECT_FALSE(skipped);
        EXPECT_EQ(skipped.Kind, TErrorKind::ResultsBusy);
        EXPECT_DOUBLE_EQ(file.TourPoints(1), 0);
    }
    TResult computed = ComputeTourPointsLocked(file.Info(), rules);
    EXPECT_TRUE(computed) << computed.Message;
    // The single team takes first place, worth max = 100.
    EXPECT_DOUBLE_EQ(file.TourPoints(1), 100);
    EXPECT_TRUE(TryLockResults().owns_lock()); // released again after the computation
}

} // namespace
} // namespace ws
