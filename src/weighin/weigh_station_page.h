#pragma once
// The weigh station page: the form a team's catch is entered on, the last weigh-in's reprint and
// discard buttons, what is on the scale, and the script that keeps the team summary current.
#include "competition/comp_rec.h"
#include "weighin/selectors.h"

#include <string>

namespace ws {

// What the page depends on besides the competition record.
struct TStationView {
    bool Imperial = false;
    bool ScaleActive = false;
    // "moving", "stable <weight>" or "held <weight>" when the page was made.
    std::string ScaleState = "moving";
    bool AskForTag = false;
    bool PrintingOn = false;
    std::string WeighInDate; // YYYY-MM-DD
    TRememberedNames Remembered;
    // The last weigh-in as the Discard button's confirmation names it; empty when unknown.
    std::string LastWeighInText;
    bool LastWeighInDiscarded = false;
};

// From the current settings, program state and the last weigh-in's names; with a competition
// file also the facts of its last weigh-in.
TStationView CurrentStationView(const std::string& file = {}, const std::string& lastId = {});

// The page body: HTML followed by its scripts.
std::string WeighStationPage(const TCompRec& record, const TStationView& view);

} // namespace ws
