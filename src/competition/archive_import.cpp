/*
 * Turns a tournament archive into competition data. TUnpacked unpacks the archive into a private
 * temporary directory that is deleted when the object goes out of scope. ReadTournament loads the
 * info and text members into a TTournament. Fill then writes to the database in a fixed order: the
 * competition row, then teams, anglers and species as SQL scripts, then a full recalculation and a
 * refresh. ApplyTournament updates an existing file, CreateFromArchive makes a new database only
 * after the archive has been read, and ImportArchivePage wraps a browser upload with a size check.
 * Failures become message pages, and any step already run stays in the database.
 */
#include "competition/archive_import.h"

#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "competition/comp_rec.h"
#include "competition/db_steps.h"
#include "competition/limits.h"
#include "competition/refresh_after_change.h"
#include "db/competition_schema.h"
#include "db/sql_operations.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "html/rich_text.h"
#include "scoring/recalc.h"
#include "scoring/tour_rules.h"
#include "support/file_utils.h"
#include "support/number_text.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/text_utils.h"
#include "support/translate.h"

#include <cctype>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace ws {
namespace {

// Returned when the teams member has no non-blank line. By then the competition row has already
// been updated.
const char* const NoTeamsText =
    "<tl>Competition created but there are no teams. Please add anglers/teams to your tournament "
    "and then do a sync on the weighstation software.</tl>";

// The unpacked members of one archive, removed with their directory when done.
class TUnpacked {
  public:
    // The GUID gives each instance its own directory, so concurrent imports never share files. The
    // destructor removes the directory whatever happened, and any removal error is ignored.
    TUnpacked() : directory_(StationPaths()->Tmp() + "unpack_" + NewGUID() + "/") {}
    ~TUnpacked() {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    // The prefix is first taken from the archive's file name. If no tournament member exists under
    // that prefix, FindPrefix scans the directory. If the scan finds nothing, the prefix stays as
    // it was and the later Read fails, naming the member it could not find.
    TResult Unpack(const std::string& archive) {
        if (TResult unpacked = UnpackArchive(archive, directory_); !unpacked) return unpacked;
        prefix_ = ArchivePrefix(archive);
        if (!fs::exists(Member("_tournament.txt"))) FindPrefix();
        return TResult::Success();
    }
    std::string Member(const std::string& suffix) const { return directory_ + prefix_ + suffix; }
    // On failure the missing member's name is HTML-escaped before it goes into the message.
    TValueOr<std::string> Read(const std::string& suffix) const {
        std::string text;
        if (ReadFileText(Member(suffix), text)) return text;
        return TResult::HtmlFailure(TErrorKind::Archive,
                                    "<tl>The tournament archive has no file</tl> " +
                                        EscapeHTML(prefix_ + suffix));
    }
    const std::string& Directory() const { return directory_; }
    // Looks only at the top level of the directory and matches the .FDB extension without regard
    // to case. An iteration error ends the search with false.
    bool HoldsDatabase() const {
        std::error_code error;
        for (fs::directory_iterator it(directory_, error), end; !error && it != end;
             it.increment(error))
            if (SameText(it->path().extension().string(), ".FDB")) return true;
        return false;
    }

  private:
    // An uploaded archive has a temporary name: take the prefix of its tournament member.
    void FindPrefix() {
        // Takes the first entry whose name ends in "_tournament.txt" and has at least one
        // character before that suffix. Directory order is unspecified, so if several entries
        // match, which one wins is also unspecified.
        std::error_code error;
        for (fs::directory_iterator it(directory_, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            const std::string suffix = "_tournament.txt";
            if (name.size() > suffix.size() && name.ends_with(suffix)) {
                prefix_ = name.substr(0, name.size() - suffix.size());
                return;
            }
        }
    }
    std::string directory_;
    std::string prefix_;
};

// Removes a trailing CR, so both CRLF and LF text split the same way. A line that is blank after
// trimming is dropped, but kept lines are stored untrimmed.
std::vector<std::string> NonBlankLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!Trim(line).empty()) lines.push_back(line);
    }
    return lines;
}

// Splits at commas by taking GetToken tokens until the line is used up. Callers resize the result
// before indexing, so a short line gives empty fields rather than missing ones.
std::vector<std::string> Fields(std::string line) {
    std::vector<std::string> fields;
    while (!line.empty())
        fields.push_back(GetToken(line, ','));
    return fields;
}

