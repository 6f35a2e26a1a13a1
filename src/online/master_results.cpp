/*
 * Fetches a station's master results archive from the online service and merges it into a
 * competition database. GetMasterResults checks the station id and tournament link, downloads the
 * archive and renames it after them. ImportMasterResults unpacks it, reads the station's text
 * member, turns each line into an upsert on WEIGHIN and runs the resulting script.
 */
#include "online/master_results.h"

#include "competition/comp_files.h"
#include "db/database_info.h"
#include "db/sql_operations.h"
#include "db/weighin_row.h"
#include "html/html_text.h"
#include "online/online_service.h"
#include "support/event_log.h"
#include "support/file_utils.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <filesystem>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace ws {
namespace {

TResult MergeFailure(std::string message) {
    return TResult::HtmlFailure(TErrorKind::MasterResults, std::move(message));
}

// Takes pairs off a copy of the line one '&' at a time and returns the value of the first pair
// whose name matches by SameText. Pairs without '=' are skipped, and a missing name yields an
// empty string.
std::string Named(const std::string& line, const std::string& name) {
    std::string rest = line;
    while (!rest.empty()) {
        std::string pair = GetToken(rest, '&');
        auto equals = pair.find('=');
        if (equals != std::string::npos && SameText(pair.substr(0, equals), name))
            return pair.substr(equals + 1);
    }
    return "";
}

std::vector<std::string> MergeScript(const std::string& text) {
    std::vector<std::string> script;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Trim(line).empty()) continue;
        // "MS_FISH" holds W_FISH; MS_ID, the master's own id, becomes the posted link.
        std::string columns = "W_POSTED_LINK", values = SQLQuote(Named(line, "MS_ID"));
        for (std::string_view column : CopiedWeighInColumns()) {
            columns += ", " + std::string(column);
            values += ", " + SQLQuote(Named(line, "MS_" + std::string(column.substr(2))));
        }
        script.push_back("UPDATE OR INSERT INTO WEIGHIN (" + columns + ") VALUES (" + values +
                         ") matching (W_POSTED_LINK);");
    }
    return script;
}

} // namespace

bool IsStationId(const std::string& id) {
    // For example, "123-456-789" passes, while "123456789ab" fails at index 3.
    if (id.size() != 11) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        bool dash = i == 3 || i == 7;
        if (dash ? id[i] != '-' : (id[i] < '0' || id[i] > '9')) return false;
    }
    return true;
}

bool IsTourLink(const std::string& link) {
    // A leading '-' is allowed only before digits: "-1" and "0" pass, while "-" and "" fail. Fewer
    // than 19 characters keeps the number to at most 18 digits.
    std::size_t start = !link.empty() && link[0] == '-' ? 1 : 0;
    return link.size() > start && link.size() < 19 &&
           link.find_first_not_of("0123456789", start) == std::string::npos;
}

TValueOr<std::string> GetMasterResults(const std::string& session, const TCompRec& record) {
    std::string id = Trim(Settings()->MASTERID), link = Trim(record.TourLink);
    // Both values become part of the requested and local file names, so they are checked before
    // either name is built.
    if (!IsStationId(id) || !IsTourLink(link))
        return MergeFailure(
            "<tl>The station identifier or the tournament link is not valid</tl>: " +
            EscapeHTML(id) + " " + EscapeHTML(link));
    auto path =
        DownloadArchive(session, VersionControl(), "getmasterresults_" + id + "_" + link + ".zip");
    if (!path) return path;
    // The local name says whose results these are.
    std::string archive =
        fs::path(*path).parent_path().string() + "/resultsfor_" + id + "_" + link + ".zip";
    std::error_code error;
    fs::rename(*path, archive, error);
    // If the rename fails, the download is removed and nothing is left half-named.
    if (error) {
        DiscardDownload(*path);
        return MergeFailure("<tl>Cannot write the file</tl> ");
    }
    return archive;
}

TResult ImportMasterResults(const std::string& file, const std::string& archive,
                            const std::string& stationId) {
    std::string failure = "<tl>Could not Process File</tl>:" + EscapeHTML(archive);
    // stationId names the member to read, so it must have the station id form before it becomes
    // part of a path.
    if (!IsStationId(stationId)) return MergeFailure(failure);
    std::string folder = fs::path(archive).parent_path().string() + "/";
    std::string text;
    if (!UnpackArchive(archive, folder + "unpacked/") ||
        !ReadFileText(folder + "unpacked/" + stationId + ".txt", text))
        return MergeFailure(failure);
    std::vector<std::string> script = MergeScript(text);
    // Kept for inspection.
    if (TResult kept = WriteFileText(StationPaths()->Tmp() + "addweight.sql", JoinCrLf(script));
        !kept)
        LogEvent(TEventLevel::Warning, "Master results: " + kept.Message);
    // With no lines nothing runs, and the archive is removed either way. A failed merge returns
    // before that, leaving the archive in place.
    if (!script.empty())
        if (TResult merged = RunSQLScript(DatabaseInfoFor(file), script); !merged)
            return MergeFailure(failure + " " + EscapeHTML(merged.Message));
    DiscardDownload(archive);
    return TResult::Success();
}

} // namespace ws
