/*
 * Turns an uploaded CSV file into teams and anglers of a competition. ImportTeamsPage drives the
 * whole path: it reads and removes the upload, and ParseTeamsCsv splits each line with CsvFields,
 * maps fields through the header row and checks each team with TeamProblem. CompetitionProblems
 * then checks tags, categories and divisions against the competition. Only when no error was found
 * does ImportTeams write every team and its anglers in one retried transaction. Any error stops
 * the import before the database is written, and the page shows the errors together with the form
 * again.
 */
#include "competition/csv_import.h"

#include "competition/comp_info.h"
#include "competition/comp_info_html.h"
#include "competition/comp_rec.h"
#include "competition/db_steps.h"
#include "competition/limits.h"
#include "competition/refresh_after_change.h"
#include "competition/teams.h"
#include "db/sql_operations.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "support/file_utils.h"
#include "support/text_utils.h"

#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace ws {
namespace {

// Column index of each known header, -1 when the header row lacks it; Anglers keeps every angler
// column in header order.
struct TColumns {
    int Name = -1, Tag = -1, Category = -1, Division = -1;
    std::vector<int> Anglers;
};

// Header names are trimmed and compared in lower case, so " Team " and "NAME" both set Name. When
// a known name repeats, the last such column wins, while all angler columns count. Any header that
// begins with "angler", such as "anglers" or "angler 1", is an angler column because only the
// prefix is compared.
TColumns HeaderColumns(const std::vector<std::string>& header) {
    TColumns columns;
    for (int i = 0; i < static_cast<int>(header.size()); ++i) {
        std::string name = LowerCase(Trim(header[i]));
        if (name == "name" || name == "team")
            columns.Name = i;
        else if (name == "tag")
            columns.Tag = i;
        else if (name == "category")
            columns.Category = i;
        else if (name == "division")
            columns.Division = i;
        else if (name.starts_with("angler"))
            columns.Anglers.push_back(i);
    }
    return columns;
}

// Gives an empty field for an absent column (-1) and for a row shorter than the header, so short
// rows still parse.
std::string FieldAt(const std::vector<std::string>& fields, int column) {
    return column >= 0 && column < static_cast<int>(fields.size()) ? Trim(fields[column]) : "";
}

// Why a team cannot be stored, or empty.
std::string TeamProblem(const TCsvTeam& t) {
    // The limits compare byte counts, so a name with multi-byte characters reaches a limit sooner
    // than its character count suggests.
    const auto tooLong = [](const std::string& s, int limit) {
        return s.size() > static_cast<std::size_t>(limit);
    };
    // The checks run in order and only the first problem of a team is reported.
    if (t.Name.empty()) return "the name is empty";
    // A comma in a team name is refused, as the import form also tells the user.
    if (t.Name.find(',') != std::string::npos) return "the name contains a comma";
    if (tooLong(t.Name, competition_limits::NameLength))
        return "the name is longer than 80 characters";
    if (tooLong(t.Tag, competition_limits::TagLength))
        return "the tag is longer than 10 characters";
    if (tooLong(t.Category, competition_limits::NameLength) ||
        tooLong(t.Division, competition_limits::NameLength))
        return "the category or division is longer than 80 characters";
    // A team with too many anglers is refused as a whole rather than cut down.
    if (t.Anglers.size() > static_cast<std::size_t>(competition_limits::MaxAnglersPerTeam))
        return "more than 20 anglers";
    for (const auto& angler : t.Anglers)
        if (angler.find(',') != std::string::npos ||
            tooLong(angler, competition_limits::NameLength))
            return "an angler name contains a comma or is longer than 80 characters";
    return "";
}

// Runs inside the caller's transaction: a false return from any insert makes the ImportTeams
// lambda return false, so the whole import fails rather than storing part of it.
bool InsertTeam(TfbConnection& db, const std::string& guid, const TCsvTeam& t) {
    std::string id;
    // NewTeamId returns an id that no team uses as its id or as its team link, which matters
    // because the same id is also stored as this team's T_TOUR_TEAM_LINK.
    if (!NewTeamId(db, id)) return false;
    // Text values go through SQLQuote, while the id comes from the generator and is inserted
    // unquoted; T_TOUR_LINK is -1.
    if (!ExecStep(db, "INSERT INTO TEAM (T_ID, T_COMPGUID, T_TOUR_LINK, T_TOUR_TEAM_LINK, T_NAME, "
                      "T_TAG, T_CATEGORY, T_DIVISION) VALUES (" +
                          id + ", " + SQLQuote(guid) + ", -1, " + id + ", " + SQLQuote(t.Name) +
                          ", " + SQLQuote(t.Tag) + ", " + SQLQuote(t.Category) + ", " +
                          SQLQuote(t.Division) + ");"))
        return false;
    // Each angler row points at its team through A_TEAM_LINK; a team with no anglers inserts only
    // the TEAM row.
    for (const auto& angler : t.Anglers)
        if (!ExecStep(db, "INSERT INTO ANGLERS (A_COMPGUID, A_TEAM_MEMBER_LINK, A_NAME, "
                          "A_TEAM_LINK, A_ANGLER_LINK, A_INFO) VALUES (" +
                              SQLQuote(guid) + ", -1, " + SQLQuote(angler) + ", " + id +
                              ", -1, '');"))
            return false;
    return true;
}

} // namespace

