/*
 * Records what a page changed in a competition. Values are read into maps keyed by readable names
 * before the change and again afterwards. The TAuditScope constructor takes the first snapshot,
 * and Record must be called after the page has saved its change. Record then re-reads the values
 * and appends one audit line per name whose value differs. The Teams kind compares only teams; the
 * other kind compares rules and competition details, each logged under its own kind.
 */
#include "competition/audit_changes.h"

#include "competition/comp_info.h"
#include "competition/comp_rec.h"
#include "db/fb_connection.h"
#include "support/text_utils.h"

namespace ws {

TAuditValues TeamAuditValues(const std::string& file) {
    TAuditValues values;
    TfbConnection db(DatabaseInfoFor(file));
    // If the query fails, the map is empty. Compared with a full snapshot, every team then shows
    // up as a change.
    if (!db.OpenQuery("SELECT a.T_ID, a.T_NAME, a.T_TAG, a.T_CATEGORY, a.T_DIVISION, (select "
                      "list(d.A_NAME, ', ') from anglers d where "
                      "d.A_TEAM_LINK=a.T_TOUR_TEAM_LINK) FROM TEAM a"))
        return values;
    // Keyed "team <T_ID>". The value joins name, tag, category, division and the names of anglers
    // linked by the team's tour link.
    for (; !db.Eof(); db.Next())
        values["team " + db.AsString(0)] = Trim(db.AsString(1)) + "; tag " + Trim(db.AsString(2)) +
                                           "; category " + Trim(db.AsString(3)) + "; division " +
                                           Trim(db.AsString(4)) + "; anglers " +
                                           Trim(db.AsString(5));
    return values;
}

TAuditValues RulesAuditValues(const std::string& file) {
    TCompRec r = GetCompInfo(file);
    TAuditValues values{{"Anglers per team", r.TeamMax},
                        {"Categories", r.Categories},
                        {"Divisions", r.Divisions},
                        {"Rules text", r.Rules},
                        {"Species", r.SpeciesList}};
    // Each "key=value" line of the grand-prix rules becomes its own entry. For example, "BagSize =
    // 5" gives "rule bagsize" -> "5". Lines without "=" are skipped.
    std::string rules = r.GPRules;
    while (!rules.empty()) {
        std::string line = Trim(GetToken(rules, '\n'));
        auto equals = line.find('=');
        if (equals != std::string::npos)
            values["rule " + LowerCase(Trim(line.substr(0, equals)))] =
                Trim(line.substr(equals + 1));
    }
    return values;
}

TAuditValues DetailAuditValues(const std::string& file) {
    TCompRec r = GetCompInfo(file);
    return {
        {"Date", r.CompDate},     {"Start", r.StartTime},       {"End", r.EndTime},
        {"Province", r.Province}, {"Venue", r.Venue},           {"Announcements", r.Announcements},
        {"Sponsors", r.Sponsors}, {"Organisers", r.Organisors}, {"Comments", r.Comments}};
}

TAuditScope::TAuditScope(std::string file, std::string address, TAuditScopeKind kind)
    : file_(std::move(file)), address_(std::move(address)), kind_(kind) {
    // Only the maps for this kind are filled. Record reads only those same maps.
    if (kind_ == TAuditScopeKind::Teams) {
        teams_ = TeamAuditValues(file_);
    } else {
        rules_ = RulesAuditValues(file_);
        details_ = DetailAuditValues(file_);
    }
}

// Values are read again now and compared with the snapshot taken by the constructor.
void TAuditScope::Record() {
    auto write = [&](TAuditKind kind, const TAuditValues& before, const TAuditValues& after) {
        for (const auto& change : AuditChanges(before, after))
            AppendAudit(file_, address_, kind, change);
    };
    if (kind_ == TAuditScopeKind::Teams) {
        write(TAuditKind::Team, teams_, TeamAuditValues(file_));
    } else {
        write(TAuditKind::Rules, rules_, RulesAuditValues(file_));
        write(TAuditKind::Competition, details_, DetailAuditValues(file_));
    }
}

} // namespace ws
