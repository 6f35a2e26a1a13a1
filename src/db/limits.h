#pragma once
// Limits and fixed sizes of the database layer, in one place.
#include <chrono>
#include <cstddef>

namespace ws::db_limits {

// New database files.
inline constexpr int DatabasePageSize = 16384;
inline constexpr int DatabaseDialect = 3;

// How long a statement waits for a row another transaction has locked before it fails.
inline constexpr int LockTimeoutSeconds = 5;

// A transaction that clashed with a concurrent writer is run again up to this many times in
// all, with a short pause that grows with each attempt so the writers fall out of step.
inline constexpr int ConflictAttempts = 50;
inline constexpr std::chrono::milliseconds ConflictPauseStep{2};
inline constexpr std::chrono::milliseconds ConflictPauseMax{50};
// The engine reports a lock wait that timed out like any other clash, so a writer stuck behind
// a transaction that never ends stops retrying after this long.
inline constexpr std::chrono::seconds ConflictRetryBudget{15};

// Idle attachments kept per held file for the next short-lived connections.
inline constexpr std::size_t PooledAttachments = 8;

// SQL log: lines waiting between two flushes, and the flush period.
inline constexpr std::size_t SqlLogCapacity = 1000;
inline constexpr int SqlLogFlushSeconds = 1;

// Longest error text kept from the engine.
inline constexpr std::size_t ErrorTextSize = 2048;

} // namespace ws::db_limits
