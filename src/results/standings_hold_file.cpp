/*
 * Turns a standings hold into a line-based text and back, and saves or loads it at a given path.
 * StandingsHoldText writes a header line and then each field as a named, length-prefixed value:
 * the hold's mode, file, time, schedule flag and mark, the listed record texts, every results page
 * fragment and the listed dashboard texts. ParseStandingsHold first reads all values into a map.
 * It rejects the whole text on any framing error or missing core field, and leaves absent optional
 * fields at their defaults. SaveStandingsHold writes through a temporary file and a rename; a live
 * hold deletes the file instead.
 */
#include "results/standings_hold_file.h"

#include "support/file_utils.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

namespace ws {
namespace {

// Header and format version; a text that does not begin with exactly this line is not read at all.
constexpr std::string_view FirstLine = "standings hold 1\n";

// Every text of the public's record; a field added to the record and not listed here comes
// back from a restart with its default.
const std::pair<const char*, std::string TCompRec::*> RecordFields[] = {
    {"CompGUID", &TCompRec::CompGUID},
    {"CompDate", &TCompRec::CompDate},
    {"StartTime", &TCompRec::StartTime},
    {"EndTime", &TCompRec::EndTime},
    {"CompName", &TCompRec::CompName},
    {"Country", &TCompRec::Country},
    {"Province", &TCompRec::Province},
    {"Venue", &TCompRec::Venue},
    {"ShortPoints", &TCompRec::ShortPoints},
    {"DeadPoints", &TCompRec::DeadPoints},
    {"LengthPoints", &TCompRec::LengthPoints},
    {"WeightPoints", &TCompRec::WeightPoints},
    {"LatePoints", &TCompRec::LatePoints},
    {"GPRules", &TCompRec::GPRules},
    {"TeamList", &TCompRec::TeamList},
    {"Announcements", &TCompRec::Announcements},
    {"Organisors", &TCompRec::Organisors},
    {"Sponsors", &TCompRec::Sponsors},
    {"Rules", &TCompRec::Rules},
    {"SpeciesList", &TCompRec::SpeciesList},
    {"Comments", &TCompRec::Comments},
    {"Categories", &TCompRec::Categories},
    {"Divisions", &TCompRec::Divisions},
    {"TourLink", &TCompRec::TourLink},
    {"LastWeighInID", &TCompRec::LastWeighInID},
    {"TeamIDs", &TCompRec::TeamIDs},
    {"FirstTeamID", &TCompRec::FirstTeamID},
    {"TeamMin", &TCompRec::TeamMin},
    {"TeamMax", &TCompRec::TeamMax},
    {"Version", &TCompRec::Version},
    {"Expression", &TCompRec::Expression},
};

const std::pair<const char*, std::string TDashboard::*> DashboardFields[] = {
    {"OverallPositions", &TDashboard::OverallPositions},
    {"DailyBags", &TDashboard::DailyBags},
    {"HeaviestFish", &TDashboard::HeaviestFish},
    {"DivisionStandings", &TDashboard::DivisionStandings},
    {"CategoryWinners", &TDashboard::CategoryWinners},
    {"ScaleInfo", &TDashboard::ScaleInfo},
    {"Everybody", &TDashboard::Everybody},
    {"TeamProfile", &TDashboard::TeamProfile},
    {"TeamDailyTotal", &TDashboard::TeamDailyTotal},
    {"TeamCompetitionTotal", &TDashboard::TeamCompetitionTotal},
    {"DivisionDetail", &TDashboard::DivisionDetail},
    {"EverybodyDetail", &TDashboard::EverybodyDetail},
};

// Each value as a line "name length" and then its bytes and a line end, so any text fits.
void Put(std::string& out, const std::string& name, const std::string& value) {
    // With name "mode" and value "frozen" this writes "mode 6\nfrozen\n". The length, not a
    // delimiter, ends the value, so a value may hold line ends and spaces.
    out += name + ' ' + std::to_string(value.size()) + '\n';
    out += value;
    out += '\n';
}

// Splits a hold text into name-to-value pairs and rejects the whole text on any framing error. For
// "mode 6\nfrozen\n" at 'at': end is the '\n' after 6 and blank is the space before it, so length
// is 6 and the value is "frozen"; 'at' then moves past the closing '\n'. The last space on the
// line is the split, so a name may contain spaces. A repeated name keeps its last value.
std::optional<std::map<std::string, std::string>> Values(const std::string& text) {
    if (!text.starts_with(FirstLine)) return std::nullopt;
    std::map<std::string, std::string> values;
    std::size_t at = FirstLine.size();
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::size_t blank = text.rfind(' ', end);
        // A header line with no line end, or with no space inside it, ends the parse with no
        // result.
        if (end == std::string::npos || blank == std::string::npos || blank < at) return {};
        std::size_t length = 0;
        auto [rest, failed] = std::from_chars(text.data() + blank + 1, text.data() + end, length);
        if (failed != std::errc() || rest != text.data() + end) return std::nullopt;
        // The value and its closing line end must both fit in what remains, and the byte after the
        // value must be '\n'; a truncated file fails here.
        if (length > text.size() - end - 1 || text.size() - end - 1 - length < 1 ||
            text[end + 1 + length] != '\n')
            return std::nullopt;
        values[text.substr(at, blank - at)] = text.substr(end + 1, length);
        at = end + 1 + length + 1;
    }
    return values;
}

// Only the two held modes are accepted; "live" or any other text makes the whole text no hold.
std::optional<TStandingsMode> ModeOf(const std::string& text) {
    if (text == "frozen") return TStandingsMode::Frozen;
    if (text == "hidden") return TStandingsMode::Hidden;
    return std::nullopt;
}

} // namespace

