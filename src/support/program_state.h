#pragma once
// Process-wide program state. Each value is replaced whole; a reader on any thread gets the
// old or the new value complete.
#include <chrono>
#include <functional>
#include <string>

namespace ws {

using TDate = std::chrono::year_month_day;

TDate Today();
// The local time now, formatted by strftime's format.
std::string FormatLocalTime(const char* format);
std::string DateText(TDate date); // yyyy-mm-dd

// The date every weigh-in is stamped with. It follows the calendar (a station left running
// overnight stamps the next day's catches with the next day) until it is set by hand; a date
// set by hand stays until it is set again or handed back to the calendar.
TDate WeighInDate();
// The weigh-in date on the calendar day today: that day, or the date set by hand.
TDate WeighInDateOn(TDate today);
// The window's date box and the setup page: this date until set again.
void SetWeighInDateByHand(TDate date);
// Back to following the calendar, as at start-up.
void FollowCalendarForWeighInDate();
bool WeighInDateSetByHand();
// Called after each change made by the two functions above (the station keeps a hand-set date
// across a restart); an empty function stops the calls.
void SetWeighInDateListener(std::function<void()> listener);
// "Weigh In Date=yyyy-mm-dd", with " (set by hand)" when it is: a status line.
std::string WeighInDateStatusLine();

std::string ScaleWeightText();
void SetScaleWeightText(std::string text);

std::string LocalAddresses();
void SetLocalAddresses(std::string addresses);

bool OnlineConnected();
void SetOnlineConnected(bool connected);

// Four dot-separated numbers fixed at build time.
const std::string& ProgramVersion();
// major*10000 + minor*1000 + release*100 + build, as decimal text.
std::string VersionControlFor(const std::string& version);
const std::string& VersionControl();

} // namespace ws
