#pragma once
// The dashboard's panels computed from the model: the rows each panel's statement gives
// (results/dashboard.cpp), written as the panel writes them. Ties keep the model's record order,
// as in the model's reports (results/model_reports.h).
#include "competition/comp_rec.h"
#include "results/dashboard.h"
#include "results/model_rows.h"
#include "results/results_model.h"

#include <string>

namespace ws {

// The panels in the order of DashboardStatements.
inline constexpr int DashboardPanelCount = 8;
TModelRows ModelPanelRows(const TResultsModel& model, const TCompRec& record, int panel);
// A panel's rows as the table the panel shows, before it is made one line and flags are shown.
std::string ModelPanelTable(TModelRows& rows, int panel);
// Every panel, as ComputeDashboard gives them.
TDashboard ComputeModelDashboard(const TResultsModel& model, const TCompRec& record);
// The panel's field of the dashboard.
std::string TDashboard::*DashboardPanelField(int panel);

} // namespace ws
