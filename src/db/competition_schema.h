#pragma once
// The competition database: creation of a new file with its schema and first row, and the
// version check with its upgrade, run each time a competition is opened.
#include "db/database_info.h"
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

// Version written into new files, and the version the upgrade brings older files to.
inline constexpr const char* CreatedSchemaVersion = "2018001";
inline constexpr const char* UpgradedSchemaVersion = "16.22";

// Makes a new competition file. An empty file name becomes competitionsDirectory + a new GUID +
// ".FDB"; the GUID is the file name without directory and extension. The value is the full
// path. The failure's message is plain text.
TValueOr<std::string> CreateCompetitionDatabase(const std::string& fileName = {},
                                                const std::string& competitionsDirectory = {});

// Runs the creation script and writes the first COMPETITION row. The failure's message is plain
// text.
TResult CreateSchema(const TDatabaseInfo& database, const std::string& competitionGuid);

// Brings an older file up to date; errors are ignored and leave the file as it was.
void CheckDatabaseVersion(const std::string& fileName);

std::vector<std::string> CreationScript(const std::string& competitionGuid);
std::vector<std::string> CategoryWinnersScript();
// What CheckDatabaseVersion runs for a file with that version and GUID; empty when nothing.
std::vector<std::string> UpgradeScript(const std::string& version, const std::string& guid,
                                       bool hasCategoryWinners);

// 32 lower-case hexadecimal digits.
std::string NewCompetitionGuid();

} // namespace ws
