#pragma once
// Printable team cards: a sheet of cards, each with the team's name, category and tag and a QR
// code of the tag, for a code scanner at the scale to type the tag into the weigh station page.
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

struct TTeamCard {
    std::string Name;
    std::string Category;
    std::string Tag;
};

// The competition's teams by name; empty when the file cannot be read.
std::vector<TTeamCard> ReadTeamCards(const std::string& file);

// competition_limits::TeamCardColumns x TeamCardRows cards to an A4 page; a team without a tag
// gets a card without a code.
TValueOr<std::string> TeamCardsPdf(const std::string& competitionName,
                                   const std::vector<TTeamCard>& cards);

// Where the code of the card at a place on its page (0 top left, row by row) puts the modules of
// a symbol modules wide, in points from the page's top left corner; a quiet zone of
// competition_limits::TeamCardQuietModules modules around it is kept clear.
struct TCardSquare {
    double X = 0;
    double Y = 0;
    double Side = 0;
};
TCardSquare TeamCardCodeSquare(int place, int modules);

} // namespace ws
