#pragma once
// Storing one weigh-in from the posted weigh station form.
#include "support/result.h"
#include "weighin/entry_checks.h"

#include <string>
#include <vector>

namespace ws {

struct TAddWeightInput {
    std::string File;                // the competition database
    std::string TourLink;            // empty or not a number: stored as -1
    std::vector<std::string> Posted; // decoded "name=value" form fields
    std::string Formula;             // the scoring formula, wording already converted
    int Units = 0;                   // 0 metric, 1 imperial
    std::string When;                // "YYYY-MM-DD HH:NN:SS"
    TEntryLimits Limits;             // none by default
    int BagSize = 0;                 // fish per team and day; 0 none
};

// A committed weigh-in row. Everything after the commit (points, results, receipt) only adds to
// it; nothing there can take it back.
struct TStoredWeighIn {
    long long WeighInId = 0;
    std::string PointsError; // its points could not be computed or written (plain text)
    std::vector<TConfirmation> Confirmed; // limits the weigh master confirmed going over
};

// Checks the fields (numbers, a known team and species), converts imperial inputs, inserts the
// row and commits it, then computes and stores its points in a transaction of its own. A failure
// stores nothing. Over a limit or the bag that the posted "confirmed" field does not name, the
// failure's kind is Confirm.
TValueOr<TStoredWeighIn> AddWeight(const TAddWeightInput& input);
// What the weigh-in would need confirmed (none when its fields are not valid).
std::vector<TConfirmation> WeighInConfirmations(const TAddWeightInput& input);

// The posted fields with imperial weight and length converted into "scaleweight" and
// "scalelength"; a failure when a pound or foot value is not a number.
TResult ConvertImperial(std::vector<std::string>& posted);

} // namespace ws
