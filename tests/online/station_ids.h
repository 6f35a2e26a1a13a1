#pragma once
// The station identifiers the multi-station tests give their master and slaves.

namespace ws::testkit {

inline constexpr const char* MasterId = "111-111-111";
inline constexpr const char* SlaveId = "222-222-222";

} // namespace ws::testkit
