#pragma once
// The process-wide results lock: one results refresh (tour points, report fragments) at a time.
// It is tried a bounded number of times; a refresh that cannot take it is skipped, not queued.
#include <mutex>

namespace ws {

using TResultsLockGuard = std::unique_lock<std::mutex>;

// Owns the lock when owns_lock() is true; releases it when destroyed.
TResultsLockGuard TryLockResults();

} // namespace ws
