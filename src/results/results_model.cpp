/*
 * Loads a competition's teams, anglers, species and weigh-ins into a TResultsModel, row by row
 * through ReadRows, with every exact column turned into thousandths by rounding. LoadResultsModel
 * reads the four tables in a fixed order and indexes the lists only when every read succeeded.
 * AddStoredWeighIns extends an already loaded model instead. It adds the weigh-ins above a margin
 * below the last id, checks the weigh-in count and discard sum against the table, and reads the
 * teams again, failing on any disagreement. Index has to run after the weigh-in list changes,
 * because the lookups hold positions into the vectors.
 */
#include "results/results_model.h"

#include "results/limits.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ws {
namespace {

// The product is rounded to the nearest integer rather than truncated, so a value not exact in
// binary, such as 0.1, still gives 100 and not 99.
TThousandths Thousandths(double value) {
    return std::llround(value * 1000);
}

TThousandths Thousandths(const TfbConnection& db, int column) {
    return Thousandths(db.AsFloat(column));
}

// A null column gives nullopt, so a missing name stays distinct from an empty one.
std::optional<std::string> OptionalText(const TfbConnection& db, int column) {
    if (db.IsNull(column)) return std::nullopt;
    return db.AsString(column);
}

// A null link gives nullopt, so it stays distinct from a link of zero.
std::optional<long long> OptionalInteger(const TfbConnection& db, int column) {
    if (db.IsNull(column)) return std::nullopt;
    return db.AsInteger(column);
}

// Runs statement and hands every row to read; a statement or fetch that fails fails the load.
TResult ReadRows(TfbConnection& db, const char* statement,
                 const std::function<void(const TfbConnection&)>& read) {
    // When the statement cannot be opened, its error is returned at once and no row is read.
    if (!db.OpenQuery(statement)) return db.LastError();
    for (; !db.Eof(); db.Next())
        read(db);
    // The error is taken before CloseQuery, so the result reports the fetch loop rather than the
    // close.
    TResult fetched = db.LastError();
    db.CloseQuery();
    return fetched;
}

const char* const TeamsStatement =
    "SELECT T_ID, T_TOUR_TEAM_LINK, T_NAME, T_TAG, T_CATEGORY, T_DIVISION, T_FISH, T_DEAD, "
    "T_SHORT, T_LATE, T_LENGTH, T_WEIGHT, T_OTHER, T_TOTALPOINTS, T_GPPOINTS FROM TEAM";
const char* const AnglersStatement = "SELECT A_TEAM_LINK, A_NAME FROM ANGLERS";
const char* const SpeciesStatement = "SELECT S_ID, S_NAME, S_POINTS FROM SPECIES";
// Every column of the weigh-in row type.
const std::string& WeighInsStatement() {
    // Built once, on the first call; AddStoredWeighIns appends its WHERE clause to this text.
    static const std::string statement = "SELECT " + WeighInColumnList() + " FROM WEIGHIN";
    return statement;
}

// The column indexes follow the order of TeamsStatement; changing one means changing the other.
TModelTeam ReadTeam(const TfbConnection& db) {
    TModelTeam team;
    team.Id = db.AsInteger(0);
    team.Link = OptionalInteger(db, 1);
    team.Name = OptionalText(db, 2);
    team.Tag = db.AsString(3);
    team.Category = db.AsString(4);
    team.Division = db.AsString(5);
    team.Fish = db.AsInteger(6);
    team.Dead = db.AsInteger(7);
    team.Short = db.AsInteger(8);
    team.Late = db.AsInteger(9);
    team.Length = Thousandths(db, 10);
    team.Weight = Thousandths(db, 11);
    team.Other = Thousandths(db, 12);
    team.TotalPoints = Thousandths(db, 13);
    team.TourPoints = Thousandths(db, 14);
    return team;
}

TModelWeighIn ReadWeighIn(const TfbConnection& db) {
    // Each index is looked up by column name once, then reused for every row.
    static const int team = WeighInColumnIndex("W_TEAM_LINK");
    static const int species = WeighInColumnIndex("W_SPECIES_LINK");
    static const int when = WeighInColumnIndex("W_WHEN");
    TModelWeighIn weighIn;
    weighIn.Stored = ReadWeighInRow(db);
    const TWeighInRow& row = weighIn.Stored;
    weighIn.Id = row.Id;
    // A null team or species link becomes -1 instead of whatever the row holds for a null, so the
    // lookups in LastWeighedTable find nothing and give no row.
    weighIn.Team = db.IsNull(team) ? -1 : row.Team;
    weighIn.Species = db.IsNull(species) ? -1 : row.Species;
    weighIn.When = row.When;
    // The milliseconds come from the date-time column itself, because When holds only whole
    // seconds.
    weighIn.Millisecond = db.AsDateTime(when).Millisecond;
    weighIn.Fish = row.Fish;
    weighIn.Dead = row.Dead;
    weighIn.Short = row.Short;
    weighIn.Late = row.Late;
    weighIn.Length = Thousandths(row.Length);
    weighIn.Weight = Thousandths(row.Weight);
    weighIn.Other = Thousandths(row.Other);
    weighIn.Points = Thousandths(row.Points);
    weighIn.Discard = static_cast<int>(row.Discard);
    return weighIn;
}

} // namespace

