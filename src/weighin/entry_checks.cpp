/*
 * Reads a competition's weight and length limits and decides which confirmations a weigh-in needs
 * before it is stored. ReadEntryLimits starts from defaults chosen by unit system and overrides
 * them from the LIMITS section of the competition's ".limits.ini" file. NeededConfirmations turns
 * the entry facts into keyed confirmations. ConfirmedKeys and Unconfirmed compare those keys with
 * the posted "confirmed" list. ConfirmationPage re-posts the form to "addweight" carrying every
 * current key.
 */
#include "weighin/entry_checks.h"

#include "competition/comp_files.h"
#include "html/html_text.h"
#include "support/ini_file.h"
#include "support/number_text.h"
#include "support/page_request.h"
#include "support/text_utils.h"
#include "weighin/limits.h"

#include <algorithm>
#include <cmath>

namespace ws {
namespace {

const char* const LimitsSection = "LIMITS";

// A missing, unparsable or negative value falls back to the default. 0 is kept, and
// NeededConfirmations treats 0 as no limit.
double LimitValue(const TIniFile& ini, const char* key, double fallback) {
    auto value = ParseNumber(ini.ReadString(LimitsSection, key, ""));
    return value && *value >= 0 ? *value : fallback;
}

std::string Hidden(const std::string& name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + EscapeHTML(name) + "\" value=\"" + EscapeHTML(value) +
           "\">";
}

// Three decimals at most, as the scale shows a weight.
std::string Rounded(double value) {
    // Example: 2.34567 becomes 2.346.
    return ShortestNumber(std::round(value * 1000) / 1000);
}

} // namespace

std::string LimitsFileOf(const std::string& competitionFile) {
    return WithExtension(competitionFile, ".limits.ini");
}

TEntryLimits ReadEntryLimits(const std::string& competitionFile, int units) {
    // Units 1 means imperial; any other value takes the metric defaults.
    bool imperial = units == 1;
    TEntryLimits limits{imperial ? weighin_limits::DefaultMaxFishWeightImperial
                                 : weighin_limits::DefaultMaxFishWeightMetric,
                        imperial ? weighin_limits::DefaultMaxLengthImperial
                                 : weighin_limits::DefaultMaxLengthMetric};
    // Without a competition file, only the defaults apply.
    if (competitionFile.empty()) return limits;
    TIniFile ini(LimitsFileOf(competitionFile));
    limits.MaxFishWeight = LimitValue(ini, "MAXFISHWEIGHT", limits.MaxFishWeight);
    limits.MaxLength = LimitValue(ini, "MAXLENGTH", limits.MaxLength);
    return limits;
}

std::vector<TConfirmation> NeededConfirmations(const TEntryFacts& facts, const TEntryLimits& limits,
                                               int bagSize) {
    std::vector<TConfirmation> needed;
    // Weight with no fish counted is one fish's weight.
    double perFish = facts.Fish > 1 ? facts.Weight / static_cast<double>(facts.Fish) : facts.Weight;
    // A limit of 0 disables its check.
    if (limits.MaxFishWeight > 0 && perFish > limits.MaxFishWeight)
        needed.push_back({"weight", "<tl>Weight per fish</tl> " + Rounded(perFish) +
                                        " <tl>is above the limit of</tl> " +
                                        ShortestNumber(limits.MaxFishWeight)});
    if (limits.MaxLength > 0 && facts.Length > limits.MaxLength)
        needed.push_back({"length", "<tl>Length</tl> " + ShortestNumber(facts.Length) +
                                        " <tl>is above the limit of</tl> " +
                                        ShortestNumber(limits.MaxLength)});
    // Example: 3 fish stored today plus 2 now gives 5. With a bag size of 4 that needs the "bag"
    // confirmation; a bag size of 0 never does.
    long long total = facts.FishToday + facts.Fish;
    if (bagSize > 0 && total > bagSize)
        needed.push_back({"bag", "<tl>Bag Limit!</tl> " + std::to_string(total) +
                                     " <tl>fish today against a bag limit of</tl> " +
                                     std::to_string(bagSize)});
    return needed;
}

std::vector<std::string> ConfirmedKeys(const std::vector<std::string>& posted) {
    std::string list;
    FindNamedValue(posted, "confirmed", list);
    std::vector<std::string> keys;
    // Using <= also handles the last piece. Example: "weight, ,bag" gives "weight" and "bag", with
    // blank pieces skipped.
    for (std::size_t start = 0; start <= list.size();) {
        auto comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string key = Trim(list.substr(start, comma - start));
        if (!key.empty()) keys.push_back(key);
        start = comma + 1;
    }
    return keys;
}

std::vector<TConfirmation> Unconfirmed(const std::vector<TConfirmation>& needed,
                                       const std::vector<std::string>& confirmed) {
    std::vector<TConfirmation> left;
    for (const auto& c : needed)
        if (std::find(confirmed.begin(), confirmed.end(), c.Key) == confirmed.end())
            left.push_back(c);
    return left;
}

std::string ConfirmationPage(const std::vector<std::string>& posted,
                             const std::vector<TConfirmation>& needed,
                             const std::string& photoPart) {
    std::string reasons, keys;
    for (const auto& c : needed) {
        reasons += "<li>" + c.Text + "</li>";
        keys += (keys.empty() ? "" : ",") + c.Key;
    }
    std::string fields;
    for (const auto& entry : posted) {
        auto equals = entry.find('=');
        std::string name = entry.substr(0, equals);
        // The old confirmed list and the photo fields are left out. The confirmed list is re-added
        // below with all current keys, and the photo comes through photoPart.
        if (SameText(name, "confirmed") || SameText(name, CatchPhotoField) ||
            SameText(name, PhotoTokenField))
            continue;
        // An entry without '=' is re-posted with an empty value.
        fields += Hidden(name, equals == std::string::npos ? "" : entry.substr(equals + 1));
    }
    return "<fieldset id=\"confirmweighin\"><legend><red><b><tl>Please confirm this "
           "weigh-in</tl></b></red></legend><ul id=\"confirmreasons\" style=\"color:red\">" +
           reasons +
           "</ul><p><tl>Nothing is stored yet. Check the catch, then store it or go back.</tl></p>"
           "<form action=\"addweight\" method=\"post\">" +
           fields + Hidden("confirmed", keys) + photoPart +
           "<input type=\"submit\" id=\"confirmstore\" value=\"<tl>Store anyway</tl>\"> "
           "<a href=\"getweighstation\" id=\"confirmback\"><tl>Back to the weigh station</tl>"
           "</a></form></fieldset>";
}

} // namespace ws
