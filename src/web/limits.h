#pragma once
// Limits and periods of the web application.
#include <chrono>

namespace ws::web_limits {

// The component fires the timer routine when more than this many whole seconds have passed.
inline constexpr int TimerIntervalSeconds = 15;
// Learned phrases reach the language files at most this often.
inline constexpr std::chrono::seconds TranslationReloadInterval{30};

} // namespace ws::web_limits