// Trimmed text if it is a whole number, otherwise fallback. For example, " 12 " gives "12" and
// "abc" gives the fallback.
std::string WholeOr(const std::string& text, const std::string& fallback) {
    return IsWholeNumber(text) ? Trim(text) : fallback;
}

struct TTournament {
    std::map<std::string, std::string> Info;
    std::string Rules, Organisors, Categories, Divisions, GPRules;
    // A missing key and an empty value both give "". Values are trimmed only here, when read.
    std::string Value(const std::string& key) const {
        auto it = Info.find(key);
        return it == Info.end() ? "" : Trim(it->second);
    }
};

// A line of the archive that cannot be read as what its member holds, after the refusal.
TResult InvalidLine(const char* refusal, const std::string& line) {
    return TResult::HtmlFailure(TErrorKind::Archive,
                                std::string(refusal) + ": " + EscapeHTML(line));
}

// All six members are required, and the first one missing stops the read with its failure. The
// five text members are trimmed as they are stored.
TResult ReadTournament(const TUnpacked& unpacked, TTournament& t) {
    TValueOr<std::string> info = unpacked.Read("_tournament.txt");
    if (!info) return info.Failure();
    t.Info = KeyValues(*info);
    std::pair<const char*, std::string*> texts[] = {{"_rules.txt", &t.Rules},
                                                    {"_organisors.txt", &t.Organisors},
                                                    {"_categories.txt", &t.Categories},
                                                    {"_divisions.txt", &t.Divisions},
                                                    {"_gprules.txt", &t.GPRules}};
    for (auto& [suffix, text] : texts) {
        TValueOr<std::string> member = unpacked.Read(suffix);
        if (!member) return member.Failure();
        *text = Trim(*member);
    }
    return TResult::Success();
}

// Copies the archive's <tourterm>.lang into the lingo directory, matching the name without regard
// to case and replacing any existing file, then refreshes the term-set translator. Only the first
// match is copied. An archive without that file leaves lingo unchanged.
void ReplaceTermSet(const TUnpacked& unpacked, const TTourRules& rules) {
    if (rules.tourterm.empty() || rules.tourterm == "NONE") return;
    // The name comes from the archive and becomes a file name in "lingo".
    if (!IsPlainName(rules.tourterm)) return;
    std::error_code error;
    for (fs::directory_iterator it(unpacked.Directory(), error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!SameText(name, rules.tourterm + ".lang")) continue;
        std::string target = StationPaths()->Lingo() + rules.tourterm + ".lang";
        fs::create_directories(StationPaths()->Lingo(), error);
        fs::remove(target, error);
        fs::copy_file(it->path(), target, error);
        if (auto lingo = TermSetTranslator()) lingo->Refresh();
        return;
    }
}

// Builds one UPDATE for the row whose C_COMPGUID equals the record's GUID. When full is set, it
// also sets today's date, the times, the tournament link, province and venue. In that case the
// existing announcements, sponsors and comments are rewritten through CleanRichText.
std::string CompetitionUpdate(const TTournament& t, const TTourRules& rules, const TCompRec& r,
                              bool full) {
    std::vector<std::pair<std::string, std::string>> columns{{" C_NAME = ", t.Value("Name")},
                                                             {" C_COUNTRY = ", t.Value("Country")}};
    if (full) {
        columns.insert(columns.end(), {{" C_DATE = ", DateText(Today())},
                                       {" C_STARTTIME = ", t.Value("CompStart")},
                                       {" C_ENDTIME = ", t.Value("CompEnd")},
                                       {" C_TOURNAMENT_LINK = ", WholeOr(t.Value("TourID"), "-1")},
                                       {" C_PROVINCE = ", t.Value("Province")},
                                       {" C_VENUE = ", t.Value("Venue")},
                                       {" C_ANNOUNCEMENTS = ", CleanRichText(r.Announcements)},
                                       {" C_SPONSORS = ", CleanRichText(r.Sponsors)},
                                       {" C_COMMENTS = ", CleanRichText(r.Comments)}});
    }
    // Points are written with three decimals. The bag size is cut to an integer, so 5.9 becomes
    // "5".
    auto number = [](double value) { return FormatFloat(value, 3); };
    columns.insert(columns.end(),
                   {{" C_GRAND_PRIX_RULES = ", t.GPRules},
                    {" C_DEAD_POINTS = ", number(rules.deadfish)},
                    {" C_SHORT_POINTS = ", number(rules.shortfish)},
                    {" C_LENGTH_POINTS = ", number(rules.fishlength)},
                    {" C_WEIGHT_POINTS = ", number(rules.fishweight)},
                    {" C_LATE_POINTS = ", number(rules.latepoints)},
                    {" C_BAGSIZE = ", std::to_string(static_cast<long long>(rules.bagsize))},
                    {" C_RULES = ", CleanRichText(t.Rules)},
                    {" C_TEAM_MIN = ", WholeOr(t.Value("MinTeamMembers"), "1")},
                    {" C_TEAM_MAX = ", WholeOr(t.Value("MaxTeamMembers"), "1")},
                    {" C_ORGANISORS = ", CleanRichText(t.Organisors)},
                    {" C_CATEGORIES = ", t.Categories},
                    {" C_DIVISIONS = ", t.Divisions}});
    // Each value is SQL-quoted. A comma and CRLF separate the assignments, and no comma follows
    // the last one.
    std::string sql = "UPDATE COMPETITION SET \r\n";
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += columns[i].first + SQLQuote(columns[i].second) +
               (i + 1 < columns.size() ? ",\r\n" : "\r\n");
    return sql + " WHERE C_COMPGUID = " + SQLQuote(r.CompGUID) + ";";
}

