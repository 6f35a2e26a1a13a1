/*
 * Runs refresh_ on its own thread for each file asked for, with tickets that let callers wait for
 * their request. Request numbers each call and queues its file once. Run takes the whole queue as
 * one round and records the highest ticket issued so far. Only when every file of the round
 * succeeds does it mark all tickets up to that one complete and wake the waiters. Files whose
 * refresh returns false are queued again at the front and retried after a pause. mutex_ guards the
 * queue and every counter, and changed_ carries every wake-up.
 */
#include "results/refresh_worker.h"

#include "results/limits.h"
#include "support/event_log.h"

#include <algorithm>
#include <exception>

namespace ws {

TRefreshWorker::TRefreshWorker(TRefresh refresh)
    : refresh_(std::move(refresh)), thread_([this] { Run(); }) {}

// Setting stopping_ under the lock ensures Run and WaitFor see it. join waits for a round already
// running to finish, because Run checks stopping_ only between rounds.
TRefreshWorker::~TRefreshWorker() {
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    // Waiters still inside WaitFor must leave before the members they use go away.
    std::unique_lock lock(mutex_);
    // Each WaitFor decrements waiters_ and notifies on its way out, which is what ends this wait.
    changed_.wait(lock, [this] { return waiters_ == 0; });
}

TRefreshTicket TRefreshWorker::Request(const std::string& file) {
    TRefreshTicket ticket;
    {
        std::lock_guard guard(mutex_);
        // The first ticket is 1. A file already queued still gets a new ticket, and the next round
        // covers it.
        ticket = ++requested_;
        if (std::find(pending_.begin(), pending_.end(), file) == pending_.end())
            pending_.push_back(file);
    }
    changed_.notify_all();
    return ticket;
}

bool TRefreshWorker::WaitFor(TRefreshTicket ticket, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    ++waiters_;
    // Returns on completion, stop or bound; false means the bound passed or the worker stopped
    // before this ticket completed.
    changed_.wait_for(lock, bound, [&] { return completed_ >= ticket || stopping_; });
    bool answered = completed_ >= ticket;
    --waiters_;
    changed_.notify_all();
    return answered;
}

bool TRefreshWorker::WaitForAll(std::chrono::milliseconds bound) {
    TRefreshTicket latest;
    {
        std::lock_guard guard(mutex_);
        // Only requests made before this call are waited for. With none ever made, ticket 0 is
        // already complete and the wait returns true at once.
        latest = requested_;
    }
    return WaitFor(latest, bound);
}

// Counts rounds, not files.
std::uint64_t TRefreshWorker::RefreshesStarted() const {
    std::lock_guard guard(mutex_);
    return started_;
}

std::vector<std::string> TRefreshWorker::RunRound(const std::vector<std::string>& files) {
    std::vector<std::string> skipped;
    for (const std::string& file : files) {
        bool done = true;
        // A refresh that throws is not tried again: it would throw again at once.
        try {
            done = refresh_(file);
        } catch (const std::exception& e) {
            LogEvent(TEventLevel::Error, "Results refresh of " + file + " failed: " + e.what());
        } catch (...) {
            LogEvent(TEventLevel::Error, "Results refresh of " + file + " failed");
        }
        // A refresh that threw counts as done, so it is not retried.
        if (!done) skipped.push_back(file);
    }
    return skipped;
}

void TRefreshWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        std::vector<std::string> files = std::move(pending_);
        // Cleared explicitly since a moved-from vector has unspecified contents.
        pending_.clear();
        // Every ticket issued so far has its file in this round, so success completes all of them.
        TRefreshTicket covered = requested_;
        ++started_;
        lock.unlock();
        std::vector<std::string> skipped = RunRound(files);
        lock.lock();
        if (skipped.empty()) {
            completed_ = covered;
            changed_.notify_all();
            continue;
        }
        // Tried again after a pause, together with whatever was asked for meanwhile; the
        // waiters keep waiting, since their refresh has not run yet.
        for (auto& file : skipped)
            if (std::find(pending_.begin(), pending_.end(), file) == pending_.end())
                pending_.insert(pending_.begin(), std::move(file));
        // Only stopping_ ends the pause early: a new Request wakes the wait, but the predicate
        // stays false, so the pause runs its full length.
        changed_.wait_for(lock, results_limits::RefreshRetryPause, [this] { return stopping_; });
    }
}

} // namespace ws
