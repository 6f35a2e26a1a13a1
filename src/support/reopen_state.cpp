#include "support/reopen_state.h"

#include "support/file_utils.h"
#include "support/limits.h"
#include "support/text_utils.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace ws {
namespace {

constexpr const char* CompetitionExtension = ".FDB";

// Letters, digits, "-" and "_" only, so the name cannot leave the competitions directory.
bool PlainGuid(const std::string& guid) {
    if (guid.empty() || guid.size() > support_limits::ReopenGuidMaxLength) return false;
    for (char c : guid)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

std::string GuidOfFile(const std::string& file) {
    return fs::path(file).stem().string();
}

} // namespace

std::string ReopenStatePath(const std::string& settingsPath) {
    fs::path path(settingsPath);
    path.replace_extension(".state");
    return path.string();
}

bool SaveSelectedCompetition(const std::string& statePath, const std::string& competitionFile) {
    std::string guid = competitionFile.empty() ? "" : GuidOfFile(competitionFile);
    if (!guid.empty() && !PlainGuid(guid)) return false;
    std::string temporary = statePath + ".new";
    if (!WriteFileText(temporary, guid + "\n")) return false;
    if (std::rename(temporary.c_str(), statePath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string SelectedCompetitionToReopen(const std::string& statePath,
                                        const std::string& competitionsDir) {
    std::string text;
    if (!ReadFileText(statePath, text)) return "";
    std::string guid = Trim(text);
    if (!PlainGuid(guid)) return "";
    std::string file = IncludeTrailingDelimiter(competitionsDir) + guid + CompetitionExtension;
    std::error_code error;
    return fs::is_regular_file(file, error) ? file : "";
}

} // namespace ws
