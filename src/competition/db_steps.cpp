/*
 * Helpers for the steps of one transaction: ExecStep and QueryStep run one statement and close it
 * after use, and NewFreeId draws generator values until one is unused in its table. IsWholeNumber
 * checks the text of an id.
 */
#include "competition/db_steps.h"

#include "support/text_utils.h"

#include <cctype>

namespace ws {
namespace {

bool NewFreeId(TfbConnection& db, const std::string& generator, const std::string& taken,
               std::string& id) {
    // Ids copied in from elsewhere may be ahead of the generator; skip those.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Each attempt advances the generator, so skipped ids are used up; after 1000 taken ids in
        // a row it gives up with false.
        if (!QueryStep(db, "SELECT GEN_ID(" + generator + ", 1) FROM RDB$DATABASE", id))
            return false;
        std::string count;
        std::string query = taken;
        // Every #ID# in the query is replaced by the generated number, unquoted.
        query = ReplaceText(query, "#ID#", id);
        if (!QueryStep(db, query, count)) return false;
        // Only a count read as exactly "0" means the id is free.
        if (count == "0") return true;
    }
    return false;
}

} // namespace

bool ExecStep(TfbConnection& db, const std::string& statement) {
    bool ok = db.ExecSQL(statement);
    db.CloseQuery();
    return ok;
}

bool QueryStep(TfbConnection& db, const std::string& statement, std::string& value) {
    if (!db.OpenQuery(statement)) return false;
    // No row gives an empty value and still returns true; only a query that fails to open returns
    // false.
    value = db.Eof() ? "" : Trim(db.AsString(0));
    db.CloseQuery();
    return true;
}

bool NewTeamId(TfbConnection& db, std::string& id) {
    return NewFreeId(db, "GEN_TEAM_ID",
                     "SELECT COUNT(*) FROM TEAM WHERE T_ID = #ID# OR T_TOUR_TEAM_LINK = #ID#", id);
}

bool NewSpeciesId(TfbConnection& db, std::string& id) {
    return NewFreeId(db, "GEN_SPECIES_ID", "SELECT COUNT(*) FROM SPECIES WHERE S_ID = #ID#", id);
}

bool IsWholeNumber(const std::string& text) {
    std::string t = Trim(text);
    std::size_t start = !t.empty() && t[0] == '-' ? 1 : 0;
    // Allowing at most 18 digits keeps the value inside the signed 64-bit range; an empty text or
    // "-" alone fails.
    if (t.size() <= start || t.size() - start > 18) return false;
    for (std::size_t i = start; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
}

} // namespace ws
