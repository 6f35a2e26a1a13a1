#pragma once
// Limits and periods of the web application.
#include <chrono>

namespace ws::web_limits {

// The component fires the timer routine when more than this many whole seconds have passed.
inline constexpr int TimerIntervalSeconds = 15;
// Learned phrases reach the language files at most this often.
inline constexpr std::chrono::seconds TranslationReloadInterval{30};

// The dashboard's team profile counts as recent within this window, and as stale after.
inline constexpr std::chrono::seconds ProfileRecentWindow{90};
inline constexpr std::chrono::minutes ProfileStaleAge{5};

} // namespace ws::web_limits