// resize(7) pads a short line with empty fields. Field 0 is used both as T_ID and as
// T_TOUR_TEAM_LINK, which is the key each UPDATE OR INSERT matches on.
TResult TeamScript(const std::vector<std::string>& lines, const std::string& guid,
                   const TTourRules& rules, std::vector<std::string>& script) {
    std::string ids;
    for (const auto& line : lines) {
        auto f = Fields(line);
        f.resize(7);
        // An empty line field is checked as "0", the same default the export writes.
        if (!IsWholeNumber(f[0]) || !IsWholeNumber(f[1]) || !ParseNumber(f[6].empty() ? "0" : f[6]))
            return InvalidLine("<tl>A team line of the archive is not valid</tl>", line);
        std::string id = Trim(f[0]);
        std::string line6 = Trim(f[6]).empty() ? "0" : Trim(f[6]);
        std::string values = SQLQuote(id) + ", " + SQLQuote(guid) + ", " + SQLQuote(Trim(f[1])) +
                             ", " + SQLQuote(id) + ", " + SQLQuote(f[2]) + ", " + SQLQuote(f[3]) +
                             ", " + SQLQuote(f[4]);
        // Only when tags are downloaded does the statement set T_TAG. Otherwise a team that
        // already exists keeps its tag.
        if (rules.downloadtags)
            script.push_back("UPDATE OR INSERT INTO TEAM (T_ID,T_COMPGUID, T_TOUR_LINK, "
                             "T_TOUR_TEAM_LINK, T_NAME, T_CATEGORY, T_DIVISION,T_TAG,T_LINE) "
                             "VALUES (" +
                             values + ", " + SQLQuote(f[5]) + ", " + SQLQuote(line6) +
                             ") matching (T_TOUR_TEAM_LINK);");
        else
            script.push_back("UPDATE OR INSERT INTO TEAM (T_ID,T_COMPGUID, T_TOUR_LINK, "
                             "T_TOUR_TEAM_LINK, T_NAME, T_CATEGORY, T_DIVISION,T_LINE) VALUES (" +
                             values + ", " + SQLQuote(line6) + ") matching (T_TOUR_TEAM_LINK);");
        ids += (ids.empty() ? "" : ",") + id;
    }
    // Removes teams that are absent from the archive. ids is never empty here, because Fill
    // refuses an archive without team lines.
    script.push_back("delete FROM TEAM a where a.T_TOUR_TEAM_LINK not in (" + ids + ");");
    // With a tag filter, teams whose tag does not start with the filter are removed, comparing in
    // upper case. For example, filter "ab" keeps the tag "ABC1".
    std::string filter = Trim(Settings()->TAGFILTER);
    if (!filter.empty())
        script.push_back("delete FROM TEAM a where upper(a.T_TAG) not like " +
                         SQLQuote(UpperCase(filter) + "%") + ";");
    return TResult::Success();
}

