#pragma once
// One results table of a competition file as an HTML fragment.
#include "competition/comp_rec.h"
#include "results/report_kind.h"

#include <string>

namespace ws {

// The table of that kind, passed through the competition's term set and with division flags
// shown; empty when its statement fails.
std::string ResultsReport(const std::string& file, TReportKind kind, const TCompRec& record);

// Lines, each followed by a line break (CR LF).
std::string JoinWithLineBreaks(const std::vector<std::string>& lines);

} // namespace ws
