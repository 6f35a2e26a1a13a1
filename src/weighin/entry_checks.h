#pragma once
// What a weigh-in is checked against before it is stored, beyond the form's own rules: a weight
// per fish or a length above the competition's limits, and a catch over the bag limit. Each needs
// the weigh master's explicit confirmation, which the audit trail records.
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

// Limits in the competition's units; 0 checks nothing.
struct TEntryLimits {
    double MaxFishWeight = 0;
    double MaxLength = 0;
};

// competitions/<stem>.limits.ini beside competitions/<stem>.FDB, as the audit trail is: the
// schema is fixed and the rules text is replaced by every sync.
std::string LimitsFileOf(const std::string& competitionFile);
// The competition's limits (section LIMITS, MAXFISHWEIGHT and MAXLENGTH); a missing file or key
// gives the defaults of the units (0 metric, 1 imperial).
TEntryLimits ReadEntryLimits(const std::string& competitionFile, int units);

struct TConfirmation {
    std::string Key;  // "weight", "length" or "bag": what the posted "confirmed" field names
    std::string Text; // HTML with markers, for the page and the audit trail
};

struct TEntryFacts {
    long long Fish = 0;
    double Weight = 0;
    double Length = 0;
    long long FishToday = 0; // the team's fish already stored on the weigh-in date
};
// What needs confirming for these facts.
std::vector<TConfirmation> NeededConfirmations(const TEntryFacts& facts, const TEntryLimits& limits,
                                               int bagSize);

// The keys the posted "confirmed" field lists ("weight,bag").
std::vector<std::string> ConfirmedKeys(const std::vector<std::string>& posted);
// The confirmations not among the confirmed keys.
std::vector<TConfirmation> Unconfirmed(const std::vector<TConfirmation>& needed,
                                       const std::vector<std::string>& confirmed);

// The page asking to confirm: the reasons, the posted form again in hidden fields with the
// reasons' keys as "confirmed", a button to store anyway and a way back. The photo's fields are
// not re-posted (a file cannot be): photoPart, the form's part that carries the photo, is put in
// their place.
inline constexpr const char* CatchPhotoField = "catchphoto";
inline constexpr const char* PhotoTokenField = "phototoken";
std::string ConfirmationPage(const std::vector<std::string>& posted,
                             const std::vector<TConfirmation>& needed,
                             const std::string& photoPart = {});

} // namespace ws
