/*
 * Builds the translation editor page and applies its posted edits. EditLanguagePage reads the
 * request's parameters, may add a posted new language and checks the chosen language number. It
 * then writes the chooser and new-language forms, followed, once a language is chosen, by a paged,
 * sortable THTMLTable of English phrases beside always-editable translation inputs. The edit form
 * posts back with its order, direction, language and page. TUpdateLanguagePost then writes the
 * non-empty fields into the language file, and the editor is rebuilt from the same request.
 */
#include "html/language_pages.h"

#include "html/display_format.h"
#include "html/html_table.h"
#include "html/html_text.h"
#include "html/limits.h"
#include "support/limits.h"
#include "support/number_text.h"
#include "support/text_utils.h"
#include "support/translate.h"

#include <algorithm>
#include <optional>

namespace ws {
namespace {

// Matches names case-insensitively and returns the text after the first '=' of the first matching
// item. An item without '=' matches on its whole text and gives an empty value; nullopt means no
// item matched.
std::optional<std::string> Param(const std::vector<std::string>& items, std::string_view name) {
    for (const auto& item : items) {
        auto equal = item.find('=');
        if (SameText(std::string_view(item).substr(0, equal), name))
            return equal == std::string::npos ? std::string() : item.substr(equal + 1);
    }
    return std::nullopt;
}

struct TEditorParams {
    std::optional<std::string> Language; // as given
    int LanguageIndex = -1;
    int Page = 1;
    std::string Order; // escaped for echoing
    bool ByTranslation = false;
    std::string Dir = "desc";
    std::string ReaderLanguage;
};

// The language comes from the posted form first, so the chooser's POST wins over an edit link's
// query, while the page comes from the query first. Pages "0", "-5" or "abc" all become 1, and
// values above EditorMaxPage are clamped.
TEditorParams ReadParams(const TLanguagePageRequest& request) {
    TEditorParams params;
    params.Language = Param(request.Posted, "language");
    if (!params.Language) params.Language = Param(request.Query, "language");
    auto page = Param(request.Query, "page");
    if (!page) page = Param(request.Posted, "page");
    long long number = ParseInteger(page.value_or("")).value_or(1);
    params.Page = static_cast<int>(std::clamp<long long>(number, 1, html_limits::EditorMaxPage));
    std::string order = Param(request.Query, "order").value_or("");
    // Any order other than empty or "1" sorts by translation, so the header links use "1" for
    // English and "2" for the translation.
    params.ByTranslation = !(order.empty() || order == "1");
    // The order is escaped because it is echoed into links and the form action.
    params.Order = EscapeHTML(order);
    if (Param(request.Query, "dir").value_or("") == "asc") params.Dir = "asc";
    params.ReaderLanguage =
        request.ReaderLanguage.empty() ? DefaultReaderLanguage : request.ReaderLanguage;
    return params;
}

std::string LanguageSelector(const std::vector<std::string>& names, const TEditorParams& params) {
    std::string html = "<SELECT name=\"language\" id=\"Language List\">";
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        // Before a language is chosen, the reader's own language is preselected by name instead.
        bool selected =
            params.Language ? params.LanguageIndex == i : SameText(names[i], params.ReaderLanguage);
        html += selected ? "<OPTION SELECTED VALUE=\"" : "<OPTION VALUE=\"";
        html += std::to_string(i) + "\">" + EscapeHTML(names[i]) + "</OPTION>";
    }
    return html + "</SELECT>";
}

std::string ChooserForm(const std::vector<std::string>& names, const TEditorParams& params) {
    return "<form name=\"nd\" action=\"editlang?\" method=\"POST\">"
           "<fieldset><legend><tl>Choose a Language</tl></legend>"
           "<table width=\"100%\"><tr><td width=\"28%\">"
           "<table width=\"100%\">"
           "<tr><td style=\"width:50%\">" +
           LanguageSelector(names, params) +
           "</td></tr></table>"
           "</td><td width=\"31%\">"
           "<table width=\"100%\">"
           "<tr><td><tl>Start at Page</tl>&nbsp;<INPUT name=\"page\" min=\"1\" "
           "type=\"NUMBER\" value=\"" +
           std::to_string(params.Page) +
           "\">"
           "</td></tr></table>"
           "</td><td width=\"31%\">"
           "<Input type=\"submit\" value=\"<tl>Choose</tl>\">"
           "</td></tr></table></fieldset>"
           "</form>";
}

// New languages are made here only: a reader's language cookie never creates one.
std::string NewLanguageForm() {
    return "<form name=\"newlang\" action=\"editlang?\" method=\"POST\">"
           "<fieldset><legend><tl>New Language</tl></legend>"
           "<tl>Name</tl>&nbsp;<INPUT name=\"newlanguage\" maxlength=\"" +
           std::to_string(support_limits::PlainNameMaxLength) +
           "\" pattern=\"[A-Za-z0-9_\\-]+\" placeholder=\"AFRIKAANS\">&nbsp;"
           "<Input type=\"submit\" value=\"<tl>Add</tl>\">"
           "</fieldset></form>";
}

// Adds the posted new language; its position in names becomes the language to edit. Empty on
// success, else the message to show.
std::string AddPostedLanguage(TcvxTranslate& translator, const std::string& posted,
                              std::vector<std::string>& names, TEditorParams& params) {
    // The name is trimmed and upper-cased before the check, so " afrikaans " is stored as
    // "AFRIKAANS".
    std::string name = UpperCase(Trim(posted));
    if (!IsPlainName(name))
        return "<p><red><tl>A language name holds only letters, digits, _ and -</tl> (&le; " +
               std::to_string(support_limits::PlainNameMaxLength) + ")</red></p>";
    if (!translator.AddLanguage(name, DefaultReaderLanguage))
        return "<p><red><tl>The language file could not be written</tl></red></p>";
    // The names are re-read because the new language changes the list. Its index is stored as
    // text, so EditLanguagePage checks it the same way as a chosen number.
    translator.LanguageNames(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) params.Language = std::to_string(i);
    return {};
}

std::string Link(const TEditorParams& params, const std::string& order, const std::string& dir,
                 int page) {
    // Items are joined with '|', matching the form action built in EditForm.
    return "editlang?order=" + order + "|dir=" + dir +
           "|language=" + std::to_string(params.LanguageIndex) + "|page=" + std::to_string(page);
}

struct TRow {
    std::string Phrase, Translation;
};

std::vector<TRow> SortedRows(const std::vector<std::string>& lines, const TEditorParams& params) {
    std::vector<TRow> rows;
    for (const auto& line : lines) {
        auto equal = line.find('=');
        rows.push_back({line.substr(0, equal),
                        equal == std::string::npos ? std::string() : line.substr(equal + 1)});
    }
    // The links carry the direction shown; the rows show the opposite of the one given.
    bool descending = params.Dir == "asc";
    bool byTranslation = params.ByTranslation;
    // The stable sort keeps file order among rows whose keys are equal after upper-casing.
    std::stable_sort(rows.begin(), rows.end(), [&](const TRow& a, const TRow& b) {
        std::string left = UpperCase(byTranslation ? a.Translation : a.Phrase);
        std::string right = UpperCase(byTranslation ? b.Translation : b.Phrase);
        return descending ? right < left : left < right;
    });
    return rows;
}

std::string TranslationTable(TcvxTranslate& translator, const std::string& name,
                             const std::vector<TRow>& rows, const TEditorParams& params,
                             int& shown) {
    auto translate = [&](const char* phrase) {
        return translator.Translate(phrase, params.ReaderLanguage);
    };
    // Each header links to the opposite of the current direction, so clicking a header again
    // reverses the sort.
    std::string shownDir = params.Dir == "asc" ? "desc" : "asc";
    std::string sortTitle = "\" title=\"" + translate("Click to sort on this column") + "\">";
    THTMLTable table;
    table.Caption = translate("Translation of") + " ENGLISH " + translate("to") + " " + name;
    table.ShowTotals = true;
    table.TotalsCaption = translate("TOTALS (Row count ");
    table.TableClass = "prettytable";
    table.AddColumn();
    TColumnFormat& english = table.Columns.back();
    english.Header = "<A href=\"" + Link(params, "1", shownDir, 1) + sortTitle + "ENGLISH</A>";
    english.DataType = TFieldType::String;
    english.FieldName = "ENGLISH";
    // As the key column, the English text goes into every translation input's name after "~",
    // which is where Apply reads the phrase from.
    english.Key = true;
    table.AddColumn();
    TColumnFormat& translation = table.Columns.back();
    translation.Header = "<A href=\"" + Link(params, "2", shownDir, 1) + sortTitle + name + "</A>";
    translation.DataType = TFieldType::String;
    translation.FieldName = name;
    translation.InputKind = TInputKind::SizedText;
    translation.Size = html_limits::EditorTranslationSize;
    translation.EditMode = TEditMode::Always;
    // Page 3 starts at row index 2 × EditorRowsPerPage, and at most EditorRowsPerPage rows follow.
    // The count written is reported back through shown.
    std::size_t first = static_cast<std::size_t>(params.Page - 1) * html_limits::EditorRowsPerPage;
    shown = 0;
    for (std::size_t i = first; i < rows.size() && shown < html_limits::EditorRowsPerPage; ++i) {
        table.AddRow();
        // Phrases and translations hold markup of their own; the editor shows it as text.
        table.SetCell(0, shown, EscapeHTML(rows[i].Phrase));
        table.SetCell(1, shown, EscapeHTML(rows[i].Translation));
        ++shown;
    }
    return table.GetHTML();
}

std::string PageLinks(TcvxTranslate& translator, const TEditorParams& params, int shown) {
    std::string previous, next;
    if (params.Page >= 2)
        previous = "<A href=\"" + Link(params, params.Order, params.Dir, params.Page - 1) +
                   "\" title=\"" + translator.Translate("Previous Page", params.ReaderLanguage) +
                   "\">&#8678;&nbsp;</a>";
    // The next-page arrow appears only when this page filled all EditorRowsPerPage rows.
    if (shown == html_limits::EditorRowsPerPage)
        next = "<A href=\"" + Link(params, params.Order, params.Dir, params.Page + 1) +
               "\" title=\"" + translator.Translate("Next Page", params.ReaderLanguage) +
               "\">&nbsp;&#8680;</a>";
    if (previous.empty() && next.empty()) return {};
    return "<div class=\"pages\" align=\"right\">" + previous + "&nbsp;(" +
           std::to_string(params.Page) + ")&nbsp;" + next + "</div>";
}

std::string EditForm(TcvxTranslate& translator, const std::string& name,
                     const TEditorParams& params) {
    auto rows = SortedRows(translator.Lines(name), params);
    int shown = 0;
    std::string table = TranslationTable(translator, name, rows, params, shown);
    // The action repeats order, direction, language and page, so the post rebuilds the same page
    // of the editor.
    return "<form name=\"nd\" action=\"updatelanguagemaintenance?order=" + params.Order +
           "|dir=" + params.Dir + "|language=" + std::to_string(params.LanguageIndex) +
           "|page=" + std::to_string(params.Page) + "\" method=\"POST\">" + table +
           "<Input type=\"submit\" value=\"<tl>Submit</tl>\">" +
           PageLinks(translator, params, shown) + "</form>";
}

} // namespace