// Splits on commas and semicolons outside quotes and drops carriage returns outside quotes, so
// CRLF lines parse. A quote opens quoted text anywhere in a field. Inside quotes a doubled quote
// gives one quote and separators are kept. Example: a,"b;""c"",d gives a and b;"c",d. An unclosed
// quote keeps the rest of the line. The vector starts with one empty field, so an empty line gives
// one field and a trailing separator adds an empty last field. Fields are not trimmed here;
// FieldAt trims them.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',' || c == ';') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

// Blank lines are skipped and never taken as the header, but number still counts them, so messages
// name the real line of the file.
std::vector<TCsvTeam> ParseTeamsCsv(const std::string& text, std::vector<std::string>& errors) {
    std::vector<TCsvTeam> teams;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    TColumns columns;
    bool header = false;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3); // byte order mark
        if (Trim(line).empty()) continue;
        auto fields = CsvFields(line);
        // The first non-blank line is the header; without a name column nothing further is read
        // and no teams are returned.
        if (!header) {
            columns = HeaderColumns(fields);
            header = true;
            if (columns.Name < 0) {
                errors.push_back("Line " + std::to_string(number) +
                                 ": the header row has no column \"name\"");
                return {};
            }
            continue;
        }
        // The limit applies to the line number, blank lines included, and the header line is never
        // checked against it. Lines past the limit are dropped with a single error.
        if (number > competition_limits::MaxCsvLines) {
            errors.push_back("The file has more than " +
                             std::to_string(competition_limits::MaxCsvLines) + " lines");
            break;
        }
        // Brace order follows TCsvTeam: Name, Tag, Category, Division, Anglers, Line.
        TCsvTeam team{FieldAt(fields, columns.Name),
                      FieldAt(fields, columns.Tag),
                      FieldAt(fields, columns.Category),
                      FieldAt(fields, columns.Division),
                      {},
                      number};
        // Empty angler cells are skipped, so a row with angler1 empty and angler2 Bob gets one
        // angler.
        for (int column : columns.Anglers)
            if (!FieldAt(fields, column).empty()) team.Anglers.push_back(FieldAt(fields, column));
        // A bad line adds an error but parsing goes on, so one upload reports every bad line at
        // once.
        std::string problem = TeamProblem(team);
        if (!problem.empty())
            errors.push_back("Line " + std::to_string(number) + ": " + problem);
        else
            teams.push_back(std::move(team));
    }
    // Only a file with no non-blank line reaches here without a header.
    if (!header) errors.push_back("The file is empty");
    return teams;
}

namespace {

// The list's own spelling of value, or empty when it is not in the list.
std::string InList(const std::vector<std::string>& list, const std::string& value) {
    for (const auto& item : list)
        if (SameText(item, value)) return item;
    return "";
}

// An empty value and an empty list both fit; otherwise value takes the list's spelling.
bool FitsList(const std::vector<std::string>& list, std::string& value) {
    // Example: with the list Open and Junior, value "open" becomes "Open" and the result is true.
    // "Senior" gives false and stays as typed, so the error message shows the user's spelling.
    if (value.empty() || list.empty()) return true;
    std::string listed = InList(list, value);
    if (listed.empty()) return false;
    value = listed;
    return true;
}

// Collects the trimmed, non-empty tags of every TEAM row; a failed query gives an empty set, so
// then no tag counts as in use.
std::set<std::string> TagsInUse(const std::string& file) {
    std::set<std::string> tags;
    // Opens its own connection, separate from the import transaction.
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.OpenQuery("SELECT T_TAG FROM TEAM")) return tags;
    for (; !db.Eof(); db.Next())
        if (std::string tag = Trim(db.AsString(0)); !tag.empty()) tags.insert(tag);
    db.CloseQuery();
    return tags;
}

} // namespace

