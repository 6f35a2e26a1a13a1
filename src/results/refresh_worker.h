#pragma once
// Results refreshes on a thread of their own. Requests that arrive while a refresh runs are
// merged into one following refresh, so a burst of weigh-ins costs two refreshes, not one each.
// Refreshes run one after the other in the order they start, so each publishes a state at least
// as new as the one before it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ws {

using TRefreshTicket = std::uint64_t;

class TRefreshWorker {
  public:
    // Refreshes one competition file; false when it was skipped (the results lock stayed busy)
    // and must be tried again.
    using TRefresh = std::function<bool(const std::string& file)>;

    explicit TRefreshWorker(TRefresh refresh);
    // Lets a running refresh finish; pending requests are dropped.
    ~TRefreshWorker();
    TRefreshWorker(const TRefreshWorker&) = delete;
    TRefreshWorker& operator=(const TRefreshWorker&) = delete;

    // Asks for a refresh of file that starts after this call.
    TRefreshTicket Request(const std::string& file);
    // True once a refresh that started after the ticket's request has finished; false when the
    // bound passed first or the worker stopped.
    bool WaitFor(TRefreshTicket ticket, std::chrono::milliseconds bound);
    // WaitFor the latest request made so far: true once everything asked for is done.
    bool WaitForAll(std::chrono::milliseconds bound);
    // Refreshes started so far (each may cover several requests).
    std::uint64_t RefreshesStarted() const;

  private:
    void Run();
    // Runs one round of pending files; the files whose refresh was skipped.
    std::vector<std::string> RunRound(const std::vector<std::string>& files);

    TRefresh refresh_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> pending_; // in the order first asked for
    TRefreshTicket requested_ = 0;
    TRefreshTicket completed_ = 0;
    std::uint64_t started_ = 0;
    int waiters_ = 0;
    bool stopping_ = false;
    std::thread thread_; // last: started once the members above exist
};

} // namespace ws
