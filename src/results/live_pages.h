#pragma once
// Bodies of the public display pages. They only read the display state and the cached texts
// passed in; the event streams and polling requests they open keep them current.
#include "results/dashboard.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ws {

// The script that opens one event source per (request, element id) pair; each message
// replaces the element's content.
std::string EventSourceScript(const std::vector<std::pair<std::string, std::string>>& streams);

// countdown: CountdownText's line above the panels (may be empty).
std::string DashboardPage(const TDashboard& dashboard, bool autoScroll, int scrollDelay,
                          const std::string& countdown = "");
// On one line, as it is also the polling answer when no team is at the scale.
std::string MiniDashboard(const TDashboard& dashboard, bool autoScroll, int scrollDelay);
std::string ScalePage(bool scaleOnly);
// The page for a live stream's browser source: a transparent page with the top teams and, for
// showSeconds after each weigh-in, a lower third with it.
std::string OverlayPage(int showSeconds);
// The show time an overlay address asks for ("" for the default), within the limits.
int OverlayShowSeconds(const std::string& asked);
std::string TeamInfoEventPage();
std::string TeamInfoPollPage(TDisplayClock::time_point now);

// The team at the scale while it was selected at most the show window ago (either direction),
// else the mini dashboard.
std::string TeamProfileOrMiniDashboard(const TDisplayState& state, bool autoScroll, int scrollDelay,
                                       TDisplayClock::time_point now);

// Local time written "YYMMDDHHNNSS" and "hh:mm:ss".
std::string ProfileStamp(TDisplayClock::time_point time);
std::string ClockTime(TDisplayClock::time_point time);

// Seconds from now to endTime ("HH:MM" or "HH:MM:SS") of today, negative once it has passed;
// none when endTime is no time of day.
std::optional<long long> SecondsToEnd(const std::string& endTime, TDisplayClock::time_point now);
// "Weigh-in ends in 1:02:03" (the time in its own element, which the browser counts down),
// "Weigh-in closed" after the end, empty without an end time.
std::string CountdownText(std::optional<long long> secondsLeft);

// The time, with show all followed by the competition's start and end times and the countdown.
std::string ClockText(bool showAll, const std::string& startTime, const std::string& endTime,
                      TDisplayClock::time_point now);
std::string ClockPanel(bool showAll, const std::string& startTime, const std::string& endTime,
                       TDisplayClock::time_point now);
std::string WeightPanel(const std::string& weight);

// The event answers of the scale pages.
std::string ScaleEventText(const TDashboard& dashboard);

} // namespace ws
