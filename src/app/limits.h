#pragma once
// Limits of the application shell, in one place.
#include <chrono>

namespace ws::app_limits {

// A restart asked for by a request waits this long, so that request is answered before the
// server it runs on stops.
inline constexpr std::chrono::milliseconds RestartSettle{500};
// How often the thread that takes the end signals looks whether the station is ending anyway.
inline constexpr std::chrono::milliseconds EndSignalPoll{200};
// How long the display may take to accept a test connection before the station runs headless.
inline constexpr std::chrono::milliseconds DisplayProbeTimeout{10000};

// At the end, uploads already running may finish this long; then they are abandoned and their
// archives wait for the next start.
inline constexpr std::chrono::seconds UploadDrainTime{10};
inline constexpr std::chrono::seconds UploadCancelTime{5};

} // namespace ws::app_limits
