#pragma once
// The team and species selectors of the weigh station form.
#include <string>

namespace ws {

// Which option starts selected: with remembering on, the one whose name matches the team or
// species of the most recent weigh-in.
struct TRememberedNames {
    bool Remember = false;
    std::string Team;
    std::string Species;
};

// The team drop-down, options sorted by name; empty when the list has no named team. With tags
// asked for, the tag field keeps the focus.
std::string TeamSelect(const std::string& teamList, bool askForTag,
                       const TRememberedNames& remembered);

struct TSpeciesSelect {
    std::string Html;
    bool DropDown = false; // false: a hidden field carries the only species' id
};
TSpeciesSelect SpeciesSelect(const std::string& speciesList, const TRememberedNames& remembered);

} // namespace ws