TResult EditLanguagePage(const TLanguagePageRequest& request, std::string& page) {
    TcvxTranslate translator(request.LangDirectory);
    std::vector<std::string> names;
    translator.LanguageNames(names);
    TEditorParams params = ReadParams(request);
    std::string notice;
    // A new language is added before the number check, so its freshly assigned index passes that
    // check.
    if (auto posted = Param(request.Posted, "newlanguage"); posted && !Trim(*posted).empty())
        notice = AddPostedLanguage(translator, *posted, names, params);
    if (params.Language) {
        auto index = ParseInteger(*params.Language);
        // Anything that is not a whole number within the list fails. The echoed text is escaped
        // because the failure is marked as HTML.
        if (!index || *index < 0 || *index >= static_cast<long long>(names.size()))
            return TResult::HtmlFailure(TErrorKind::EditLanguage,
                                        "No language number " + EscapeHTML(*params.Language));
        params.LanguageIndex = static_cast<int>(*index);
    }
    // A notice from adding a language, if any, comes before the forms.
    page = notice + ChooserForm(names, params) + NewLanguageForm();
    if (params.Language) page += EditForm(translator, names[params.LanguageIndex], params);
    return TResult::Success();
}

TUpdateLanguagePost::TUpdateLanguagePost(std::vector<std::string> fields)
    : fields_(std::move(fields)) {}

