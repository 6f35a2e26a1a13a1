#pragma once
// The results statements as they were first written: one correlated subquery per cell, the
// anglers listed again in every row. Kept unchanged as the reference that the faster statements
// must match byte for byte, and as the anchor of the refresh benchmarks.
#include "competition/comp_rec.h"
#include "results/report_kind.h"
#include "results/report_statements.h"
#include "scoring/tour_rules.h"

#include <string>
#include <vector>

namespace ws::testkit {

std::string PlainReportStatement(TReportKind kind, const TTourRules& rules,
                                 const TReportOptions& options);

// The statements of one results refresh in their order (the days query before each report with
// day columns), without the discard list; the days are read from file.
std::vector<std::string> PlainRefreshStatements(const std::string& file, const TCompRec& record);

// The dashboard's statements as first written, in the order of its panels.
std::vector<std::string> PlainDashboardStatements(const TCompRec& record);

} // namespace ws::testkit