// replace_extension swaps the last extension, or appends one when there is none: "station.ini"
// gives "station.hold".
std::string StandingsHoldPath(const std::string& settingsPath) {
    std::filesystem::path path(settingsPath);
    path.replace_extension(".hold");
    return path.string();
}

std::string StandingsHoldText(const TStandingsHold& hold) {
    std::string out(FirstLine);
    Put(out, "mode", hold.Mode == TStandingsMode::Hidden ? "hidden" : "frozen");
    Put(out, "file", hold.CompFile);
    // Kept as whole seconds since the clock's epoch; any fraction of a second is dropped and does
    // not come back on parse.
    auto since = std::chrono::duration_cast<std::chrono::seconds>(hold.Since.time_since_epoch());
    Put(out, "since", std::to_string(since.count()));
    Put(out, "scheduled", hold.Scheduled ? "1" : "0");
    Put(out, "mark", hold.Mark);
    for (const auto& [name, field] : RecordFields)
        Put(out, std::string("record.") + name, hold.Record.*field);
    // One value per results page, written by index as "fragment.0" onward.
    for (std::size_t page = 0; page < ResultsPageCount; ++page)
        Put(out, "fragment." + std::to_string(page), hold.Record.Fragments[page]);
    for (const auto& [name, field] : DashboardFields)
        Put(out, std::string("dashboard.") + name, hold.Dashboard.*field);
    return out;
}

// mode, file and since are required, and file must not be empty. Every other value is optional and
// keeps its default when missing, so a text written with shorter field lists still loads.
std::optional<TStandingsHold> ParseStandingsHold(const std::string& text) {
    auto values = Values(text);
    if (!values) return std::nullopt;
    auto value = [&values](const std::string& name) -> const std::string* {
        auto found = values->find(name);
        return found == values->end() ? nullptr : &found->second;
    };
    const std::string *mode = value("mode"), *file = value("file"), *since = value("since");
    if (!mode || !file || !since || !ModeOf(*mode) || file->empty()) return std::nullopt;
    long long seconds = 0;
    auto [rest, failed] = std::from_chars(since->data(), since->data() + since->size(), seconds);
    if (failed != std::errc() || rest != since->data() + since->size()) return std::nullopt;

    TStandingsHold hold;
    hold.Mode = *ModeOf(*mode);
    hold.CompFile = *file;
    hold.Since = TDisplayClock::time_point(std::chrono::seconds(seconds));
    const std::string* scheduled = value("scheduled");
    // Only "1" counts as scheduled; a missing or different value gives a hold already in effect.
    hold.Scheduled = scheduled && *scheduled == "1";
    if (const std::string* mark = value("mark")) hold.Mark = *mark;
    for (const auto& [name, field] : RecordFields)
        if (const std::string* kept = value(std::string("record.") + name))
            hold.Record.*field = *kept;
    for (std::size_t page = 0; page < ResultsPageCount; ++page)
        if (const std::string* kept = value("fragment." + std::to_string(page)))
            hold.Record.Fragments.Set(page, *kept);
    for (const auto& [name, field] : DashboardFields)
        if (const std::string* kept = value(std::string("dashboard.") + name))
            hold.Dashboard.*field = *kept;
    return hold;
}

bool SaveStandingsHold(const std::string& path, const TStandingsHold& hold) {
    // Removing a file that is not there sets no error code, so lifting a hold twice still reports
    // success.
    if (hold.Mode == TStandingsMode::Live) {
        std::error_code error;
        std::filesystem::remove(path, error);
        return !error;
    }
    std::string temporary = path + ".new";
    if (!WriteFileText(temporary, StandingsHoldText(hold))) return false;
    // The rename replaces path in one step. When it fails, the temporary file is removed and the
    // old hold file stays as it was.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// A missing or unreadable file and a broken text both give none; the caller cannot tell them
// apart.
std::optional<TStandingsHold> LoadStandingsHold(const std::string& path) {
    std::string text;
    if (!ReadFileText(path, text)) return std::nullopt;
    return ParseStandingsHold(text);
}

} // namespace ws
