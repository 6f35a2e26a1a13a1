#pragma once
// The information and media pages of the current competition and the station.
#include <string>

namespace ws {

// An empty text shows what belongs on the page; for the station itself (local) also the link
// to where it is entered.
std::string AnnouncementsPage(bool local = false);
std::string RulesPage(bool local = false);
std::string OrganisersPage(bool local = false);
std::string SponsorsPage(bool local = false);
std::string WeatherPage();
std::string HelpPageSection(const std::string& language);

// Rebuilds and shuffles the picture list, then the slideshow that polls "getapicture". With no
// pictures, the station itself (local) is told which folder to put them in; other readers are
// not shown the station's folders.
std::string PicturesPage(bool local = false);
// One picture of the list at random, or "Sorry no pictures loaded".
std::string PictureAnswer();
std::string VideoListPage(bool local = false);
std::string VideoPage(const std::string& source);

} // namespace ws
