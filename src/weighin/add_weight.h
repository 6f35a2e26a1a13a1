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

struct TAddWeightResult {
    // The row is committed. Everything after the commit (points, results, receipt) only adds
    // to it; nothing there can take it back.
    bool Stored = false;
    long long WeighInId = 0;
    std::string Error;       // why nothing was stored
    std::string PointsError; // stored, but its points could not be computed or written
};

// Checks the fields (numbers, a known team and species), converts imperial inputs, inserts the
// row and commits it, then computes and stores its points in a transaction of its own.
TAddWeightResult AddWeight(const TAddWeightInput& input);

// The posted fields with imperial weight and length converted into "scaleweight" and
// "scalelength"; a failure when a pound or foot value is not a number.
TResult ConvertImperial(std::vector<std::string>& posted);

} // namespace ws
