/*
 * Helpers around the competition record: an SQL expression of a team with its anglers, a new GUID,
 * defaults dated today and removal of CR LF pairs.
 */
#include "competition/comp_rec.h"

#include "db/competition_schema.h"
#include "db/sql_operations.h"
#include "support/program_state.h"
#include "support/text_utils.h"

namespace ws {

std::string TeamWithAnglersSql(char team, char angler, const std::string& separator) {
    const std::string t(1, team), a(1, angler);
    // With separator "; " the list becomes list(a.A_NAME,'; ') with the quoted separator; an empty
    // one gives list(a.A_NAME).
    std::string list =
        "list(" + a + ".A_NAME" + (separator.empty() ? "" : "," + SQLQuote(separator)) + ")";
    // Without anglers the list is null: the brackets go, the name stays.
    return t + ".T_NAME || coalesce(' (' || (select " + list + " from anglers " + a + " where " +
           a + ".A_TEAM_LINK=" + t + ".T_TOUR_TEAM_LINK) || ')', '')";
}

std::string NewGUID() {
    return NewCompetitionGuid();
}

TCompRec CompDefaults() {
    TCompRec record;
    record.CompDate = DateText(Today());
    return record;
}

std::string WithoutLineBreaks(const std::string& text) {
    // Only CR LF pairs go; a lone LF or CR stays in the text.
    return ReplaceText(text, "\r\n", "");
}

} // namespace ws
