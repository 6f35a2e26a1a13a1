#pragma once
// The display texts of the public screens and the process-wide display state that holds them.
// The state is published whole; readers take a snapshot and never wait for a writer.
#include "competition/comp_rec.h"
#include "db/fb_connection.h"
#include "results/results_model.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ws {

// Every field is HTML without line breaks, so it fits one event-stream data line.
struct TDashboard {
    std::string OverallPositions;
    std::string DailyBags;
    std::string HeaviestFish;
    std::string DivisionStandings;
    std::string CategoryWinners;
    std::string ScaleInfo;
    std::string Everybody;
    std::string TeamProfile;
    std::string TeamDailyTotal;
    std::string TeamCompetitionTotal;
    std::string DivisionDetail;
    std::string EverybodyDetail;
};

using TDisplayClock = std::chrono::system_clock;

struct TDisplayState {
    TDashboard Dashboard;
    // When the weigh station page last produced a team summary.
    TDisplayClock::time_point LastProfileUpdate;
    // The scale screens show a weigh-in's stored result (in ScaleInfo) until the operator starts
    // the next entry; a results refresh leaves it there.
    bool HoldsStoredResult = false;
    // The last stored weigh-in as one line of HTML for the stream overlay, marked with its id;
    // a results refresh keeps it.
    std::string LastWeighIn;
};

// The panels that come from the database; ScaleInfo and the team fields stay empty. A
// statement that fails leaves its panel empty.
TDashboard ComputeDashboard(const std::string& file);
TDashboard ComputeDashboard(const std::string& file, const TCompRec& record);
TDashboard ComputeDashboard(TfbConnection& connection, const TCompRec& record);
// The statements behind the panels, in the order they run.
std::vector<std::string> DashboardStatements(const TCompRec& record);
// The panels as other statements (one per panel, in that order) write them.
TDashboard ComputeDashboardWith(TfbConnection& connection, const TCompRec& record,
                                const std::vector<std::string>& statements);

std::shared_ptr<const TDisplayState> DisplayState();
// Applies change to a copy of the state and publishes it; concurrent updates do not get lost.
void UpdateDisplayState(const std::function<void(TDisplayState&)>& change);

// The team profile screens (timing in results/limits.h): a weigh-in retires the profile of the
// team just weighed; the web application's timer ages a profile that is no longer recent.
void RetireTeamProfileAfterWeighIn();
// Lets the next refresh put the last weigh-in back on the scale screens (after a discard).
void ReleaseStoredResult();
void AgeTeamProfile(TDisplayClock::time_point now);

// After a results refresh: the whole dashboard replaced (team fields emptied), then what is on
// the scale set to the last weigh-in.
void RebuildDashboard(const std::string& file, const TCompRec& record);
void RebuildDashboard(TfbConnection& connection, const TCompRec& record);
// The same with the panels computed from the model the reports were computed from; from the
// statements when it is null.
void RebuildDashboard(TfbConnection& connection, const TCompRec& record,
                      const TResultsModel* model);

// HTML on one line: CR LF pairs removed as everywhere, then any lone line end.
std::string OneLine(const std::string& html);

} // namespace ws
