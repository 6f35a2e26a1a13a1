#pragma once
// Runs an SQL script on a connection's transaction: statements end at the current terminator
// (";" at first, changed by "SET TERM new old"), comments and blank text are skipped, and
// quoted texts may contain anything. COMMIT commits the work so far and goes on.
#include "db/fb_connection.h"

#include <string>
#include <vector>

namespace ws {

// Splits a script into the statements it sends, without the directives it obeys itself.
struct TScriptStatement {
    std::string Text;
    bool IsCommit = false;
};
std::vector<TScriptStatement> SplitSQLScript(const std::vector<std::string>& lines);

class TlanSQLScript {
  public:
    explicit TlanSQLScript(TfbConnection& connection) : connection_(connection) {}

    std::vector<std::string> Script;

    // Stops at the first failing statement and returns false; the connection holds the error
    // and the transaction is left for the caller to roll back. Executing again after that
    // starts after the last COMMIT the script reached, whose work is already stored.
    [[nodiscard]] bool Execute();

  private:
    TfbConnection& connection_;
    std::size_t resumeFrom_ = 0;
};

} // namespace ws
