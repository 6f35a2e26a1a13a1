#pragma once
// The competition the station works on: its file and record with the cached report fragments.
// Published as an immutable snapshot; readers keep their copy for a whole request, writers
// build a new record and publish it.
#include "competition/comp_rec.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ws {

// Two kinds of writers change the current record after it is selected: a reload after a change
// of the file publishes the data read from it (teams, rules, formula, ...), and a results
// refresh publishes the report fragments it built (Fragments). Each
// writer takes a ticket before it reads the file and publishes with it. A part is only replaced
// by one read under a later ticket, and each kind keeps the other kind's part, so a newer
// record is never replaced by an older one whatever order the writers finish in.
//
//   TPublishTicket ticket = TakePublishTicket(); // before reading the file
//   TCompRec record = ...read or rebuild...;
//   PublishCompData(file, record, ticket);       // or PublishCompFragments
//
// Refreshes take their ticket while they hold the results lock, so tickets follow the order in
// which they read the file.
using TPublishTicket = std::uint64_t;

struct TCurrentCompetition {
    std::string CompFile; // empty when none is selected
    TCompRec CompInfo;
    // A completed competition read from its backup: shown, marked final in its name, never
    // weighed into or changed. Set by the publishing functions from the file's place.
    bool Final = false;
    // The tickets under which the data and the fragments of CompInfo were read.
    TPublishTicket DataTicket = 0;
    TPublishTicket FragmentsTicket = 0;
};

std::shared_ptr<const TCurrentCompetition> CurrentCompetition();
// What a completed competition's name carries on every screen.
inline constexpr const char* FinalMark = " (final)";
// A new selection (or the same file selected again): record and fragments as given.
void PublishCurrentCompetition(TCurrentCompetition current);
// Replaces the whole record while file is still the current one (a selection may have moved
// on), as if read now.
bool PublishCompInfoFor(const std::string& file, TCompRec record);

// Tickets rise by one with every call, across all files.
TPublishTicket TakePublishTicket();
// The data fields of record replace the current ones, the fragments stay. False (nothing
// changed) when file is no longer current or data read under a later ticket is in place.
bool PublishCompData(const std::string& file, const TCompRec& record, TPublishTicket ticket);
// The fragments of record replace the current ones, the data stays. False (nothing changed)
// when file is no longer current or fragments built under a later ticket are in place.
bool PublishCompFragments(const std::string& file, const TCompRec& record, TPublishTicket ticket);
// A weigh-in of file was stored as weighInId: the last weigh-in id rises to it (it never falls
// here; a refresh reading the file sets the exact value). False when file is not current.
bool PublishStoredWeighIn(const std::string& file, long long weighInId);

// The current competition's file is kept open while it is selected, so every short-lived
// connection to it is cheap. A file about to be moved or deleted is let go first; it is held
// again when it is published as current once more.
void ReleaseCurrentDatabase(const std::string& file);

} // namespace ws