TResult TUpdateLanguagePost::Apply(const std::string& langDirectory) {
    // Translation fields are named LANGUAGE~phrase; anything else is not a translation.
    std::optional<std::string> language;
    // The language is taken from the first field whose name holds '~'. The prefixes of later
    // fields are not compared with it.
    for (const auto& field : fields_) {
        std::string name = field.substr(0, field.find('='));
        if (name.find('~') != std::string::npos) {
            language = name.substr(0, name.find('~'));
            break;
        }
    }
    if (!language) return TResult::Success();
    // The name is checked before a translator is opened for it.
    if (!IsPlainName(*language))
        return TResult::Failure(TErrorKind::UpdateLanguage, "Not a language name");
    TcvxTranslate translator(langDirectory);
    translator.LanguageIndex(*language);
    for (const auto& field : fields_) {
        auto equal = field.find('=');
        std::string name = field.substr(0, equal);
        auto tilde = name.find('~');
        // Fields without '~' or without a value part are skipped.
        if (tilde == std::string::npos || equal == std::string::npos) continue;
        std::string rest = name.substr(tilde + 1);
        // The phrase is the text between the first and the second '~' of the field name.
        std::string phrase = rest.substr(0, rest.find('~'));
        std::string value = field.substr(equal + 1);
        if (!value.empty()) translator.SetTranslation(*language, phrase, value);
    }
    // The file is saved once, after all fields are applied.
    if (!translator.SaveLanguage(*language))
        return TResult::Failure(TErrorKind::UpdateLanguage,
                                "The language file could not be written");
    return TResult::Success();
}

std::string UpdateLanguageMaintenance(const TLanguagePageRequest& request) {
    TUpdateLanguagePost post(request.Posted);
    if (!post.Apply(request.LangDirectory)) return UpdateFailedText;
    std::string page;
    // The form's action query carries language, page, order and dir, so the rebuilt editor shows
    // the same page with the new translations.
    if (!EditLanguagePage(request, page)) return UpdateFailedText;
    return page;
}

} // namespace ws
