#pragma once
// The information and media pages of the current competition and the station.
#include <string>

namespace ws {

std::string AnnouncementsPage();
std::string RulesPage();
std::string OrganisersPage();
std::string SponsorsPage();
std::string WeatherPage();
std::string HelpPageSection(const std::string& language);

// Rebuilds and shuffles the picture list, then the slideshow that polls "getapicture".
std::string PicturesPage();
// One picture of the list at random, or "Sorry no pictures loaded".
std::string PictureAnswer();
std::string VideoListPage();
std::string VideoPage(const std::string& source);

} // namespace ws
