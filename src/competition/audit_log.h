#pragma once
// The audit trail of a competition: one line per change (weigh-in, discard, restore, team,
// rules, competition details) with its time and the address of the device that made it. The
// file lives beside the database in the competitions directory, which is never served.
#include <map>
#include <string>
#include <vector>

namespace ws {

enum class TAuditKind { WeighIn, Discard, Restore, Team, Rules, Competition };

const char* AuditKindName(TAuditKind kind);

// competitions/<stem>.audit.log for competitions/<stem>.FDB.
std::string AuditFileOf(const std::string& competitionFile);

// Appends one entry "time TAB address TAB kind TAB what". Tabs, line breaks and other control
// characters in address and what become blanks, so one entry is always one line. Appends from
// several threads never interleave.
bool AppendAudit(const std::string& competitionFile, const std::string& address, TAuditKind kind,
                 const std::string& what);

struct TAuditEntry {
    std::string Time, Address, Kind, What;
};
// The entries in the order they were written.
std::vector<TAuditEntry> ReadAudit(const std::string& competitionFile);

// The entries as an HTML table, newest first, every value escaped.
std::string AuditTable(const std::vector<TAuditEntry>& entries);

// Named values before and after a change ("Venue" -> "Vaal Dam"); Changes lists the
// differences as readable texts, long values by their length only.
using TAuditValues = std::map<std::string, std::string>;
std::vector<std::string> AuditChanges(const TAuditValues& before, const TAuditValues& after);

} // namespace ws
