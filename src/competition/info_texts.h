#pragma once
// Fixed texts of the information pages and the defaults the competition form inserts.
#include <string>

namespace ws {

// The scrolling banner of sponsor photos placed in the html directory.
std::string PhotoBanner();
// A typical list of bass-angling competition rules, as an ordered list.
std::string DefaultRules();
// The help text of a topic: the file of the help directory, unless it is missing or holds only
// the "Sorry" line; then the built-in text of the topic; else the "Sorry" line. With mayCreate
// (the station itself asks) a missing file of a topic without built-in text is created holding
// the "Sorry" line for an author to fill in. Topics are plain words; anything else has no help.
std::string HelpText(const std::string& topic, bool mayCreate);
// True for a help file that holds nothing but the "Sorry" line (it counts as no file).
bool HoldsOnlyNoHelpLine(const std::string& content);
// The help page of a language: html directory + language + ".help", else the built-in English.
std::string HelpPage(const std::string& language);
// The embedded 36-hour forecast of the weather provider.
std::string WeatherWidget();

} // namespace ws
