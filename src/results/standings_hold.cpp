/*
 * Keeps the hold on the standings: a published snapshot of which competition is frozen or hidden,
 * since when, and copies of its record and dashboard with every public text marked or replaced.
 * HoldStandings, LiftStandingsHold and ApplyScheduledHold change the snapshot and write it through
 * SaveHold to the file named by KeepStandingsHoldIn, which also loads any hold kept there. Readers
 * go through CompRecordFor, DisplayStateFor and StandingsHoldMarkFor: local screens and weigh
 * devices see live data, other viewers see the hold's copies while it is in effect for the current
 * competition's file.
 */
#include "results/standings_hold.h"

#include "results/standings_hold_file.h"
#include "support/event_log.h"
#include "support/snapshot.h"

#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>

namespace ws {
namespace {

TSnapshot<TStandingsHold>& HoldValue() {
    // A function-local static, created on first use.
    static TSnapshot<TStandingsHold> value;
    return value;
}

struct THoldFile {
    std::mutex Mutex;
    std::string Path; // none until the station names it
};

THoldFile& HoldFile() {
    static THoldFile file;
    return file;
}

// Writes the hold in place now; a change made meanwhile on another thread writes after it.
void SaveHold() {
    THoldFile& file = HoldFile();
    // The lock serializes writes and guards Path, which KeepStandingsHoldIn sets under the same
    // lock.
    std::lock_guard guard(file.Mutex);
    if (file.Path.empty()) return;
    // A failed write is only logged; the hold stays in effect in memory.
    if (!SaveStandingsHold(file.Path, *HoldValue().Get()))
        LogEvent(TEventLevel::Warning, "The hold on the standings could not be kept in " +
                                           file.Path + ": a restart of the station would lift it");
}

void PublishHold(TStandingsHold hold) {
    // Published before saving, so the file write reads the value just published or a newer one.
    HoldValue().Publish(std::move(hold));
    SaveHold();
}

std::string MarkOf(TStandingsMode mode, TDisplayClock::time_point since) {
    // Hidden shows no standings at all; a freeze shows its time, for example "Standings frozen at
    // 14:05".
    if (mode == TStandingsMode::Hidden)
        return "<p class=\"standingshold\"><tl>Standings are hidden until the "
               "prize-giving</tl></p>";
    return "<p class=\"standingshold\"><tl>Standings frozen at</tl> " + HourMinute(since) + "</p>";
}

// Every text the public could read standings or weigh-ins from.
template <class TVisit> void ForEachStandingsText(TCompRec& r, TDashboard& d, TVisit visit) {
    // Every results page fragment, then each public dashboard text.
    for (std::size_t page = 0; page < std::size_t{ResultsPageCount}; ++page)
        visit(r.Fragments[page]);
    for (std::string* text :
         {&d.OverallPositions, &d.DailyBags, &d.HeaviestFish, &d.DivisionStandings,
          &d.CategoryWinners, &d.ScaleInfo, &d.Everybody, &d.TeamProfile, &d.TeamDailyTotal,
          &d.TeamCompetitionTotal, &d.DivisionDetail, &d.EverybodyDetail})
        visit(*text);
}

// The hold in effect: the public texts taken from the current competition and display now.
TStandingsHold InEffect(TStandingsMode mode, const std::string& file,
                        TDisplayClock::time_point since) {
    TStandingsHold hold;
    hold.Mode = mode;
    hold.CompFile = file;
    hold.Since = since;
    hold.Mark = MarkOf(mode, since);
    // The copies are taken from the live record and dashboard as they are at this moment.
    hold.Record = CurrentCompetition()->CompInfo;
    hold.Dashboard = DisplayState()->Dashboard;
    ForEachStandingsText(hold.Record, hold.Dashboard, [&](std::string& text) {
        // Hidden replaces each text with the mark; a freeze puts the mark before the frozen text.
        text = mode == TStandingsMode::Hidden ? hold.Mark : hold.Mark + text;
    });
    return hold;
}

} // namespace

std::string HourMinute(TDisplayClock::time_point at) {
    std::time_t seconds = TDisplayClock::to_time_t(at);
    std::tm local{};
    // localtime_r is the POSIX reentrant form, so threads do not share its result.
    localtime_r(&seconds, &local);
    // Eight bytes hold "HH:MM" and its terminating zero.
    char text[8] = {};
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

std::shared_ptr<const TStandingsHold> StandingsHold() {
    return HoldValue().Get();
}

void HoldStandings(TStandingsMode mode, const std::string& file, TDisplayClock::time_point at,
                   TDisplayClock::time_point now) {
    // Live mode or no file lifts any hold instead of setting one.
    if (mode == TStandingsMode::Live || file.empty()) return LiftStandingsHold();
    // A time already reached takes effect at once, with Since set to now rather than to at.
    if (at <= now) return PublishHold(InEffect(mode, file, now));
    // A scheduled hold carries no copies or mark, and StandingsHeldBack ignores it until
    // ApplyScheduledHold turns it into one in effect.
    TStandingsHold scheduled;
    scheduled.Mode = mode;
    scheduled.CompFile = file;
    scheduled.Since = at;
    scheduled.Scheduled = true;
    PublishHold(std::move(scheduled));
}

void LiftStandingsHold() {
    PublishHold(TStandingsHold{});
}

void ApplyScheduledHold(TDisplayClock::time_point now) {
    bool took =
        HoldValue().Update([&](const TStandingsHold& hold) -> std::optional<TStandingsHold> {
            // Returning nullopt leaves the snapshot as it is; only a change leads to a save.
            if (!hold.Scheduled || now < hold.Since) return std::nullopt;
            // Since becomes the moment it was applied, not the scheduled time.
            return InEffect(hold.Mode, hold.CompFile, now);
        });
    if (took) SaveHold();
}

void KeepStandingsHoldIn(const std::string& path) {
    // The kept hold is loaded before the path is set and published without a save, since it came
    // from that file.
    std::optional<TStandingsHold> kept = LoadStandingsHold(path);
    {
        std::lock_guard guard(HoldFile().Mutex);
        HoldFile().Path = path;
    }
    if (kept) HoldValue().Publish(std::move(*kept));
}

bool StandingsHeldBack(const TStandingsHold& hold, const std::string& file) {
    // By the file's name (its GUID): a completed competition is shown from its backup copy
    // and stays held until the prize-giving lifts it.
    return hold.Mode != TStandingsMode::Live && !hold.Scheduled && !file.empty() &&
           std::filesystem::path(hold.CompFile).stem() == std::filesystem::path(file).stem();
}

bool StandingsHeldBack(const std::string& file) {
    return StandingsHeldBack(*StandingsHold(), file);
}

std::shared_ptr<const TCompRec> PublicCompRecord() {
    auto current = CurrentCompetition();
    auto hold = StandingsHold();
    if (StandingsHeldBack(*hold, current->CompFile))
        return std::shared_ptr<const TCompRec>(hold, &hold->Record);
    return std::shared_ptr<const TCompRec>(current, &current->CompInfo);
}

std::shared_ptr<const TDisplayState> PublicDisplayState() {
    auto live = DisplayState();
    auto hold = StandingsHold();
    if (!StandingsHeldBack(*hold, CurrentCompetition()->CompFile)) return live;
    // A copy of the live state with only the dashboard swapped; its other fields stay live.
    auto state = std::make_shared<TDisplayState>(*live);
    state->Dashboard = hold->Dashboard;
    return state;
}

bool SeesLiveStandings(const TPageRequest& request) {
    // A foreign request never sees live standings, even from a local address or a weigh device.
    return (request.IsLocal || !request.WeighDevice.empty()) && !request.Foreign;
}

std::shared_ptr<const TCompRec> CompRecordFor(const TPageRequest& request) {
    if (!SeesLiveStandings(request)) return PublicCompRecord();
    auto current = CurrentCompetition();
    return std::shared_ptr<const TCompRec>(current, &current->CompInfo);
}

std::shared_ptr<const TDisplayState> DisplayStateFor(const TPageRequest& request) {
    return SeesLiveStandings(request) ? DisplayState() : PublicDisplayState();
}

std::string StandingsHoldMarkFor(const TPageRequest& request) {
    if (SeesLiveStandings(request)) return {};
    auto hold = StandingsHold();
    // The mark is given only while the hold applies to the current competition's file.
    return StandingsHeldBack(*hold, CurrentCompetition()->CompFile) ? hold->Mark : std::string{};
}

} // namespace ws
