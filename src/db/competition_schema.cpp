#include "db/competition_schema.h"

#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "db/weighin_row.h"
#include "support/event_log.h"
#include "support/file_utils.h"
#include "support/random_hex.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <algorithm>
#include <filesystem>

namespace ws {

namespace {

struct TStoredVersion {
    bool Readable = false;
    std::string Version;
    std::string Guid;
    bool HasCategoryWinners = false;
    std::vector<std::string> Indexes;
    std::vector<std::string> WeighInColumns;
};

struct TSpeedIndex {
    const char* Name;
    const char* Columns;
};

// Indexes the results statements need, added to files that lack them:
// - team names with their anglers look anglers up by team link for every team; without it each
//   lookup scans the whole table and a results refresh grows with the square of the teams;
// - the divisional standings and the dashboard's division panels sum each division's weigh-ins,
//   reaching them through the division's teams.
constexpr TSpeedIndex SpeedIndexes[] = {
    {"IDX_ANGLERS_TEAM_LINK", "ANGLERS (A_TEAM_LINK)"},
    {"IDX_TEAM_DIVISION", "TEAM (T_DIVISION)"},
};

TStoredVersion ReadStoredVersion(const TDatabaseInfo& info) {
    TStoredVersion stored;
    TfbConnection db(info);
    if (!db.Connect()) return stored;
    stored.Readable = true;
    if (db.OpenQuery("SELECT a.C_VERSION, a.C_COMPGUID FROM COMPETITION a") && !db.Eof()) {
        stored.Version = db.AsString(0);
        stored.Guid = db.AsString(1);
    }
    db.CloseQuery();
    if (db.OpenQuery("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'CATEGORYWINNERS'"))
        stored.HasCategoryWinners = !db.Eof();
    db.CloseQuery();
    if (db.OpenQuery("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"))
        for (; !db.Eof(); db.Next())
            stored.Indexes.push_back(db.AsString(0));
    db.CloseQuery();
    stored.WeighInColumns = TableColumnNames(db, "WEIGHIN");
    return stored;
}

std::string CompetitionsDirectory(const std::string& requested) {
    return IncludeTrailingDelimiter(requested.empty() ? StationPaths()->Competitions() : requested);
}

} // namespace

std::string NewCompetitionGuid() {
    // Lower case: the GUID names the competition's files.
    return LowerCase(RandomHex(16));
}

std::vector<std::string> UpgradeScript(const std::string& version, const std::string& guid,
                                       bool hasCategoryWinners) {
    std::vector<std::string> script;
    const bool older = version < UpgradedSchemaVersion;
    // Files created at version 2018001 sort after 16.22 but lack the procedure as well.
    if (older || !hasCategoryWinners) script = CategoryWinnersScript();
    if (older)
        script.push_back("UPDATE COMPETITION SET C_VERSION = " + SQLQuote(UpgradedSchemaVersion) +
                         " WHERE C_COMPGUID = " + SQLQuote(guid) + ";");
    return script;
}

void CheckDatabaseVersion(const std::string& fileName) {
    TDatabaseInfo info = DatabaseInfoFor(fileName);
    TStoredVersion stored = ReadStoredVersion(info);
    if (!stored.Readable) return;
    auto script = UpgradeScript(stored.Version, stored.Guid, stored.HasCategoryWinners);
    // A weigh-in column added since the file was made: the file gets it with its default.
    for (auto& line : MissingWeighInColumnLines(stored.WeighInColumns))
        script.push_back(std::move(line));
    // A file that cannot be upgraded still opens; the pages that need the new parts fail alone.
    if (!script.empty())
        if (TResult upgraded = RunSQLScript(info, script); !upgraded)
            LogEvent(TEventLevel::Warning,
                     "Upgrade of " + info.DatabaseName + ": " + upgraded.KindAndMessage());
    for (const TSpeedIndex& index : SpeedIndexes)
        if (std::find(stored.Indexes.begin(), stored.Indexes.end(), index.Name) ==
            stored.Indexes.end())
            if (TResult made = ExecuteSQL(info, std::string("CREATE INDEX ") + index.Name + " ON " +
                                                    index.Columns);
                !made)
                LogEvent(TEventLevel::Warning, "Index " + std::string(index.Name) + " of " +
                                                   info.DatabaseName + ": " +
                                                   made.KindAndMessage());
}

TResult CreateSchema(const TDatabaseInfo& database, const std::string& competitionGuid) {
    if (TResult created = RunSQLScript(database, CreationScript(competitionGuid)); !created)
        return created;
    const std::vector<std::string> firstRow = {"INSERT INTO COMPETITION ( C_COMPGUID ) VALUES (" +
                                               SQLQuote(competitionGuid) + ");"};
    if (TResult written = RunSQLScript(database, firstRow); !written) return written;
    CheckDatabaseVersion(database.DatabaseName);
    return TResult::Success();
}

TValueOr<std::string> CreateCompetitionDatabase(const std::string& fileName,
                                                const std::string& competitionsDirectory) {
    namespace fs = std::filesystem;
    std::string path = fileName;
    if (path.empty()) {
        std::string directory = CompetitionsDirectory(competitionsDirectory);
        std::error_code ignored;
        fs::create_directories(directory, ignored);
        path = directory + NewCompetitionGuid() + ".FDB";
    }
    const std::string guid = fs::path(path).stem().string();
    TDatabaseInfo info = DatabaseInfoFor(path);
    if (TResult created = CreateDatabase(info); !created) return created;
    if (TResult schema = CreateSchema(info, guid); !schema) {
        // A file without its schema would show up as a broken competition.
        std::error_code ignored;
        fs::remove(path, ignored);
        return schema;
    }
    std::error_code ignored;
    return fs::absolute(path, ignored).string();
}

} // namespace ws
