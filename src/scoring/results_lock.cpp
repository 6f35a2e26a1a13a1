/*
 * Tries a static process-wide mutex up to 1000 times, sleeping 1 ms between failed tries but not
 * after the last. It returns the guard whether or not it holds the lock.
 */
#include "scoring/results_lock.h"

#include "scoring/limits.h"

#include <thread>

namespace ws {
namespace {
std::mutex& ResultsMutex() {
    static std::mutex lock;
    return lock;
}
} // namespace

TResultsLockGuard TryLockResults() {
    TResultsLockGuard guard(ResultsMutex(), std::defer_lock);
    for (int attempt = 1; attempt <= scoring_limits::ResultsLockAttempts; ++attempt) {
        if (guard.try_lock()) break;
        if (attempt < scoring_limits::ResultsLockAttempts)
            std::this_thread::sleep_for(scoring_limits::ResultsLockRetryPause);
    }
    return guard;
}

} // namespace ws
