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

enum class TKind { Whole, Real };

struct TValueField {
    const char* Name;
    const char* Label;
    TKind Kind;
    double Min;
    double Max;
    void (*Store)(TWeighInRow& row, double value);
};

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

// A checked id.
std::optional<long long> CheckedId(const std::vector<std::string>& posted, const char* name,
                                   const char* label, std::string& error) {
    auto text = PostedText(posted, name, label, error);
    if (!text) return std::nullopt;
    if (auto id = ParseInteger(*text)) return *id;
    error = NotANumber(label, *text, TKind::Whole);
    return std::nullopt;
}

// A value field checked for its range, stored into the row.
bool CheckedValue(const std::vector<std::string>& posted, const TValueField& field,
                  TWeighInRow& row, std::string& error) {
    auto number = PostedNumber(posted, field.Name, field.Label, field.Kind, error);
    if (!number || !InRange(field, *number, error)) return false;
    field.Store(row, *number);
    return true;
}

long long TourLinkValue(const std::string& tourLink) {
    return ParseInteger(Trim(tourLink)).value_or(-1);
}

std::string KnownStatement(const TWeighInRow& row) {
    return "SELECT (SELECT COUNT(*) FROM TEAM WHERE T_ID = " + std::to_string(row.Team) +
           "), (SELECT COUNT(*) FROM SPECIES WHERE S_ID = " + std::to_string(row.Species) +
           ") FROM RDB$DATABASE";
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
long long FishToday(const std::string& file, long long team, const std::string& when) {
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
    std::vector<std::string> posted = input.Posted;
    if (input.Units == 1)
        if (TResult converted = ConvertImperial(posted); !converted) return converted;

    std::string error;
    auto team = CheckedId(posted, "scaleteam", "Team", error);
    if (!team) return TResult::Failure("Form", error);
    auto species = CheckedId(posted, "scalespecies", "Species", error);
    if (!species) return TResult::Failure("Form", error);
    TWeighInRow row{.Team = *team, .Species = *species, .When = input.When};
    for (const auto& field : ValueFields)
        if (!CheckedValue(posted, field, row, error)) return TResult::Failure("Form", error);
    row.TourLink = TourLinkValue(input.TourLink);
    row.Unit = input.Units;
    return row;
}

std::vector<TConfirmation> ConfirmationsOf(const TAddWeightInput& input, const TWeighInRow& row) {
    TEntryFacts facts;
    facts.Fish = row.Fish;
    facts.Length = row.Length;
    facts.Weight = row.Weight;
    if (input.BagSize > 0) facts.FishToday = FishToday(input.File, row.Team, input.When);
    return NeededConfirmations(facts, input.Limits, input.BagSize);
}

} // namespace

std::vector<TConfirmation> WeighInConfirmations(const TAddWeightInput& input) {
    auto row = CheckedRow(input);
    return row ? ConfirmationsOf(input, *row) : std::vector<TConfirmation>{};
}

TValueOr<TStoredWeighIn> AddWeight(const TAddWeightInput& input) {
    auto checked = CheckedRow(input);
    if (!checked) return checked.Failure();
    const TWeighInRow& row = *checked;
    std::vector<TConfirmation> confirmations = ConfirmationsOf(input, row);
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
        if (!db.OpenQuery(KnownStatement(row))) return false;
        unknownTeam = db.AsInteger(0) == 0;
        unknownSpecies = db.AsInteger(1) == 0;
        db.CloseQuery();
        if (unknownTeam || unknownSpecies) return false;
        if (!db.OpenQuery(InsertWeighInStatement(row) + " returning W_ID;") || db.Eof())
            return false;
        id = db.AsInteger(0);
        db.CloseQuery();
        return true;
    });
    if (unknownTeam || unknownSpecies)
        return TResult::Failure(
            "Form", unknownTeam ? "<tl>No such team</tl>: " + std::to_string(row.Team)
                                : "<tl>No such species</tl>: " + std::to_string(row.Species));
    if (!stored)
        return TResult::Failure(stored.ErrorClass,
                                "ERROR With SQL Error is:" + EscapeHTML(stored.Message) +
                                    " class:" + EscapeHTML(stored.ErrorClass));
    // A formula error stores 0 points and is reported; a failed write leaves the default 0.
    TValueOr<TStoredPoints> points = RecalcOne(DatabaseInfoFor(input.File), id, input.Formula);
    return TStoredWeighIn{id, points ? points->FormulaError : points.Message(), confirmations};
}

} // namespace ws
