#pragma once
// The competition the station works on: its file and record with the cached report fragments.
// Published as an immutable snapshot; readers keep their copy for a whole request, writers
// build a new record and publish it.
#include "competition/comp_rec.h"

#include <memory>
#include <string>

namespace ws {

struct TCurrentCompetition {
    std::string CompFile; // empty when none is selected
    TCompRec CompInfo;
};

std::shared_ptr<const TCurrentCompetition> CurrentCompetition();
void PublishCurrentCompetition(TCurrentCompetition current);
// Replaces the record only while file is still the current one (a selection may have moved on).
bool PublishCompInfoFor(const std::string& file, TCompRec record);

// The current competition's file is kept open while it is selected, so every short-lived
// connection to it is cheap. A file about to be moved or deleted is let go first; it is held
// again when it is published as current once more.
void ReleaseCurrentDatabase(const std::string& file);

} // namespace ws
