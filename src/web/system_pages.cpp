/*
 * Builds the station core's answers: the language cookie, the weigh-in date line, the translation
 * editor's pages, and the short and full licence pages with a version table and an environment
 * listing. Each handler takes a TPageRequest and returns HTML text whose phrases are wrapped in
 * <tl> markers. The two route lists give each handler its name and access class. The translation
 * editor works from phrase files, so the shared translator saves its phrases before a new language
 * is created and is refreshed after edits.
 */
#include "web/system_pages.h"

#include "html/html_text.h"
#include "html/language_pages.h"
#include "support/program_state.h"
#include "support/station_paths.h"
#include "support/text_utils.h"
#include "support/translate.h"
#include "web/layout.h"

#include <unistd.h>

namespace ws {
namespace {

const char* const ShortLicence[] = {
    "<p><b>Weigh Station Software</b></p>",
    "<p><tl>This software is licensed, not sold, for running the weigh-ins of angling "
    "competitions.</tl></p>",
    "<p><tl>You may install it on the computers of your weigh stations and show its pages on "
    "any screen at your venue.</tl></p>",
    "<p><tl>It comes without any warranty. Check your results before you publish them.</tl></p>",
    "<p><a href=\"fulllicense\"><tl>Read the full licence</tl></a></p>",
};

const char* const FullLicence[] = {
    "<p><b><tl>End-User Licence Agreement</tl></b></p>",
    "<p><tl>Please read this agreement before using the software. By using it you accept "
    "it.</tl></p>",
    "<p><b>1. <tl>Definitions</tl></b></p>",
    "<p><tl>\"Software\" means the weigh station program, its pages and files. \"You\" means "
    "the person or club that runs it.</tl></p>",
    "<p><b>2. <tl>General use</tl></b></p>",
    "<p><tl>You may run the software on as many weigh stations as your competitions need and "
    "show its pages to competitors and the public.</tl></p>",
    "<p><b>3. <tl>Intellectual property rights</tl></b></p>",
    "<p><tl>The software remains the property of its authors. Your competition data remains "
    "yours.</tl></p>",
    "<p><b>4. <tl>Warranty</tl></b></p>",
    "<p><tl>The software is provided as it is, without warranty of any kind.</tl></p>",
    "<p><b>5. <tl>Limitation of liability</tl></b></p>",
    "<p><tl>The authors are not liable for any loss arising from the use of the software, "
    "including wrong or lost results.</tl></p>",
    "<p><b>6. <tl>Non-waiver</tl></b></p>",
    "<p><tl>Not enforcing a term of this agreement does not waive it.</tl></p>",
};

const char* const SecretMarkers[] = {"KEY",        "TOKEN", "SECRET",  "PASSWORD", "PASS",
                                     "CREDENTIAL", "AUTH",  "SESSION", "COOKIE"};

// Appends CRLF after each line, the last one included, so an array of N lines yields N line
// breaks.
template <std::size_t N> std::string JoinBreaks(const char* const (&lines)[N]) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// Only a plain name goes into the header line; anything else sets no cookie.
std::string SetLanguage(const TPageRequest& request, TPageResponse& response) {
    std::string language = request.Param("language");
    if (IsPlainName(language)) response.Headers.push_back("Set-Cookie: LANG=" + language + ";");
    return "";
}

std::string CompDate(const TPageRequest&, TPageResponse&) {
    return "<red><b><tl>Actual Weigh in Date</tl>&nbsp;" + DateText(WeighInDate()) + "</b></red>";
}

// The editor works in the shared language translator's directory when there is one, else in the
// station's language path; the query, the posted fields and the reader's language pass through as
// they came.
TLanguagePageRequest LanguageRequest(const TPageRequest& request) {
    TLanguagePageRequest page;
    page.LangDirectory = StationPaths()->Lang();
    if (auto translator = LanguageTranslator()) page.LangDirectory = translator->Directory();
    page.Query = request.Params;
    page.Posted = request.PostFields;
    page.ReaderLanguage = request.Language;
    return page;
}

// Adding needs both the posted newlanguage field and a translator; without a translator the editor
// still runs, but nothing is saved or refreshed.
std::string EditLanguage(const TPageRequest& request, TPageResponse&) {
    std::string page;
    auto translator = LanguageTranslator();
    bool adding = request.HasPosted("newlanguage") && translator;
    // A new language starts with every phrase learned so far, which the editor reads from files.
    if (adding) translator->SaveChanged();
    TResult result = EditLanguagePage(LanguageRequest(request), page);
    // ...and is known to the readers' translator at once.
    if (adding) translator->Refresh();
    // A TResult that converts to false puts its message as a heading above the editor page; on
    // success the page is returned alone.
    return result ? page : "<h3>" + MessageHtml(result) + "</h3>" + page;
}

std::string UpdateLanguage(const TPageRequest& request, TPageResponse&) {
    std::string page = UpdateLanguageMaintenance(LanguageRequest(request));
    // The translator is refreshed so that the next pages use what maintenance changed.
    if (auto translator = LanguageTranslator()) translator->Refresh();
    return page;
}

// The environment listing is built only for a request marked local; other readers see a note in
// its place, while everyone sees the version table.
std::string LicencePage(const TPageRequest& request, TPageResponse&) {
    std::string environment = request.IsLocal
                                  ? EnvironmentTable(environ)
                                  : "<p><b><tl>Environment variables</tl></b></p><p><tl>Shown on "
                                    "the weigh station computer only</tl></p>";
    return SectionBox("Short License", JoinBreaks(ShortLicence) + VersionTable() + environment);
}

std::string FullLicencePage(const TPageRequest&, TPageResponse&) {
    return SectionBox("Full Licensense (EULA)", JoinBreaks(FullLicence));
}

} // namespace

// Upper-cases the name and looks for each marker as a substring, so "db_password" and "api_key"
// both match; the first hit returns true.
bool LooksSecret(const std::string& variableName) {
    std::string upper = UpperCase(variableName);
    for (const char* marker : SecretMarkers)
        if (upper.find(marker) != std::string::npos) return true;
    return false;
}

// Labels are wrapped in <tl> for translation and values are not; both version rows show
// ProgramVersion().
std::string VersionTable() {
    const std::pair<const char*, std::string> rows[] = {
        {"Company", "Tallyfin"},
        {"File description", "Weigh Station Software"},
        {"File version", ProgramVersion()},
        {"Internal name", "weighstation"},
        {"Legal copyright", "Tallyfin"},
        {"Original filename", "weighstation"},
        {"Product name", "Tallyfin Weigh Station Software"},
        {"Product version", ProgramVersion()},
    };
    std::string text = "<p><b><tl>Software Version Information</tl></b></p>\r\n<table>\r\n";
    for (const auto& [label, value] : rows)
        text += std::string("<tr><td><tl>") + label + "</tl></td><td>" + value + "</td></tr>\r\n";
    return text + "</table>\r\n";
}

std::string EnvironmentTable(char** environment) {
    std::string text = "<p><b><tl>Environment variables</tl></b></p>\r\n<table>\r\n";
    // Walks the null-terminated array, and a null pointer gives an empty table. An entry with no
    // '=' uses its whole text as the name, because find returns npos and substr then takes
    // everything.
    for (char** entry = environment; entry && *entry; ++entry) {
        std::string variable = *entry;
        std::string name = variable.substr(0, variable.find('='));
        // A masked row keeps the name, so the listing still shows that the variable exists.
        if (LooksSecret(name)) variable = name + "=********";
        // Only & and < are escaped, and & goes first so that the &lt; added afterwards is not
        // turned into &amp;lt;.
        text += "<tr><td>" + ReplaceText(ReplaceText(variable, "&", "&amp;"), "<", "&lt;") +
                "</td></tr>\r\n";
    }
    return text + "</table>\r\n";
}

std::vector<TRoute> SystemDataRoutes() {
    // Both data routes are open to any reader, remote ones included.
    return {{"setlanguage", TAccess::Any, SetLanguage}, {"getcompdate", TAccess::Any, CompDate}};
}

std::vector<TRoute> SystemPageRoutes() {
    // The translation editor and its maintenance page are for the station only; the licence pages
    // are open to all.
    return {{"editlang", TAccess::Local, EditLanguage},
            {"updatelanguagemaintenance", TAccess::Local, UpdateLanguage},
            {"license", TAccess::Any, LicencePage},
            {"fulllicense", TAccess::Any, FullLicencePage}};
}

} // namespace ws
