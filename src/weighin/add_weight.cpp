#include "weighin/add_weight.h"

#include "db/database_info.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "html/html_text.h"
#include "scoring/recalc.h"
#include "support/number_text.h"
#include "support/page_request.h"
#include "support/text_utils.h"
#include "weighin/limits.h"

#include <optional>

namespace ws {
namespace {

enum class TKind { Whole, Real };

struct TValueField {
    const char* Name;
    const char* Label;
    TKind Kind;
    double Min;
    double Max;
};

constexpr double MaxCount = static_cast<double>(weighin_limits::MaxFishCount);

// The stored values in column order after team, tournament and species. Only the tournament
// amount may be negative: it is a bonus or a penalty.
constexpr TValueField ValueFields[] = {
    {"scalefish", "Fish", TKind::Whole, 0, MaxCount},
    {"scaledead", "Dead", TKind::Whole, 0, MaxCount},
    {"scaleshort", "Short", TKind::Whole, 0, MaxCount},
    {"scalelength", "Length", TKind::Real, 0, weighin_limits::MaxLength},
    {"scaleweight", "Weight", TKind::Real, 0, weighin_limits::MaxWeight},
    {"scalelate", "Bag Penalty Points", TKind::Whole, 0, MaxCount},
    {"scaletourbonus", "Tournament Bonus", TKind::Real, -weighin_limits::MaxTournamentAmount,
     weighin_limits::MaxTournamentAmount},
};

// Refuses a value outside the field's range, naming the field and the range.
bool InRange(const TValueField& field, double value, std::string& error) {
    if (value >= field.Min && value <= field.Max) return true;
    const char* what = value < 0 && field.Min == 0 ? "<tl>Must not be negative</tl>"
                       : value < field.Min         ? "<tl>Value too small</tl>"
                                                   : "<tl>Value too large</tl>";
    error = std::string(what) + ": <tl>" + field.Label + "</tl> (" + ShortestNumber(value) + "; " +
            ShortestNumber(field.Min) + " - " + ShortestNumber(field.Max) + ")";
    return false;
}

std::optional<std::string> Posted(const std::vector<std::string>& posted, const char* name) {
    std::string value;
    if (!FindNamedValue(posted, name, value)) return std::nullopt;
    return Trim(value);
}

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
bool ImperialPart(const std::vector<std::string>& posted, const char* name, TKind kind,
                  double& value, std::string& error) {
    std::string text = Posted(posted, name).value_or("");
    value = 0;
    if (text.empty()) return true;
    std::optional<double> number;
    if (kind == TKind::Real)
        number = ParseEnteredNumber(text);
    else if (auto whole = ParseInteger(text))
        number = static_cast<double>(*whole);
    if (!number) {
        error = std::string("<tl>Not a number</tl>: ") + name + " (" + EscapeHTML(text) +
                "). <tl>" + EnteredNumberRule + "</tl>";
        return false;
    }
    value = *number;
    return true;
}

bool ConvertPair(std::vector<std::string>& posted, const char* whole, const char* part,
                 double perWhole, const char* target, std::string& error) {
    if (!Posted(posted, whole) && !Posted(posted, part)) return true;
    double wholeValue = 0, partValue = 0;
    if (!ImperialPart(posted, whole, TKind::Whole, wholeValue, error) ||
        !ImperialPart(posted, part, TKind::Real, partValue, error))
        return false;
    double value = wholeValue + (partValue > 0 ? partValue / perWhole : 0);
    SetPosted(posted, target, ShortestNumber(value));
    return true;
}

// The posted text, or a message naming the missing field.
std::optional<std::string> PostedText(const std::vector<std::string>& posted, const char* name,
                                      const char* label, std::string& error) {
    auto text = Posted(posted, name);
    if (text && !text->empty()) return text;
    error = std::string("<tl>Missing value</tl>: <tl>") + label + "</tl>";
    return std::nullopt;
}

std::string NotANumber(const char* label, const std::string& text, TKind kind) {
    std::string rule =
        kind == TKind::Real ? std::string(". <tl>") + EnteredNumberRule + "</tl>" : "";
    return std::string("<tl>Not a number</tl>: <tl>") + label + "</tl> (" + EscapeHTML(text) + ")" +
           rule;
}

// The posted number, or a message naming the field.
std::optional<double> PostedNumber(const std::vector<std::string>& posted, const char* name,
                                   const char* label, TKind kind, std::string& error) {
    auto text = PostedText(posted, name, label, error);
    if (!text) return std::nullopt;
    if (kind == TKind::Whole) {
        if (auto whole = ParseInteger(*text)) return static_cast<double>(*whole);
    } else if (auto real = ParseEnteredNumber(*text)) {
        return *real;
    }
    error = NotANumber(label, *text, kind);
    return std::nullopt;
}

// A checked id as SQL text.
std::optional<std::string> CheckedId(const std::vector<std::string>& posted, const char* name,
                                     const char* label, std::string& error) {
    auto text = PostedText(posted, name, label, error);
    if (!text) return std::nullopt;
    if (auto id = ParseInteger(*text)) return std::to_string(*id);
    error = NotANumber(label, *text, TKind::Whole);
    return std::nullopt;
}

// A value field checked for its range, as SQL text.
std::optional<std::string> CheckedValue(const std::vector<std::string>& posted,
                                        const TValueField& field, std::string& error) {
    auto number = PostedNumber(posted, field.Name, field.Label, field.Kind, error);
    if (!number || !InRange(field, *number, error)) return std::nullopt;
    if (field.Kind == TKind::Whole) return std::to_string(static_cast<long long>(*number));
    return ShortestNumber(*number);
}

std::string TourLinkValue(const std::string& tourLink) {
    auto link = ParseInteger(Trim(tourLink));
    return link ? std::to_string(*link) : "-1";
}

std::string InsertStatement(const std::vector<std::string>& values) {
    std::string joined;
    for (const auto& value : values)
        joined += (joined.empty() ? "" : ",") + SQLQuote(value);
    return "INSERT INTO WEIGHIN (W_TEAM_LINK,W_TOUR_LINK,W_SPECIES_LINK, W_FISH, W_DEAD, "
           "W_SHORT, W_LENGTH, W_WEIGHT, W_LATE, W_OTHER, W_UNIT,W_WHEN) VALUES (" +
           joined + ") returning W_ID;";
}

std::string KnownStatement(const std::string& team, const std::string& species) {
    return "SELECT (SELECT COUNT(*) FROM TEAM WHERE T_ID = " + team +
           "), (SELECT COUNT(*) FROM SPECIES WHERE S_ID = " + species + ") FROM RDB$DATABASE";
}

} // namespace

TResult ConvertImperial(std::vector<std::string>& posted) {
    std::string error;
    if (ConvertPair(posted, "scalepounds", "scaleounces", weighin_limits::OuncesPerPound,
                    "scaleweight", error) &&
        ConvertPair(posted, "scalefeet", "scaleinches", weighin_limits::InchesPerFoot,
                    "scalelength", error))
        return TResult::Success();
    return TResult::Failure("Form", error);
}

namespace {

// The fish the team has stored on the weigh-in date (discarded ones not counted).
long long FishToday(const std::string& file, const std::string& team, const std::string& when) {
    TfbConnection db(DatabaseInfoFor(file));
    long long fish = 0;
    if (db.OpenQuery("SELECT COALESCE(SUM(W_FISH),0) FROM WEIGHIN WHERE W_TEAM_LINK=" + team +
                     " AND W_DISCARD=0 AND CAST(W_WHEN AS DATE)=" + SQLQuote(when.substr(0, 10))) &&
        !db.Eof())
        fish = db.AsInteger(0);
    db.CloseQuery();
    return fish;
}

// The checked values in column order, or the failure naming the field.
TValueOr<std::vector<std::string>> CheckedValues(const TAddWeightInput& input) {
    std::vector<std::string> posted = input.Posted;
    if (input.Units == 1)
        if (TResult converted = ConvertImperial(posted); !converted) return converted;

    std::string error;
    auto team = CheckedId(posted, "scaleteam", "Team", error);
    if (!team) return TResult::Failure("Form", error);
    auto species = CheckedId(posted, "scalespecies", "Species", error);
    if (!species) return TResult::Failure("Form", error);
    std::vector<std::string> values{*team, TourLinkValue(input.TourLink), *species};
    for (const auto& field : ValueFields) {
        auto value = CheckedValue(posted, field, error);
        if (!value) return TResult::Failure("Form", error);
        values.push_back(*value);
    }
    values.push_back(std::to_string(input.Units));
    values.push_back(input.When);
    return values;
}

// Column positions in the checked values.
constexpr std::size_t TeamColumn = 0, SpeciesColumn = 2, FishColumn = 3, LengthColumn = 6,
                      WeightColumn = 7;

std::vector<TConfirmation> ConfirmationsOf(const TAddWeightInput& input,
                                           const std::vector<std::string>& values) {
    TEntryFacts facts;
    facts.Fish = ParseInteger(values[FishColumn]).value_or(0);
    facts.Length = ParseNumber(values[LengthColumn]).value_or(0);
    facts.Weight = ParseNumber(values[WeightColumn]).value_or(0);
    if (input.BagSize > 0) facts.FishToday = FishToday(input.File, values[TeamColumn], input.When);
    return NeededConfirmations(facts, input.Limits, input.BagSize);
}

} // namespace

std::vector<TConfirmation> WeighInConfirmations(const TAddWeightInput& input) {
    auto values = CheckedValues(input);
    return values ? ConfirmationsOf(input, *values) : std::vector<TConfirmation>{};
}

TValueOr<TStoredWeighIn> AddWeight(const TAddWeightInput& input) {
    auto checked = CheckedValues(input);
    if (!checked) return checked.Failure();
    const std::vector<std::string>& values = *checked;
    const std::string* team = &values[TeamColumn];
    const std::string* species = &values[SpeciesColumn];
    std::vector<TConfirmation> confirmations = ConfirmationsOf(input, values);
    std::vector<TConfirmation> left = Unconfirmed(confirmations, ConfirmedKeys(input.Posted));
    if (!left.empty()) {
        std::string reasons;
        for (const auto& c : left)
            reasons += (reasons.empty() ? "" : "; ") + c.Text;
        return TResult::Failure(ConfirmClass, reasons);
    }

    bool unknownTeam = false, unknownSpecies = false;
    long long id = 0;
    TResult stored = RunInTransactionWithRetry(DatabaseInfoFor(input.File), [&](TfbConnection& db) {
        if (!db.OpenQuery(KnownStatement(*team, *species))) return false;
        unknownTeam = db.AsInteger(0) == 0;
        unknownSpecies = db.AsInteger(1) == 0;
        db.CloseQuery();
        if (unknownTeam || unknownSpecies) return false;
        if (!db.OpenQuery(InsertStatement(values)) || db.Eof()) return false;
        id = db.AsInteger(0);
        db.CloseQuery();
        return true;
    });
    if (unknownTeam || unknownSpecies)
        return TResult::Failure("Form", unknownTeam ? "<tl>No such team</tl>: " + *team
                                                    : "<tl>No such species</tl>: " + *species);
    if (!stored)
        return TResult::Failure(stored.ErrorClass,
                                "ERROR With SQL Error is:" + EscapeHTML(stored.Message) +
                                    " class:" + EscapeHTML(stored.ErrorClass));
    // A formula error stores 0 points and is reported; a failed write leaves the default 0.
    TValueOr<TStoredPoints> points = RecalcOne(DatabaseInfoFor(input.File), id, input.Formula);
    return TStoredWeighIn{id, points ? points->FormulaError : points.Message(), confirmations};
}

} // namespace ws
