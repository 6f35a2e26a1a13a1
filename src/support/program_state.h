#pragma once
// Process-wide program state. Each value is replaced whole; a reader on any thread gets the
// old or the new value complete.
#include <chrono>
#include <string>

namespace ws {

using TDate = std::chrono::year_month_day;

TDate Today();
// The local time now, formatted by strftime's format.
std::string FormatLocalTime(const char* format);
std::string DateText(TDate date); // yyyy-mm-dd

TDate WeighInDate();
void SetWeighInDate(TDate date);

std::string ScaleWeightText();
void SetScaleWeightText(std::string text);

std::string LocalAddresses();
void SetLocalAddresses(std::string addresses);

std::string CurrentDatabaseFile();
void SetCurrentDatabaseFile(std::string path);

bool OnlineConnected();
void SetOnlineConnected(bool connected);

// Four dot-separated numbers fixed at build time.
const std::string& ProgramVersion();
// major*10000 + minor*1000 + release*100 + build, as decimal text.
std::string VersionControlFor(const std::string& version);
const std::string& VersionControl();

} // namespace ws