// The pointer points into Teams and is good only until that vector changes.
const TModelTeam* TResultsModel::Team(long long id) const {
    auto found = teamAt_.find(id);
    return found == teamAt_.end() ? nullptr : &Teams[found->second];
}

const TModelSpecies* TResultsModel::SpeciesOf(long long id) const {
    auto found = speciesAt_.find(id);
    return found == speciesAt_.end() ? nullptr : &Species[found->second];
}

const TModelWeighIn* TResultsModel::WeighIn(long long id) const {
    auto found = weighInAt_.find(id);
    return found == weighInAt_.end() ? nullptr : &WeighIns[found->second];
}

// With duplicate ids the later position wins. An empty weigh-in list leaves LastWeighInId at 0.
void TResultsModel::Index() {
    teamAt_.clear();
    speciesAt_.clear();
    weighInAt_.clear();
    lastWeighInId_ = 0;
    for (std::size_t i = 0; i < Teams.size(); ++i)
        teamAt_[Teams[i].Id] = i;
    for (std::size_t i = 0; i < Species.size(); ++i)
        speciesAt_[Species[i].Id] = i;
    for (std::size_t i = 0; i < WeighIns.size(); ++i) {
        weighInAt_[WeighIns[i].Id] = i;
        lastWeighInId_ = std::max(lastWeighInId_, WeighIns[i].Id);
    }
}

TValueOr<TResultsModel> LoadResultsModel(TfbConnection& connection) {
    TResultsModel model;
    TResult read = ReadRows(connection, TeamsStatement, [&model](const TfbConnection& db) {
        model.Teams.push_back(ReadTeam(db));
    });
    if (read)
        read = ReadRows(connection, AnglersStatement, [&model](const TfbConnection& db) {
            model.Anglers.push_back({OptionalInteger(db, 0), OptionalText(db, 1)});
        });
    if (read)
        read = ReadRows(connection, SpeciesStatement, [&model](const TfbConnection& db) {
            model.Species.push_back({db.AsInteger(0), db.AsString(1), Thousandths(db, 2)});
        });
    if (read)
        read = ReadRows(connection, WeighInsStatement().c_str(), [&model](const TfbConnection& db) {
            model.WeighIns.push_back(ReadWeighIn(db));
        });
    // On a failed read the failure is returned, and the partly read lists are dropped with the
    // model.
    if (!read) return read;
    model.Index();
    return model;
}

TResult AddStoredWeighIns(TfbConnection& connection, TResultsModel& model) {
    // Ids come from a generator before the rows commit, so a weigh-in stored at the same time
    // may commit after one with a higher id: the last ids are looked at again.
    const long long from = model.LastWeighInId() - results_limits::ModelIdsLookedAtAgain;
    // For example, with a margin of 10 and a last id of 120, the rows with W_ID > 110 are read
    // again.
    TResult read = ReadRows(connection,
                            (WeighInsStatement() + " WHERE W_ID > " + std::to_string(from)).c_str(),
                            [&](const TfbConnection& db) {
                                TModelWeighIn weighIn = ReadWeighIn(db);
                                // Ids already held are skipped, so the re-read range adds only the
                                // weigh-ins that committed late.
                                if (model.HasWeighIn(weighIn.Id)) return;
                                model.WeighIns.push_back(std::move(weighIn));
                            });
    if (!read) return read;
    model.Index();
    // The -1 starting values make the check below fail if the count row never arrives.
    long long count = -1, discards = -1;
    read = ReadRows(connection, "SELECT COUNT(*), COALESCE(SUM(W_DISCARD), 0) FROM WEIGHIN",
                    [&](const TfbConnection& db) {
                        count = db.AsInteger(0);
                        discards = db.AsInteger(1);
                    });
    if (!read) return read;
    // A deleted weigh-in or a toggled discard makes the count or the sum disagree. The new
    // weigh-ins are already added by then, which is why a failure leaves the model to be read
    // again whole.
    long long held = 0;
    for (const TModelWeighIn& w : model.WeighIns)
        held += w.Discard;
    if (count != static_cast<long long>(model.WeighIns.size()) || discards != held)
        return TResult::Failure(TErrorKind::ResultsModel, "the weigh-ins changed otherwise");
    // The teams are read again whole: their totals and tour points move with every weigh-in,
    // and a change made without announcing it shows at once.
    std::vector<TModelTeam> fresh;
    fresh.reserve(model.Teams.size());
    read = ReadRows(connection, TeamsStatement,
                    [&fresh](const TfbConnection& db) { fresh.push_back(ReadTeam(db)); });
    if (!read) return read;
    // Only the ids are compared, position by position, so a team added, removed or reordered
    // fails, while changed figures are taken over.
    if (fresh.size() != model.Teams.size())
        return TResult::Failure(TErrorKind::ResultsModel, "the teams changed otherwise");
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (fresh[i].Id != model.Teams[i].Id)
            return TResult::Failure(TErrorKind::ResultsModel, "the teams changed otherwise");
    // Index need not run again: the ids stand at the same positions, so teamAt_ still holds.
    model.Teams = std::move(fresh);
    return TResult::Success();
}

// Only trailing blanks are ignored, not leading ones, and bytes compare as unsigned characters.
// "abc  " against "abc" gives 0, and "ab" against "abc" gives -1.
int CompareText(const std::string& a, const std::string& b) {
    std::size_t na = a.size(), nb = b.size();
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    int c = std::string_view(a).substr(0, na).compare(std::string_view(b).substr(0, nb));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace ws
