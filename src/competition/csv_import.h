#pragma once
// Teams and their anglers imported from a CSV file uploaded in the browser.
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

struct TCsvTeam {
    std::string Name, Tag, Category, Division;
    std::vector<std::string> Anglers;
    int Line = 0; // in the file, for the error messages
};

// Reads the file: a header row naming the columns name (required), tag, category, division
// and any number of columns starting with "angler". Every bad line adds an error naming its
// line number; with errors, teams is not to be used.
std::vector<TCsvTeam> ParseTeamsCsv(const std::string& text, std::vector<std::string>& errors);
// One CSV line split into fields (double quotes around a field, "" inside for a quote).
std::vector<std::string> CsvFields(const std::string& line);
// Why teams do not fit the competition of file, one error per line: a tag that another team
// already has (in the competition or higher up in the file; empty tags may repeat), a category
// or division that is not in the competition's list (any is taken when it has no list). A
// category or division that differs from the list only in case takes the list's spelling.
std::vector<std::string> CompetitionProblems(const std::string& file, std::vector<TCsvTeam>& teams);
// All teams in one transaction: every team is imported or none. The message of a failure is
// HTML.
TResult ImportTeams(const std::string& file, const std::vector<TCsvTeam>& teams);

std::string ImportTeamsForm(const std::string& file);
// Imports the uploaded file (removed afterwards) and shows the team edit page or the errors.
std::string ImportTeamsPage(const std::string& file, const std::string& uploadedFile);

} // namespace ws
