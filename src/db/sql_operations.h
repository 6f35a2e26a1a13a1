#pragma once
// One-shot database operations, each on its own connection.
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "support/result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// The value as an SQL string literal: quotes around it, every quote inside doubled.
std::string SQLQuote(std::string_view value);

// Runs one statement and commits it; on failure rolls back. A clash with a concurrent writer is
// retried as a whole. The failure keeps the database's error kind; its message is HTML: error
// class, message and statement, each escaped.
TResult ExecuteSQL(const TDatabaseInfo& info, const std::string& statement);

// Runs a script (terminators, SET TERM, comments) in one transaction: all or nothing.
// A clash with a concurrent writer is retried as a whole. The failure's message is plain text.
TResult RunSQLScript(const TDatabaseInfo& info, const std::vector<std::string>& script);

// Creates an empty database file: page size 16384, character set NONE, dialect 3. The failure's
// message is "class/message".
TResult CreateDatabase(const TDatabaseInfo& info);

// Runs work in one transaction on a fresh connection and commits it when work returns true.
// When work or the commit fails because another transaction changed the same rows, the
// transaction is rolled back and work runs again, a bounded number of times. Work must
// therefore do nothing besides its statements that cannot be repeated.
TResult RunInTransactionWithRetry(const TDatabaseInfo& info,
                                  const std::function<bool(TfbConnection&)>& work);

} // namespace ws
