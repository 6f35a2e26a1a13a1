#pragma once
// Competitions made on the station itself, without the online service: the form of a new
// competition with its scoring rules, and the species of a competition.
#include "support/page_request.h"
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

std::string NewCompetitionForm();
// Creates the file from the posted form: its path. Nothing is left behind on failure.
TValueOr<std::string> CreateCompetitionFromForm(const TPageRequest& form);
// The rules text (key=value lines) of the posted scoring fields, or the first bad value.
TValueOr<std::string> RulesTextFromForm(const TPageRequest& form);
// The points of one fish of 1 kg with the formula and the posted constants, or its error.
std::string CheckFormulaAnswer(const TPageRequest& request);

// The scoring rules, anglers per team, categories and divisions of a competition made here;
// saving recalculates every weigh-in's points and the tour points.
std::string RulesEditPage(const std::string& file);
TResult UpdateRules(const std::string& file, const TPageRequest& form);

std::string SpeciesEditPage(const std::string& file);
struct TSpeciesRow {
    std::string Id, Name, Points;
};
std::vector<TSpeciesRow> PostedSpeciesRows(const std::vector<std::string>& postFields);
// All rows in one transaction: either every row is saved or none.
TResult UpdateSpecies(const std::string& file, const std::vector<TSpeciesRow>& rows);
// Deletes the species unless weigh-ins use it; a non-numeric id deletes nothing.
void DeleteSpecies(const std::string& speciesId, const std::string& file);

} // namespace ws
