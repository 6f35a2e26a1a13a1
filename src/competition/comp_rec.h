#pragma once
// The in-memory summary of one competition that almost every page reads, copied by value
// (read from a competition file by competition/comp_info.h).
#include "competition/results_page_table.h"
#include "scoring/tour_rules.h"

#include <string>

namespace ws {

struct TCompRec {
    std::string CompGUID;
    std::string CompDate; // YYYY-MM-DD
    std::string StartTime = "07:00";
    std::string EndTime = "16:00";
    std::string CompName;
    std::string Country = "South Africa";
    std::string Province;
    std::string Venue;
    std::string ShortPoints, DeadPoints, LengthPoints, WeightPoints, LatePoints;
    std::string GPRules;
    // One line per team: T_ID, T_NAME, T_CATEGORY, T_DIVISION (flag markup), T_TAG, each
    // followed by a comma; ordered by name.
    std::string TeamList;
    std::string Announcements, Organisors, Sponsors, Rules;
    // One line per species: S_NAME, S_POINTS, S_ID, each followed by a comma.
    std::string SpeciesList;
    std::string Comments, Categories, Divisions;
    std::string TourLink = "-1";
    // Cached report fragments, one per results page, rebuilt by the results refresh.
    TResultsFragments Fragments;
    std::string LastWeighInID;
    std::string TeamIDs; // comma-separated
    std::string FirstTeamID = "-1";
    std::string TeamMin = "1";
    std::string TeamMax = "1";
    std::string Version;
    std::string Expression{DefaultFormula};

    const std::string& Fragment(TResultsPage page) const {
        return Fragments[static_cast<std::size_t>(page)];
    }
    std::string& Fragment(TResultsPage page) { return Fragments[static_cast<std::size_t>(page)]; }
    void SetFragment(TResultsPage page, std::string text) {
        Fragments.Set(static_cast<std::size_t>(page), std::move(text));
    }
};

// 32 lower-case hexadecimal digits of a new random GUID.
std::string NewGUID();
// The defaults, with today's date.
TCompRec CompDefaults();
// Every CR LF pair removed. A "+" stays: the fragments hold names as typed ("A+B Crew").
std::string WithoutLineBreaks(const std::string& text);

// SQL expression of a team shown with its anglers: the name, " (", the anglers' names joined by
// separator (the database's "," when empty) and ")"; the name alone when the team has no
// anglers. team and angler are the letters of TEAM and ANGLERS in the statement.
std::string TeamWithAnglersSql(char team, char angler, const std::string& separator = "");

} // namespace ws
