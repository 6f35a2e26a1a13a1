#pragma once
// A lane a few requests wide: requests that enter it are worked on at most that many at a
// time, the others wait their turn in the order they came. Public readers go through it; the
// station and the devices that weigh in pass by it, so a crowd of readers never stands between
// the scale and its answer.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ws::http {

class TRequestLane {
  public:
    // Width 0 or less: nobody ever waits.
    explicit TRequestLane(int width = 0) : width_(width) {}
    TRequestLane(const TRequestLane&) = delete;
    TRequestLane& operator=(const TRequestLane&) = delete;

    // Held while a request is worked on; leaving frees its place for the next in turn.
    class TPass {
      public:
        TPass() = default;
        explicit TPass(TRequestLane* lane) : lane_(lane) {}
        TPass(TPass&& other) noexcept : lane_(other.lane_) { other.lane_ = nullptr; }
        TPass& operator=(TPass&& other) noexcept;
        TPass(const TPass&) = delete;
        TPass& operator=(const TPass&) = delete;
        ~TPass();

      private:
        TRequestLane* lane_ = nullptr;
    };

    // Waits for a place (first come, first served) and takes it.
    TPass Enter();
    // Changes the width; only while nobody is in the lane.
    void SetWidth(int width);
    int Inside() const;
    int Waiting() const;

  private:
    void Leave();

    mutable std::mutex mutex_;
    std::condition_variable turn_;
    int width_;
    int inside_ = 0;
    std::uint64_t nextTicket_ = 0; // handed to the next request that arrives
    std::uint64_t servedUpTo_ = 0; // tickets below this have had their turn
};

} // namespace ws::http
