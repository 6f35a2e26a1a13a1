/*
 * Builds the weigh station form's team and species selectors from the competition's list text.
 * Both functions read rows through ListFields and turn each usable row into a TOption, which holds
 * a sort name and the finished option markup. SortedOptions then orders the options
 * case-insensitively and joins them. TRememberedNames decides which option starts selected.
 */
#include "weighin/selectors.h"

#include "competition/comp_info_html.h"
#include "html/html_text.h"
#include "support/text_utils.h"

#include <algorithm>
#include <vector>

namespace ws {
namespace {

// One drop-down entry: Name is compared lower-cased when sorting, and Html is emitted unchanged.
struct TOption {
    std::string Name; // sort key
    std::string Html;
};

// A missing field reads as empty, so short rows fall to the callers' empty-name checks instead of
// failing.
std::string Field(const std::vector<std::string>& fields, std::size_t index) {
    return index < fields.size() ? Trim(fields[index]) : "";
}

std::string OptionHtml(const std::string& id, const std::string& text, bool selected) {
    return std::string(selected ? "<option selected value=\"" : "<option value=\"") +
           EscapeHTML(id) + "\">" + EscapeHTML(text) + "</option>";
}

std::string SortedOptions(std::vector<TOption> options) {
    // The sort is stable, so names equal apart from case keep the list's order; "bass" and "Bass"
    // stay as listed.
    std::stable_sort(options.begin(), options.end(), [](const TOption& a, const TOption& b) {
        return LowerCase(a.Name) < LowerCase(b.Name);
    });
    std::string html;
    for (const auto& option : options)
        html += option.Html;
    return html;
}

} // namespace

std::string TeamSelect(const std::string& teamList, bool askForTag,
                       const TRememberedNames& remembered) {
    std::vector<TOption> options;
    bool anySelected = false;
    // Field 0 is the option value, field 1 the shown name and field 4 the tag. A team with a tag
    // shows as "Name(Tag)", with no space.
    for (const auto& fields : ListFields(teamList)) {
        std::string name = Field(fields, 1);
        if (name.empty()) continue;
        std::string tag = Field(fields, 4);
        // Only the first team whose name matches the remembered one starts selected, so two teams
        // sharing a name cannot both be selected.
        bool selected = remembered.Remember && !anySelected && name == remembered.Team;
        anySelected = anySelected || selected;
        options.push_back(
            {name,
             OptionHtml(Field(fields, 0), name + (tag.empty() ? "" : "(" + tag + ")"), selected)});
    }
    if (options.empty()) return "";
    std::string html = askForTag
                           ? "<select tabindex=\"-1\" title=\"<tl>Please Select a Team</tl>\" "
                             "name=\"scaleteam\" id=\"scaleteam\" required>"
                           : "<select title=\"<tl>Please Select a Team</tl>\" "
                             "name=\"scaleteam\" id=\"scaleteam\" required autofocus>";
    // Without a remembered team the browser would show the first team as chosen, and a catch
    // could go to it unnoticed.
    html += std::string("<option value=\"\" disabled") + (anySelected ? "" : " selected") +
            "><tl>Select Team</tl></option>";
    return html + SortedOptions(std::move(options)) + "</select>";
}

TSpeciesSelect SpeciesSelect(const std::string& speciesList, const TRememberedNames& remembered) {
    std::vector<TOption> options;
    std::string lastId;
    for (const auto& fields : ListFields(speciesList)) {
        std::string name = Field(fields, 0);
        std::string id = Field(fields, 2);
        lastId = id;
        // A row needs both a name and field 1 to become an option, but lastId follows every row
        // read.
        if (name.empty() || Field(fields, 1).empty()) continue;
        bool selected = remembered.Remember && name == remembered.Species;
        options.push_back({name, OptionHtml(id, name, selected)});
    }
    // With zero or one usable species there is nothing to choose, so the id of the last row read
    // is posted as scalespecies. DropDown false also keeps Species out of the page script's data.
    if (options.size() < 2)
        return {"<input type=\"hidden\" name=\"scalespecies\" id=\"scalespecies\" value=\"" +
                    EscapeHTML(lastId) + "\">",
                false};
    return {"<tr><td><tl>Select Species</tl></td><td><select title=\"<tl>Please Select a "
            "Species</tl>\" name=\"scalespecies\" id=\"scalespecies\" required>" +
                SortedOptions(std::move(options)) + "</select></td></tr>",
            true};
}

} // namespace ws