TResult AnglerScript(const TUnpacked& unpacked, const std::string& guid,
                     std::vector<std::string>& script) {
    // Every angler of the competition is deleted first. If the anglers member is missing, only
    // this delete runs, which leaves the competition with no anglers.
    script.push_back("delete from Anglers a where  a.A_COMPGUID=" + SQLQuote(guid) + ";");
    std::string text;
    if (!ReadFileText(unpacked.Member("_anglers.txt"), text)) return TResult::Success();
    // A "%" just before a line break joins the next line to the current one before splitting. This
    // lets one encoded info span several lines.
    text = ReplaceText(ReplaceText(text, "%\r\n", ""), "%\n", "");
    for (const auto& line : NonBlankLines(text)) {
        std::string rest = line;
        // The first four comma fields are taken here. rest keeps the still-encoded info; its own
        // commas were encoded on export.
        std::string member = GetToken(rest, ','), name = GetToken(rest, ',');
        std::string team = GetToken(rest, ','), angler = GetToken(rest, ',');
        if (!IsWholeNumber(member) || !IsWholeNumber(team) || !IsWholeNumber(angler))
            return InvalidLine("<tl>An angler line of the archive is not valid</tl>", line);
        script.push_back("INSERT INTO ANGLERS (A_COMPGUID, A_TEAM_MEMBER_LINK, A_NAME, "
                         "A_TEAM_LINK, A_ANGLER_LINK,A_INFO) VALUES (" +
                         SQLQuote(guid) + "," + SQLQuote(Trim(member)) + "," + SQLQuote(name) +
                         "," + SQLQuote(Trim(team)) + "," + SQLQuote(Trim(angler)) + "," +
                         SQLQuote(CleanRichText(DecodeAnglerInfo(rest))) + ");");
    }
    return TResult::Success();
}

// Each line is read as name, points and id. The id must be a whole number and the points must
// parse as a number.
TResult SpeciesScript(const std::string& text, const std::string& guid,
                      std::vector<std::string>& script) {
    for (const auto& line : NonBlankLines(text)) {
        auto f = Fields(line);
        f.resize(3);
        if (!IsWholeNumber(f[2]) || !ParseNumber(f[1]))
            return InvalidLine("<tl>A species line of the archive is not valid</tl>", line);
        script.push_back("UPDATE OR INSERT INTO SPECIES (S_ID, S_COMPGUID, S_NAME, S_POINTS) "
                         "Values (" +
                         SQLQuote(Trim(f[2])) + "," + SQLQuote(guid) + "," + SQLQuote(f[0]) + "," +
                         SQLQuote(Trim(f[1])) + ");");
    }
    return TResult::Success();
}

// Fills the competition from the archive; the page to show, or the failure.
TResult Fill(const TUnpacked& unpacked, const std::string& file, bool full) {
    TCompRec r = GetCompInfo(file);
    TDatabaseInfo info = DatabaseInfoFor(file);
    TTournament t;
    if (TResult read = ReadTournament(unpacked, t); !read) return read;
    TTourRules rules(t.GPRules);
    ReplaceTermSet(unpacked, rules);
    if (TResult updated = ExecuteSQL(info, CompetitionUpdate(t, rules, r, full)); !updated)
        return updated;
    TValueOr<std::string> teamsText = unpacked.Read("_teams.txt");
    if (!teamsText) return teamsText.Failure();
    auto teamLines = NonBlankLines(*teamsText);
    if (teamLines.empty()) return TResult::HtmlFailure(TErrorKind::Archive, NoTeamsText);
    std::vector<std::string> script;
    if (TResult teams = TeamScript(teamLines, r.CompGUID, rules, script); !teams) return teams;
    if (TResult teams = RunSQLScript(info, script); !teams) return teams;
    script.clear();
    if (TResult anglers = AnglerScript(unpacked, r.CompGUID, script); !anglers) return anglers;
    if (TResult anglers = RunSQLScript(info, script); !anglers) return anglers;
    script.clear();
    TValueOr<std::string> speciesText = unpacked.Read("_species.txt");
    if (!speciesText) return speciesText.Failure();
    if (TResult species = SpeciesScript(*speciesText, r.CompGUID, script); !species) return species;
    // An empty species member leaves the script empty, and then no script is run.
    if (!script.empty())
        if (TResult species = RunSQLScript(info, script); !species) return species;
    if (TResult recalc = RecalcAll(info, rules.expression); !recalc) return recalc;
    RefreshAfterChange(file);
    return TResult::Success();
}

// On success the page is the competition form for file. Otherwise it is the failure's message
// page.
std::string Apply(const TUnpacked& unpacked, const std::string& file, bool full) {
    TResult filled = Fill(unpacked, file, full);
    return filled ? CompetitionForm(file) : MessageHtml(filled);
}

} // namespace