// Takes teams by non-const reference because FitsList rewrites Category and Division to the list's
// spelling, which ImportTeams then stores.
std::vector<std::string> CompetitionProblems(const std::string& file,
                                             std::vector<TCsvTeam>& teams) {
    TCompRec r = GetCompInfo(file);
    const auto categories = SortedLines(r.Categories), divisions = SortedLines(r.Divisions);
    std::set<std::string> tags = TagsInUse(file);
    std::vector<std::string> errors;
    for (auto& team : teams) {
        std::string line = "Line " + std::to_string(team.Line) + ": ";
        // Inserting each tag from the file into the set of stored tags makes a repeat within the
        // file fail the same way as a clash with an existing team; the later of two equal tags is
        // the one reported. Tags are compared exactly.
        if (!team.Tag.empty() && !tags.insert(team.Tag).second)
            errors.push_back(line + "the tag " + team.Tag + " is used by another team");
        // One team can collect up to three errors here, one per check.
        if (!FitsList(categories, team.Category))
            errors.push_back(line + "the category " + team.Category +
                             " is not one of the competition's");
        if (!FitsList(divisions, team.Division))
            errors.push_back(line + "the division " + team.Division +
                             " is not one of the competition's");
    }
    return errors;
}

// GetCompInfo supplies the competition guid that every inserted row carries.
TResult ImportTeams(const std::string& file, const std::vector<TCsvTeam>& teams) {
    TCompRec r = GetCompInfo(file);
    // A false return from the lambda ends the attempt; all teams share one transaction, so a
    // failure stores none of them.
    TResult result = RunInTransactionWithRetry(DatabaseInfoFor(file), [&](TfbConnection& db) {
        for (const auto& team : teams)
            if (!InsertTeam(db, r.CompGUID, team)) return false;
        return true;
    });
    // The failure's kind and message are escaped into HTML for the caller.
    if (!result) return TResult::HtmlFailure(result.Kind, EscapeHTML(result.KindAndMessage()));
    // Runs only after the import succeeded.
    RefreshAfterChange(file);
    return TResult::Success();
}

// The form posts the competition file in a hidden field and the upload as csvfile to
// importteamscsv; the file name is escaped because it goes into an attribute value.
std::string ImportTeamsForm(const std::string& file) {
    return SectionBox(
        "Import Teams",
        "<p><tl>A CSV file with a header row: name, tag, category, division and one or more "
        "angler columns (angler1, angler2, ...). Names must not contain commas.</tl></p>"
        "<form name=\"nd\" id=\"importteams\" action=\"importteamscsv\" method=\"post\" "
        "enctype=\"multipart/form-data\"><input type=\"hidden\" name=\"compfile\" "
        "id=\"compfile\" value=\"" +
            EscapeHTML(file) +
            "\"><input type=\"file\" name=\"csvfile\" id=\"csvfile\" accept=\".csv,.txt\" "
            "required><input type=\"submit\" value=\"<tl>Import</tl>\"></form>");
}

std::string ImportTeamsPage(const std::string& file, const std::string& uploadedFile) {
    std::error_code fsError;
    std::string text;
    // On error, file_size with an error code returns static_cast<uintmax_t>(-1), which is larger
    // than any limit, so an unreadable size shows as too large.
    bool tooLarge = !uploadedFile.empty() &&
                    fs::file_size(uploadedFile, fsError) > competition_limits::MaxUploadBytes;
    bool read = !uploadedFile.empty() && !tooLarge && ReadFileText(uploadedFile, text);
    // The upload is removed before any later check or return, so no outcome leaves it behind.
    if (!uploadedFile.empty()) fs::remove(uploadedFile, fsError);
    if (!read)
        return SectionBox("Error", tooLarge ? "<tl>The file is too large</tl>"
                                            : "<tl>No file was uploaded</tl>") +
               ImportTeamsForm(file);
    // This check comes after the upload is read and removed, so a refused import still deletes the
    // temporary file.
    if (!IsLocalCompetition(GetCompInfo(file).TourLink))
        return SectionBox("Error", "<tl>Teams of a competition from the online service come "
                                   "from its tournament</tl>");
    std::vector<std::string> errors;
    auto teams = ParseTeamsCsv(text, errors);
    // Competition checks run even when parsing found errors, so the user sees every problem at
    // once.
    for (auto& problem : CompetitionProblems(file, teams))
        errors.push_back(std::move(problem));
    // Importing is tried only with an empty error list, which keeps the all-or-nothing rule.
    if (errors.empty())
        if (TResult imported = ImportTeams(file, teams); !imported)
            errors.push_back(imported.Message);
    if (!errors.empty()) {
        std::string list = "<p><tl>Nothing was imported.</tl></p><ul>";
        for (const auto& e : errors)
            list += "<li>" + EscapeHTML(e) + "</li>";
        return SectionBox("Error", list + "</ul>") + ImportTeamsForm(file);
    }
    // On success, the count of imported teams is followed by the team edit page.
    return SectionBox("Teams", "<p>" + std::to_string(teams.size()) +
                                   (teams.size() == 1 ? " <tl>team imported</tl></p>"
                                                      : " <tl>teams imported</tl></p>") +
                                   TeamEditPage(file));
}

} // namespace ws
