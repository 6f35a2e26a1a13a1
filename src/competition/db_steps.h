#pragma once
// Steps inside one transaction of RunInTransactionWithRetry.
#include "db/fb_connection.h"

#include <string>

namespace ws {

// Runs a statement without rows and closes it.
bool ExecStep(TfbConnection& db, const std::string& statement);
// The first column of the first row as text (empty when no row).
bool QueryStep(TfbConnection& db, const std::string& statement, std::string& value);
// A team id from the file's generator that no team uses yet, as id or as team link.
bool NewTeamId(TfbConnection& db, std::string& id);
// A species id from the file's generator that no species uses yet.
bool NewSpeciesId(TfbConnection& db, std::string& id);
// True when the text is a whole number (optionally negative), as every id must be.
bool IsWholeNumber(const std::string& text);

} // namespace ws
