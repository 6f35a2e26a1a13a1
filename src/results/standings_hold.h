#pragma once
// Standings held back from the public before the prize-giving: frozen (the public sees them as
// they were at the freeze, marked with its time) or hidden (the public sees none). The station
// and its paired weigh devices always see the live standings, and weigh-ins go on being stored
// and scored. The hold is one snapshot; every screen, page or sender that shows standings to the
// public reads them through PublicCompRecord / PublicDisplayState (or the ...For(request) forms),
// never from the current competition directly.
#include "competition/comp_rec.h"
#include "competition/current_competition.h"
#include "results/dashboard.h"
#include "support/page_request.h"

#include <memory>
#include <string>

namespace ws {

enum class TStandingsMode { Live, Frozen, Hidden };

struct TStandingsHold {
    TStandingsMode Mode = TStandingsMode::Live;
    std::string CompFile; // the competition it holds back (by its GUID); no other one
    // When it took (or, while Scheduled, takes) effect.
    TDisplayClock::time_point Since;
    bool Scheduled = false;
    // The record and dashboard the public sees: as they were at Since (frozen) or with every
    // standings text replaced by a note (hidden); each text starts with Mark.
    TCompRec Record;
    TDashboard Dashboard;
    std::string Mark; // HTML, e.g. "Standings frozen at 10:42"
};

// "hh:mm" in local time, as the hold's marks show it.
std::string HourMinute(TDisplayClock::time_point at);

std::shared_ptr<const TStandingsHold> StandingsHold();
// Holds the standings of file from now (at <= now) or from a later time; the snapshot of a
// freeze is taken when it takes effect. A new hold replaces the one in place.
void HoldStandings(TStandingsMode mode, const std::string& file, TDisplayClock::time_point at,
                   TDisplayClock::time_point now);
void LiftStandingsHold();
// The timer's step: a scheduled hold whose time has come takes effect.
void ApplyScheduledHold(TDisplayClock::time_point now);
// From now on every hold is also kept in the file at path (results/standings_hold_file.h), and
// the hold the file keeps from before a restart takes effect again at once. An empty path keeps
// the hold in memory only.
void KeepStandingsHoldIn(const std::string& path);

// Whether the public is shown held standings of file (or another file of the same name: its
// backup copy, its results archive) right now.
bool StandingsHeldBack(const TStandingsHold& hold, const std::string& file);
bool StandingsHeldBack(const std::string& file);

// What the public sees of the current competition right now (keep the pointer while using it).
std::shared_ptr<const TCompRec> PublicCompRecord();
// The display state the public sees: the scale line stays live (the catch is weighed in front
// of everyone), the standings panels are the held ones.
std::shared_ptr<const TDisplayState> PublicDisplayState();

// The station itself and its paired weigh devices see the live standings; everyone else the
// public ones.
bool SeesLiveStandings(const TPageRequest& request);
std::shared_ptr<const TCompRec> CompRecordFor(const TPageRequest& request);
std::shared_ptr<const TDisplayState> DisplayStateFor(const TPageRequest& request);

// The hold's note when request is shown held standings of the current competition, else empty.
std::string StandingsHoldMarkFor(const TPageRequest& request);

} // namespace ws
