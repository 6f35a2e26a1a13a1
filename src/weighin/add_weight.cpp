/*
 * Checks a posted weigh-in form, converts imperial inputs and stores one weigh-in row. CheckedRow
 * works on a copy of the posted fields. When units are imperial, ConvertImperial first rewrites
 * pounds/ounces and feet/inches into the metric fields. It then parses the team and species ids
 * and each ValueFields entry, with range checks, into a TWeighInRow. ConfirmationsOf tests that
 * row against the entry limits and, when a bag size is set, against the team's fish already stored
 * that day. AddWeight refuses while any needed confirmation is unnamed, then inserts in a retried
 * transaction and only afterwards recomputes points.
 */
#include "weighin/add_weight.h"

#include "db/database_info.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "db/weighin_row.h"
#include "html/html_text.h"
#include "scoring/recalc.h"
#include "support/number_text.h"
#include "support/page_request.h"
#include "support/text_utils.h"
#include "weighin/limits.h"

#include <optional>

namespace ws {
namespace {

// Whole fields are parsed with ParseInteger and Real fields with ParseEnteredNumber; the kind also
// decides whether a refusal quotes EnteredNumberRule.
enum class TKind { Whole, Real };

// Min and Max are both inclusive bounds. Store writes an already range-checked value into the
// matching row member, so the table drives both checking and filling.
struct TValueField {
    const char* Name;
    const char* Label;
    TKind Kind;
    double Min;
    double Max;
    void (*Store)(TWeighInRow& row, double value);
};

// The shared upper bound of every count field, converted once to double so it fits the Min/Max
// columns.
constexpr double MaxCount = static_cast<double>(weighin_limits::MaxFishCount);

// The posted values of a weigh-in beside team and species. Only the tournament amount may be
// negative: it is a bonus or a penalty.
constexpr TValueField ValueFields[] = {
    {"scalefish", "Fish", TKind::Whole, 0, MaxCount,
     [](TWeighInRow& r, double v) { r.Fish = static_cast<long long>(v); }},
    {"scaledead", "Dead", TKind::Whole, 0, MaxCount,
     [](TWeighInRow& r, double v) { r.Dead = static_cast<long long>(v); }},
    {"scaleshort", "Short", TKind::Whole, 0, MaxCount,
     [](TWeighInRow& r, double v) { r.Short = static_cast<long long>(v); }},
    {"scalelength", "Length", TKind::Real, 0, weighin_limits::MaxLength,
     [](TWeighInRow& r, double v) { r.Length = v; }},
    {"scaleweight", "Weight", TKind::Real, 0, weighin_limits::MaxWeight,
     [](TWeighInRow& r, double v) { r.Weight = v; }},
    {"scalelate", "Bag Penalty Points", TKind::Whole, 0, MaxCount,
     [](TWeighInRow& r, double v) { r.Late = static_cast<long long>(v); }},
    {"scaletourbonus", "Tournament Bonus", TKind::Real, -weighin_limits::MaxTournamentAmount,
     weighin_limits::MaxTournamentAmount, [](TWeighInRow& r, double v) { r.Other = v; }},
};

// A posted value the form refuses, named in the page's words.
TResult Refused(std::string html) {
    return TResult::HtmlFailure(TErrorKind::Form, std::move(html));
}

// Refuses a value outside the field's range, naming the field and the range.
TResult InRange(const TValueField& field, double value) {
    if (value >= field.Min && value <= field.Max) return TResult::Success();
    // The "negative" wording is used only where Min is 0. The tournament amount, whose Min is
    // below zero, gets "Value too small" instead. Example: Fish posted as -2 reads "Must not be
    // negative: Fish (-2; 0 - …)".
    const char* what = value < 0 && field.Min == 0 ? "<tl>Must not be negative</tl>"
                       : value < field.Min         ? "<tl>Value too small</tl>"
                                                   : "<tl>Value too large</tl>";
    return Refused(std::string(what) + ": <tl>" + field.Label + "</tl> (" + ShortestNumber(value) +
                   "; " + ShortestNumber(field.Min) + " - " + ShortestNumber(field.Max) + ")");
}

// Absent gives nullopt, while a present but blank field gives an empty string, so callers can tell
// "not posted" from "left blank".
std::optional<std::string> Posted(const std::vector<std::string>& posted, const char* name) {
    std::string value;
    if (!FindNamedValue(posted, name, value)) return std::nullopt;
    return Trim(value);
}

// Replaces the first entry whose text before '=' matches by SameText, otherwise appends. An entry
// without '=' is compared as a whole, because find gives npos and substr then takes everything.
void SetPosted(std::vector<std::string>& posted, const std::string& name,
               const std::string& value) {
    for (auto& entry : posted)
        if (SameText(entry.substr(0, entry.find('=')), name)) {
            entry = name + "=" + value;
            return;
        }
    posted.push_back(name + "=" + value);
}

// An empty imperial part counts as 0, as on a form left blank.
TValueOr<double> ImperialPart(const std::vector<std::string>& posted, const char* name,
                              TKind kind) {
    // Absent and blank both become 0. The refusal names the raw field name (for example
    // "scaleounces"), not a page label.
    std::string text = Posted(posted, name).value_or("");
    if (text.empty()) return 0.0;
    std::optional<double> number;
    if (kind == TKind::Real)
        number = ParseEnteredNumber(text);
    else if (auto whole = ParseInteger(text))
        number = static_cast<double>(*whole);
    if (!number)
        return Refused(std::string("<tl>Not a number</tl>: ") + name + " (" + EscapeHTML(text) +
                       "). <tl>" + EnteredNumberRule + "</tl>");
    return *number;
}

TResult ConvertPair(std::vector<std::string>& posted, const char* whole, const char* part,
                    double perWhole, const char* target) {
    // When neither part is posted, the metric target is left exactly as posted.
    if (!Posted(posted, whole) && !Posted(posted, part)) return TResult::Success();
    TValueOr<double> wholeValue = ImperialPart(posted, whole, TKind::Whole);
    if (!wholeValue) return wholeValue.Failure();
    TValueOr<double> partValue = ImperialPart(posted, part, TKind::Real);
    if (!partValue) return partValue.Failure();
    // Example: pounds 3 and ounces 8 give 3 + 8 / OuncesPerPound. A zero or negative part is
    // dropped, leaving only the whole.
    double value = *wholeValue + (*partValue > 0 ? *partValue / perWhole : 0);
    // Overwrites the metric field whatever was posted there. The sum is checked later against that
    // field's range, because CheckedRow converts before it reads the value fields.
    SetPosted(posted, target, ShortestNumber(value));
    return TResult::Success();
}

// The posted text, or a failure naming the missing field.
TValueOr<std::string> PostedText(const std::vector<std::string>& posted, const char* name,
                                 const char* label) {
    // Absent and blank are refused alike, as a missing value.
    auto text = Posted(posted, name);
    if (text && !text->empty()) return *text;
    return Refused(std::string("<tl>Missing value</tl>: <tl>") + label + "</tl>");
}

TResult NotANumber(const char* label, const std::string& text, TKind kind) {
    std::string rule =
        kind == TKind::Real ? std::string(". <tl>") + EnteredNumberRule + "</tl>" : "";
    return Refused(std::string("<tl>Not a number</tl>: <tl>") + label + "</tl> (" +
                   EscapeHTML(text) + ")" + rule);
}

// The posted number, or a failure naming the field.
TValueOr<double> PostedNumber(const std::vector<std::string>& posted, const char* name,
                              const char* label, TKind kind) {
    // A whole-number field holding a decimal fails ParseInteger and is refused rather than
    // truncated.
    auto text = PostedText(posted, name, label);
    if (!text) return text.Failure();
    if (kind == TKind::Whole) {
        if (auto whole = ParseInteger(*text)) return static_cast<double>(*whole);
    } else if (auto real = ParseEnteredNumber(*text)) {
        return *real;
    }
    return NotANumber(label, *text, kind);
}

// A checked id.
TValueOr<long long> CheckedId(const std::vector<std::string>& posted, const char* name,
                              const char* label) {
    // Only the integer form is checked here. Whether the team or species exists is checked later,
    // inside AddWeight's transaction.
    auto text = PostedText(posted, name, label);
    if (!text) return text.Failure();
    if (auto id = ParseInteger(*text)) return *id;
    return NotANumber(label, *text, TKind::Whole);
}

// A value field checked for its range, stored into the row.
TResult CheckedValue(const std::vector<std::string>& posted, const TValueField& field,
                     TWeighInRow& row) {
    // The row is touched only after the value parses and lies in range.
    auto number = PostedNumber(posted, field.Name, field.Label, field.Kind);
    if (!number) return number.Failure();
    if (TResult inRange = InRange(field, *number); !inRange) return inRange;
    field.Store(row, *number);
    return TResult::Success();
}

// A blank or unparsable tournament link becomes -1.
long long TourLinkValue(const std::string& tourLink) {
    return ParseInteger(Trim(tourLink)).value_or(-1);
}

// Returns one row with two counts; a 0 means the id is unknown. The ids come from std::to_string
// of integers, so they are spliced in unquoted.
std::string KnownStatement(const TWeighInRow& row) {
    return "SELECT (SELECT COUNT(*) FROM TEAM WHERE T_ID = " + std::to_string(row.Team) +
           "), (SELECT COUNT(*) FROM SPECIES WHERE S_ID = " + std::to_string(row.Species) +
           ") FROM RDB$DATABASE";
}

} // namespace

// Weight is converted first, and a failure there stops before the length pair is read.
TResult ConvertImperial(std::vector<std::string>& posted) {
    TResult weight = ConvertPair(posted, "scalepounds", "scaleounces",
                                 weighin_limits::OuncesPerPound, "scaleweight");
    if (!weight) return weight;
    return ConvertPair(posted, "scalefeet", "scaleinches", weighin_limits::InchesPerFoot,
                       "scalelength");
}

namespace {

// The fish the team has stored on the weigh-in date (discarded ones not counted).
long long FishToday(const std::string& file, long long team, const std::string& when) {
    // Uses a connection of its own, outside AddWeight's insert transaction. The first 10
    // characters of "YYYY-MM-DD HH:NN:SS" are the date compared against W_WHEN. A failed query or
    // no row leaves 0.
    TfbConnection db(DatabaseInfoFor(file));
    long long fish = 0;
    if (db.OpenQuery("SELECT COALESCE(SUM(W_FISH),0) FROM WEIGHIN WHERE W_TEAM_LINK=" +
                     std::to_string(team) +
                     " AND W_DISCARD=0 AND CAST(W_WHEN AS DATE)=" + SQLQuote(when.substr(0, 10))) &&
        !db.Eof())
        fish = db.AsInteger(0);
    db.CloseQuery();
    return fish;
}

// The checked row, or the failure naming the field.
TValueOr<TWeighInRow> CheckedRow(const TAddWeightInput& input) {
    // Conversion rewrites fields, so it works on a copy and input.Posted stays as received.
    std::vector<std::string> posted = input.Posted;
    if (input.Units == 1)
        if (TResult converted = ConvertImperial(posted); !converted) return converted;

    auto team = CheckedId(posted, "scaleteam", "Team");
    if (!team) return team.Failure();
    auto species = CheckedId(posted, "scalespecies", "Species");
    if (!species) return species.Failure();
    // The remaining members are filled by the ValueFields loop in table order. The first failing
    // field is the one reported.
    TWeighInRow row{.Team = *team, .Species = *species, .When = input.When};
    for (const auto& field : ValueFields)
        if (TResult checked = CheckedValue(posted, field, row); !checked) return checked;
    row.TourLink = TourLinkValue(input.TourLink);
    row.Unit = input.Units;
    return row;
}

// The database is read for earlier fish only when a bag size is set. Otherwise FishToday keeps
// whatever TEntryFacts starts with.
std::vector<TConfirmation> ConfirmationsOf(const TAddWeightInput& input, const TWeighInRow& row) {
    TEntryFacts facts;
    facts.Fish = row.Fish;
    facts.Length = row.Length;
    facts.Weight = row.Weight;
    if (input.BagSize > 0) facts.FishToday = FishToday(input.File, row.Team, input.When);
    return NeededConfirmations(facts, input.Limits, input.BagSize);
}

} // namespace

// Invalid fields yield an empty list rather than a failure, so callers get no confirmations to ask
// for.
std::vector<TConfirmation> WeighInConfirmations(const TAddWeightInput& input) {
    auto row = CheckedRow(input);
    return row ? ConfirmationsOf(input, *row) : std::vector<TConfirmation>{};
}

TValueOr<TStoredWeighIn> AddWeight(const TAddWeightInput& input) {
    auto checked = CheckedRow(input);
    if (!checked) return checked.Failure();
    const TWeighInRow& row = *checked;
    std::vector<TConfirmation> confirmations = ConfirmationsOf(input, row);
    // Example: weight and bag both needed while "confirmed" names only "weight". The Confirm
    // failure then carries the bag text alone, and several texts are joined with "; ".
    std::vector<TConfirmation> left = Unconfirmed(confirmations, ConfirmedKeys(input.Posted));
    if (!left.empty()) {
        std::string reasons;
        for (const auto& c : left)
            reasons += (reasons.empty() ? "" : "; ") + c.Text;
        return TResult::Failure(TErrorKind::Confirm, reasons);
    }

    // These flags are set inside the callback and read after it. Each attempt overwrites them
    // before deciding, and they are tested before stored because the callback also returns false
    // for unknown ids.
    bool unknownTeam = false, unknownSpecies = false;
    long long id = 0;
    TResult stored = RunInTransactionWithRetry(DatabaseInfoFor(input.File), [&](TfbConnection& db) {
        if (!db.OpenQuery(KnownStatement(row))) return false;
        unknownTeam = db.AsInteger(0) == 0;
        unknownSpecies = db.AsInteger(1) == 0;
        db.CloseQuery();
        if (unknownTeam || unknownSpecies) return false;
        // "returning W_ID" hands back the new row's id in the same statement; no row counts as a
        // failure.
        if (!db.OpenQuery(InsertWeighInStatement(row) + " returning W_ID;") || db.Eof())
            return false;
        id = db.AsInteger(0);
        db.CloseQuery();
        return true;
    });
    // When both ids are unknown, only the team is reported.
    if (unknownTeam || unknownSpecies)
        return TResult::HtmlFailure(
            TErrorKind::Form, unknownTeam
                                  ? "<tl>No such team</tl>: " + std::to_string(row.Team)
                                  : "<tl>No such species</tl>: " + std::to_string(row.Species));
    if (!stored)
        return TResult::HtmlFailure(stored.Kind,
                                    "ERROR With SQL Error is:" + EscapeHTML(stored.Message) +
                                        " class:" + EscapeHTML(stored.KindName()));
    // A formula error stores 0 points and is reported; a failed write leaves the default 0.
    TValueOr<TStoredPoints> points = RecalcOne(DatabaseInfoFor(input.File), id, input.Formula);
    // The weigh-in stays stored whatever RecalcOne returns; a failure only becomes PointsError
    // text. Confirmed carries every needed confirmation, all of which were named by this point.
    return TStoredWeighIn{id, points ? points->FormulaError : points.Message(), confirmations};
}

} // namespace ws
