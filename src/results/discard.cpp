/*
 * Flips a weigh-in's discard flag in the competition database, and in the audited variant records
 * the change in the audit trail. ToggleDiscard checks that the id is a whole number and writes the
 * state opposite to the one the caller reports. ToggleDiscardAudited reads the weigh-in with
 * ReadWeighIn before and after that toggle, so an audit line is written only when the stored flag
 * really changed.
 */
#include "results/discard.h"

#include "competition/audit_log.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "support/number_text.h"
#include "support/text_utils.h"

namespace ws {

TResult ToggleDiscard(const std::string& file, const std::vector<std::string>& params) {
    // A single empty parameter counts the same as none: success, with no database access.
    if (params.empty() || (params.size() == 1 && params[0].empty())) return TResult::Success();
    std::string id = Trim(params[0]);
    auto number = ParseInteger(id);
    if (!number) return TResult::HtmlFailure(TErrorKind::Form, "<tl>Not a weigh-in number</tl>");
    // The new state comes from the caller's reported state, not the stored one: "0" gives "1",
    // while "1", a missing value or any other text gives "0".
    std::string current = params.size() > 1 ? Trim(params[1]) : "";
    std::string next = current == "0" ? "1" : "0";
    // The statement carries the parsed integer, not the raw text, so "12 " and "012" both address
    // W_ID 12.
    if (TResult updated =
            ExecuteSQL(DatabaseInfoFor(file), "UPDATE WEIGHIN SET W_DISCARD = " + next +
                                                  " WHERE W_ID = " + std::to_string(*number) + ";");
        !updated)
        return updated.As(TErrorKind::Database);
    return TResult::Success();
}

TResult ToggleDiscardAudited(const std::string& file, const std::vector<std::string>& params,
                             const std::string& address) {
    std::string id = params.empty() ? "" : Trim(params[0]);
    // Read before toggling so the two reads can be compared; a failed toggle returns before the
    // second read and leaves no audit line.
    TWeighInFacts before = ReadWeighIn(file, id);
    if (TResult toggled = ToggleDiscard(file, params); !toggled) return toggled;
    TWeighInFacts after = ReadWeighIn(file, id);
    // Nothing is audited when either read finds no row, or when the stored flag already had the
    // new value.
    if (before.Found && after.Found && before.Discarded != after.Discarded)
        AppendAudit(file, address, after.Discarded ? TAuditKind::Discard : TAuditKind::Restore,
                    "weigh-in " + after.Id + ": " + after.Text());
    return TResult::Success();
}

std::string TWeighInFacts::Text() const {
    return Team + ", " + Species + ", " + Fish + " fish, " + Weight + ", " + When;
}

TWeighInFacts ReadWeighIn(const std::string& file, const std::string& id) {
    TWeighInFacts facts;
    auto number = ParseInteger(Trim(id));
    // A non-numeric id or an empty file name gives facts with Found false, without opening a
    // connection.
    if (!number || file.empty()) return facts;
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.OpenQuery("SELECT a.W_ID, b.T_NAME, c.S_NAME, a.W_FISH, a.W_WEIGHT, a.W_WHEN, "
                      "a.W_DISCARD FROM WEIGHIN a LEFT JOIN TEAM b ON b.T_ID = a.W_TEAM_LINK "
                      "LEFT JOIN SPECIES c ON c.S_ID = a.W_SPECIES_LINK WHERE a.W_ID = " +
                      std::to_string(*number)) ||
        db.Eof())
        return facts;
    facts.Found = true;
    facts.Id = db.AsString(0);
    facts.Team = Trim(db.AsString(1));
    facts.Species = Trim(db.AsString(2));
    facts.Fish = db.AsString(3);
    facts.Weight = db.AsString(4);
    facts.When = db.AsString(5);
    // Any trimmed value other than "0" counts as discarded.
    facts.Discarded = Trim(db.AsString(6)) != "0";
    return facts;
}

} // namespace ws
