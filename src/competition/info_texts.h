#pragma once
// Fixed texts of the information pages and the defaults the competition form inserts.
#include <string>

namespace ws {

// The scrolling banner of sponsor photos placed in the html directory.
std::string PhotoBanner();
// A typical list of bass-angling competition rules, as an ordered list.
std::string DefaultRules();
// The help text of a topic from the help directory; an unknown topic gets a file holding the
// "Sorry" line for an author to fill in. Topics are plain words; anything else has no help.
std::string HelpText(const std::string& topic);
// The help page of a language: html directory + language + ".help", else the built-in English.
std::string HelpPage(const std::string& language);
// The embedded 36-hour forecast of the weather provider.
std::string WeatherWidget();

} // namespace ws
