/*
 * Keeps a state file of up to two lines beside the settings file: the selected competition's GUID,
 * then an optional line with a weigh-in date set by hand. Each save holds one mutex while it reads
 * both lines, replaces one of them and rewrites the file through a temporary name. Readers check
 * what they read before using it. A GUID with other characters reads as none, and a date set on a
 * day other than today is not kept.
 */
#include "support/reopen_state.h"

#include "support/file_utils.h"
#include "support/limits.h"
#include "support/text_utils.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace ws {
namespace {

constexpr const char* CompetitionExtension = ".FDB";

// Letters, digits, "-" and "_" only, so the name cannot leave the competitions directory.
bool PlainGuid(const std::string& guid) {
    // The length is capped by ReopenGuidMaxLength and an empty GUID fails, so a caller that allows
    // "none" must test for empty first.
    if (guid.empty() || guid.size() > support_limits::ReopenGuidMaxLength) return false;
    for (char c : guid)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

constexpr const char* DateKey = "WEIGHINDATE=";
constexpr const char* SetOnKey = " SETON=";

std::string GuidOfFile(const std::string& file) {
    // The directory and the last extension are dropped: "dir/ABC.FDB" gives "ABC".
    return fs::path(file).stem().string();
}

// The selection and the date are written from different threads: one read-modify-write at a
// time keeps each other's line.
std::mutex& StateMutex() {
    static std::mutex mutex;
    return mutex;
}

struct TStateLines {
    std::string Guid;
    std::string DateLine; // empty while the date follows the calendar
};

TStateLines ReadState(const std::string& statePath) {
    std::string text;
    // A missing or unreadable file reads as no GUID and no date line.
    if (!ReadFileText(statePath, text)) return {};
    std::size_t end = text.find('\n');
    // Everything after the first newline, trimmed, becomes the date line; text with no newline has
    // no date line.
    TStateLines lines{Trim(text.substr(0, end)), ""};
    if (end != std::string::npos) lines.DateLine = Trim(text.substr(end + 1));
    return lines;
}

TResult WriteState(const std::string& statePath, const TStateLines& lines) {
    std::string text = lines.Guid + "\n";
    if (!lines.DateLine.empty()) text += lines.DateLine + "\n";
    std::string temporary = statePath + ".new";
    if (TResult written = WriteFileText(temporary, text); !written) return written;
    // If the rename fails, the temporary is removed so no stale ".new" file is left beside the
    // state file.
    if (std::rename(temporary.c_str(), statePath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return TResult::Failure(TErrorKind::File, "Cannot write " + statePath);
    }
    return TResult::Success();
}

std::optional<TDate> ParseDateText(const std::string& text) {
    unsigned year = 0, month = 0, day = 0;
    char tail = 0;
    // The text must be exactly ten characters, and sscanf must make three conversions; ok() below
    // then rejects a month 13 or a day past the end of its month.
    if (text.size() != 10 ||
        std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &tail) != 3)
        return std::nullopt;
    TDate date{std::chrono::year(static_cast<int>(year)), std::chrono::month(month),
               std::chrono::day(day)};
    if (!date.ok()) return std::nullopt;
    return date;
}

} // namespace

std::string ReopenStatePath(const std::string& settingsPath) {
    fs::path path(settingsPath);
    // The last extension is swapped, so "station.ini" becomes "station.state"; a name with no
    // extension gets ".state" added.
    path.replace_extension(".state");
    return path.string();
}

TResult SaveSelectedCompetition(const std::string& statePath, const std::string& competitionFile) {
    std::string guid = competitionFile.empty() ? "" : GuidOfFile(competitionFile);
    // The name is checked before the lock is taken, so a bad name never touches the file.
    if (!guid.empty() && !PlainGuid(guid))
        return TResult::Failure(TErrorKind::File, "Not a competition file: " + competitionFile);
    std::lock_guard guard(StateMutex());
    TStateLines lines = ReadState(statePath);
    lines.Guid = guid;
    return WriteState(statePath, lines);
}

TResult SaveHandSetWeighInDate(const std::string& statePath, std::optional<TDate> date,
                               TDate setOn) {
    std::lock_guard guard(StateMutex());
    TStateLines lines = ReadState(statePath);
    // A GUID line that fails the check is cleared here rather than written back as it was.
    if (!PlainGuid(lines.Guid)) lines.Guid.clear();
    // The line reads "WEIGHINDATE=yyyy-mm-dd SETON=yyyy-mm-dd"; when there is no date the line is
    // empty, and WriteState then writes the GUID line alone.
    lines.DateLine = date ? DateKey + DateText(*date) + SetOnKey + DateText(setOn) : "";
    return WriteState(statePath, lines);
}

std::optional<TDate> HandSetWeighInDateToKeep(const std::string& statePath, TDate today) {
    std::string line;
    {
        std::lock_guard guard(StateMutex());
        // Only the read is locked; the parsing below works on the copied line.
        line = ReadState(statePath).DateLine;
    }
    const std::string dateKey = DateKey, setOnKey = SetOnKey;
    std::size_t setOn = line.find(setOnKey);
    if (!line.starts_with(dateKey) || setOn == std::string::npos) return std::nullopt;
    std::optional<TDate> date = ParseDateText(line.substr(dateKey.size(), setOn - dateKey.size()));
    std::optional<TDate> day = ParseDateText(line.substr(setOn + setOnKey.size()));
    // Only a date set on today's calendar day is kept; a date set on an earlier day is dropped, so
    // the weigh-in date follows the calendar again.
    if (!date || !day || *day != today) return std::nullopt;
    return date;
}

std::string SelectedCompetitionGuid(const std::string& statePath) {
    std::lock_guard guard(StateMutex());
    std::string guid = ReadState(statePath).Guid;
    return PlainGuid(guid) ? guid : "";
}

std::string SelectedCompetitionToReopen(const std::string& statePath,
                                        const std::string& competitionsDir) {
    std::string guid = SelectedCompetitionGuid(statePath);
    if (guid.empty()) return "";
    std::string file = IncludeTrailingDelimiter(competitionsDir) + guid + CompetitionExtension;
    std::error_code error;
    // The error_code overload reports a failure instead of throwing, and any error counts as no
    // file.
    return fs::is_regular_file(file, error) ? file : "";
}

} // namespace ws
