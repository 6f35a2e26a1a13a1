#pragma once
// Storing one weigh-in from the posted weigh station form.
#include "support/result.h"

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
};

// A committed weigh-in row. Everything after the commit (points, results, receipt) only adds to
// it; nothing there can take it back.
struct TStoredWeighIn {
    long long WeighInId = 0;
    std::string PointsError; // its points could not be computed or written (plain text)
};

// Checks the fields (numbers, a known team and species), converts imperial inputs, inserts the
// row and commits it, then computes and stores its points in a transaction of its own. A failure
// stores nothing; its message is HTML for a page.
TValueOr<TStoredWeighIn> AddWeight(const TAddWeightInput& input);

// The posted fields with imperial weight and length converted into "scaleweight" and
// "scalelength"; a failure when a pound or foot value is not a number.
TResult ConvertImperial(std::vector<std::string>& posted);

} // namespace ws
