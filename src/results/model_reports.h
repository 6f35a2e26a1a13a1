#pragma once
// The results tables computed from the model: the rows, columns and order each report's
// statement gives (results/report_statements.h), without asking the database. Rows the
// statement leaves in no particular order (equal in every sort key) keep the model's record
// order: teams and weigh-ins in the order they were read, each group in the order of its first
// row.
#include "competition/comp_rec.h"
#include "results/model_rows.h"
#include "results/report_kind.h"
#include "results/report_statements.h"
#include "results/results_model.h"
#include "scoring/tour_rules.h"

#include <optional>
#include <string>
#include <vector>

namespace ws {

class TModelReports {
  public:
    TModelReports(const TResultsModel& model, const TCompRec& record);

    // The rows of that kind as its statement gives them.
    TModelRows Rows(TReportKind kind);
    // The table as the writer writes it (results/report_table.h).
    std::string TableText(TReportKind kind, const std::string& tableId);
    // The table passed through the competition's term set and with the division flags shown.
    std::string Report(TReportKind kind);
    // The days with counted weigh-ins, in the order the days statement gives them.
    const std::vector<std::string>& Days();

  private:
    TModelRows TeamRows(TReportKind kind);
    TModelRows WeighInRows(TReportKind kind);
    TModelRows SumRows(TReportKind kind);
    const std::optional<std::string>& TeamText(const TModelTeam& team);

    const TResultsModel& model_;
    TTourRules rules_;
    TReportOptions options_;
    bool reprint_ = false;
    std::optional<std::vector<std::string>> days_;
    std::optional<std::vector<std::optional<std::string>>> teamTexts_;
};

} // namespace ws
