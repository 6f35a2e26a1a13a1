#pragma once
// Small HTML pieces built from a competition record, shared by several pages (the record
// itself is read by competition/comp_info.h).
#include "competition/comp_rec.h"

#include <string>
#include <vector>

namespace ws {

// The comma-separated fields of each line of a list (team or species list of the record).
std::vector<std::vector<std::string>> ListFields(const std::string& lines);
// A table of the first columns fields of each line; empty lines are skipped.
std::string CommaTable(const std::string& lines, int columns);
// A one-column table of the non-blank lines, sorted without regard to case.
std::string LinesTable(const std::string& lines);
// The non-blank lines, trimmed and sorted without regard to case.
std::vector<std::string> SortedLines(const std::string& lines);

// The details table of a competition, in the section "Competition Info".
std::string CompetitionInfoSection(const TCompRec& record);

} // namespace ws
