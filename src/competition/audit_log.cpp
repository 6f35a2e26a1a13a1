/*
 * Keeps a per-competition audit trail as tab-separated lines in a log file next to the competition
 * file. AppendAudit builds one line from time, device address, kind name and text, and appends it
 * under a process-wide mutex. ReadAudit splits the lines back into entries, and AuditTable shows
 * them newest first, up to a page limit. AuditChanges turns two name-to-value maps into readable
 * change texts for callers to append.
 */
#include "competition/audit_log.h"

#include "competition/comp_files.h"
#include "competition/limits.h"
#include "html/html_text.h"
#include "support/program_state.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace ws {
namespace {

// A function-local static, constructed on first use and shared by every append in the process.
std::mutex& AuditMutex() {
    static std::mutex mutex;
    return mutex;
}

// One field of a line: control characters (the field separator and line ends among them)
// become blanks.
std::string OneField(const std::string& text, std::size_t limit) {
    // The limit counts bytes. Longer text keeps limit bytes and then " [cut]". Tabs also become
    // blanks, so a field can never split the line.
    std::string field;
    field.reserve(std::min(text.size(), limit));
    for (unsigned char c : text) {
        if (field.size() >= limit) {
            field += " [cut]";
            break;
        }
        field += (c < 32 || c == 127) ? ' ' : static_cast<char>(c);
    }
    return field;
}

// An empty value shows as "(empty)" rather than as empty quotes.
std::string Quoted(const std::string& value) {
    return value.empty() ? "(empty)" : "\"" + value + "\"";
}

} // namespace

const char* AuditKindName(TAuditKind kind) {
    switch (kind) {
    case TAuditKind::WeighIn:
        return "weigh-in";
    case TAuditKind::Discard:
        return "discard";
    case TAuditKind::Restore:
        return "restore";
    case TAuditKind::Team:
        return "team";
    case TAuditKind::Rules:
        return "rules";
    case TAuditKind::Competition:
        return "competition";
    }
    // Reached only for a value outside the listed enumerators.
    return "change";
}

std::string AuditFileOf(const std::string& competitionFile) {
    return WithExtension(competitionFile, ".audit.log");
}

bool AppendAudit(const std::string& competitionFile, const std::string& address, TAuditKind kind,
                 const std::string& what) {
    if (competitionFile.empty()) return false;
    // The line is built before taking the lock, so only the file write is serialized. An empty
    // address is written as "-".
    std::string line = FormatLocalTime("%Y-%m-%d %H:%M:%S") + "\t" +
                       OneField(address.empty() ? "-" : address, 64) + "\t" + AuditKindName(kind) +
                       "\t" + OneField(what, competition_limits::AuditTextLength) + "\n";
    // Holding the lock keeps lines appended by different threads from interleaving.
    std::lock_guard guard(AuditMutex());
    std::ofstream out(AuditFileOf(competitionFile), std::ios::binary | std::ios::app);
    out << line;
    out.flush();
    // False if the file could not be opened or written.
    return static_cast<bool>(out);
}

std::vector<TAuditEntry> ReadAudit(const std::string& competitionFile) {
    std::vector<TAuditEntry> entries;
    // A missing log file gives no entries.
    std::ifstream in(AuditFileOf(competitionFile), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::istringstream fields(line);
        TAuditEntry entry;
        std::getline(fields, entry.Time, '\t');
        std::getline(fields, entry.Address, '\t');
        std::getline(fields, entry.Kind, '\t');
        // A line with fewer fields leaves the later members empty. The last field takes the rest
        // of the line.
        std::getline(fields, entry.What);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string AuditTable(const std::vector<TAuditEntry>& entries) {
    if (entries.empty())
        return "<p><tl>No changes have been recorded for this competition yet.</tl></p>";
    std::string html =
        "<table class=\"prettytable\" id=\"audittrail\"><tr><th><tl>Time</tl></th>"
        "<th><tl>Device</tl></th><th><tl>Change</tl></th><th><tl>What</tl></th></tr>";
    std::size_t shown = 0;
    // Entries are appended in time order, so walking in reverse shows the newest first, up to
    // AuditPageEntries rows.
    for (auto it = entries.rbegin();
         it != entries.rend() && shown < competition_limits::AuditPageEntries; ++it, ++shown)
        html += "<tr><td class=\"tdleft\">" + EscapeHTML(it->Time) + "</td><td class=\"tdleft\">" +
                EscapeHTML(it->Address) + "</td><td class=\"tdleft\">" + EscapeHTML(it->Kind) +
                "</td><td class=\"tdleft\">" + EscapeHTML(it->What) + "</td></tr>";
    return html + "</table>";
}

std::vector<std::string> AuditChanges(const TAuditValues& before, const TAuditValues& after) {
    std::vector<std::string> changes;
    auto value = [](const TAuditValues& values, const std::string& name) {
        auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    };
    // The union of names from both maps. A name missing on one side reads as "", so an added value
    // shows as (empty) -> "x".
    TAuditValues names = before;
    names.insert(after.begin(), after.end());
    for (const auto& [name, ignored] : names) {
        std::string old = value(before, name), now = value(after, name);
        if (old == now) continue;
        // Values longer than the limit are reported only by their lengths, for example "Rules text
        // changed (120 -> 300 characters)".
        if (old.size() > competition_limits::AuditValueLength ||
            now.size() > competition_limits::AuditValueLength)
            changes.push_back(name + " changed (" + std::to_string(old.size()) + " -> " +
                              std::to_string(now.size()) + " characters)");
        else
            changes.push_back(name + ": " + Quoted(old) + " -> " + Quoted(now));
    }
    return changes;
}

} // namespace ws
