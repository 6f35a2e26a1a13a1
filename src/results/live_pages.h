#pragma once
// Bodies of the public display pages. They only read the display state and the cached texts
// passed in; the event streams and polling requests they open keep them current.
#include "results/dashboard.h"

#include <string>
#include <utility>
#include <vector>

namespace ws {

// The script that opens one event source per (request, element id) pair; each message
// replaces the element's content.
std::string EventSourceScript(const std::vector<std::pair<std::string, std::string>>& streams);

std::string DashboardPage(const TDashboard& dashboard, bool autoScroll, int scrollDelay);
// On one line, as it is also the polling answer when no team is at the scale.
std::string MiniDashboard(const TDashboard& dashboard, bool autoScroll, int scrollDelay);
std::string ScalePage(bool scaleOnly);
std::string TeamInfoEventPage();
std::string TeamInfoPollPage(TDisplayClock::time_point now);

// The team at the scale while it was selected at most the show window ago (either direction),
// else the mini dashboard.
std::string TeamProfileOrMiniDashboard(const TDisplayState& state, bool autoScroll, int scrollDelay,
                                       TDisplayClock::time_point now);

// Local time written "YYMMDDHHNNSS" and "hh:mm:ss".
std::string ProfileStamp(TDisplayClock::time_point time);
std::string ClockTime(TDisplayClock::time_point time);

// The time, with show all followed by the competition's start and end times.
std::string ClockText(bool showAll, const std::string& startTime, const std::string& endTime,
                      TDisplayClock::time_point now);
std::string ClockPanel(bool showAll, const std::string& startTime, const std::string& endTime,
                       TDisplayClock::time_point now);
std::string WeightPanel(const std::string& weight);

// The event answers of the scale pages.
std::string ScaleEventText(const TDashboard& dashboard);

} // namespace ws