// Takes the file name without directory and extension, up to the first "_". For example,
// "/x/1234_tour.zip" gives "1234". A name with no "_" gives the whole stem.
std::string ArchivePrefix(const std::string& archive) {
    std::string stem = fs::path(archive).stem().string();
    return stem.substr(0, stem.find('_'));
}

// Splits each line at its first "=" and trims only the key, so "Name=A=B" gives Name -> "A=B".
// Lines without "=" are ignored, and a repeated key keeps its last value.
std::map<std::string, std::string> KeyValues(const std::string& text) {
    std::map<std::string, std::string> values;
    for (const auto& line : NonBlankLines(text)) {
        auto equals = line.find('=');
        if (equals != std::string::npos)
            values[Trim(line.substr(0, equals))] = line.substr(equals + 1);
    }
    return values;
}

// A "%" followed by two hex digits becomes that byte, so "a%2Cb" gives "a,b". Any other "%", such
// as in "%zz", is kept as it is.
std::string DecodeAnglerInfo(const std::string& text) {
    std::string source = ReplaceText(ReplaceText(text, "%\r\n", ""), "%\n", "");
    std::string decoded;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '%' && i + 2 < source.size() &&
            std::isxdigit(static_cast<unsigned char>(source[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(source[i + 2]))) {
            decoded += static_cast<char>(std::stoi(source.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += source[i];
        }
    }
    return decoded;
}

// An empty page from Apply is replaced by "Syncing Failed".
std::string ApplyTournament(const std::string& archive, const std::string& file, bool full) {
    TUnpacked unpacked;
    if (TResult opened = unpacked.Unpack(archive); !opened) return MessageHtml(opened);
    std::string page = Apply(unpacked, file, full);
    return page.empty() ? "Syncing Failed" : page;
}

std::string CreateFromArchive(const std::string& archive) {
    std::string file;
    return CreateFromArchive(archive, file);
}

// file is cleared first, so it stays empty on every failure before the database is created. After
// creation it holds the new file even if Apply then fails.
std::string CreateFromArchive(const std::string& archive, std::string& file) {
    // An archive that cannot be read leaves no empty competition behind.
    TUnpacked unpacked;
    TTournament tournament;
    file.clear();
    if (TResult opened = unpacked.Unpack(archive); !opened) return MessageHtml(opened);
    // A competition backup holds a database, not a tournament: it is restored, not imported.
    if (!fs::exists(unpacked.Member("_tournament.txt")) && unpacked.HoldsDatabase())
        return SectionBox("Import a Tournament Archive",
                          "<p id=\"isbackup\"><tl>This file is a backup of a competition, not a "
                          "tournament archive. Restore it on the</tl> <a "
                          "href=\"backups\"><tl>Backups</tl></a> <tl>page.</tl></p>");
    if (TResult read = ReadTournament(unpacked, tournament); !read) return MessageHtml(read);
    TValueOr<std::string> created = CreateCompetitionDatabase({}, StationPaths()->Competitions());
    if (!created) return MessageHtml(created.Failure());
    file = *created;
    std::string page = Apply(unpacked, file, true);
    return page.empty() ? "Syncing Failed" : page;
}

std::string ImportArchiveForm() {
    return SectionBox("Import a Tournament Archive",
                      "<form name=\"nd\" id=\"importarchive\" action=\"importarchivefile\" "
                      "method=\"post\" enctype=\"multipart/form-data\"><input type=\"file\" "
                      "name=\"archive\" id=\"archive\" accept=\".zip\" required><input "
                      "type=\"submit\" value=\"<tl>Import</tl>\"></form>");
}

std::string ImportArchivePage(const std::string& uploadedFile) {
    std::string file;
    return ImportArchivePage(uploadedFile, file);
}

// file_size with an error code returns the largest value on error, so a size that cannot be read
// is reported as too large. The upload is removed on both paths.
std::string ImportArchivePage(const std::string& uploadedFile, std::string& file) {
    file.clear();
    std::error_code error;
    if (uploadedFile.empty() || !fs::is_regular_file(uploadedFile, error))
        return SectionBox("Error", "<tl>No archive was uploaded</tl>") + ImportArchiveForm();
    std::string page;
    if (fs::file_size(uploadedFile, error) > competition_limits::MaxUploadBytes)
        page = SectionBox("Error", "<tl>The archive is too large</tl>") + ImportArchiveForm();
    else
        page = CreateFromArchive(uploadedFile, file);
    fs::remove(uploadedFile, error);
    return page;
}

} // namespace ws
