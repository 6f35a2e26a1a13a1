#pragma once
// Limits and periods of the web application.
#include <chrono>
#include <cstddef>

namespace ws::web_limits {

// The component fires the timer routine when more than this many whole seconds have passed.
inline constexpr int TimerIntervalSeconds = 15;
// Learned phrases reach the language files at most this often.
inline constexpr std::chrono::seconds TranslationReloadInterval{30};

// Memory for cached answers (results pages, raw fragments, display events), plain and gzip
// together. At 500 teams a framed results page is about 310 KB plain and 20 KB compressed, so
// every page of every reader kind in a few languages fits well below it.
inline constexpr std::size_t PageCacheBytes = 64 * 1024 * 1024;

} // namespace ws::web_limits
