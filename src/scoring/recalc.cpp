/*
 * Recomputes and stores W_POINTS for weigh-ins. StoreWeighInPoints reads one weigh-in joined with
 * its team, species and competition, evaluates the formula and writes the points without
 * committing. RecalcWeighIn commits or rolls back around that call, and RecalcOne runs it inside
 * RunInTransactionWithRetry. RecalcAll reads every id first, then recalculates each one on a
 * single connection with conflict retries. A failing formula is not an error here: it stores
 * FailedPoints and reports its text in FormulaError.
 */
#include "scoring/recalc.h"

#include "db/sql_operations.h"
#include "scoring/limits.h"

#include <thread>
#include <vector>

namespace ws {
namespace {

std::string WeighInQuery(long long weighInId) {
    return " SELECT a.W_ID, a.W_FISH, a.W_DEAD, a.W_SHORT, a.W_LENGTH, a.W_WEIGHT, a.W_LATE,\n"
           " d.C_DEAD_POINTS, d.C_SHORT_POINTS, d.C_LENGTH_POINTS, d.C_WEIGHT_POINTS, "
           "d.C_LATE_POINTS,\n"
           " b.T_LINE,c.S_POINTS FROM WEIGHIN a\n"
           " join team b on b.T_ID=a.W_TEAM_LINK\n"
           " join SPECIES c on c.S_ID=a.W_SPECIES_LINK\n"
           " join COMPETITION d on d.C_COMPGUID=a.W_COMPGUID\n"
           " where a.W_ID=" +
           SQLQuote(std::to_string(weighInId));
}

// The late count and late points feed numpenalty and pntpenalty, T_LINE feeds valline, and the
// species' S_POINTS feeds pntspecies.
TWeighInValues ReadWeighInValues(const TfbConnection& row) {
    TWeighInValues v;
    v.numfish = static_cast<int>(row.AsInteger("W_FISH"));
    v.numdead = static_cast<int>(row.AsInteger("W_DEAD"));
    v.numshort = static_cast<int>(row.AsInteger("W_SHORT"));
    v.numpenalty = static_cast<int>(row.AsInteger("W_LATE"));
    v.valweight = row.AsFloat("W_WEIGHT");
    v.vallen = row.AsFloat("W_LENGTH");
    v.valline = row.AsFloat("T_LINE");
    v.pntweight = row.AsFloat("C_WEIGHT_POINTS");
    v.pntspecies = row.AsFloat("S_POINTS");
    v.pntdead = row.AsFloat("C_DEAD_POINTS");
    v.pntshort = row.AsFloat("C_SHORT_POINTS");
    v.pntlen = row.AsFloat("C_LENGTH_POINTS");
    v.pntpenalty = row.AsFloat("C_LATE_POINTS");
    return v;
}

// The message keeps the underlying error's text and kind name, while the kind becomes Recalc.
TResult SqlFailure(const TResult& failure) {
    return TResult::Failure(TErrorKind::Recalc, "ERROR With SQL Error is:" + failure.Message +
                                                    " class:" + std::string(failure.KindName()));
}

TResult SqlFailure(const TfbConnection& connection) {
    return SqlFailure(connection.LastError());
}

// Reads the weigh-in, computes its points and writes them, without committing.
TValueOr<TStoredPoints> StoreWeighInPoints(long long weighInId, TPointsFormula& formula,
                                           TfbConnection& connection) {
    if (!connection.OpenQuery(WeighInQuery(weighInId))) return SqlFailure(connection);
    // An id with no row is a failure, and nothing is written.
    if (connection.Eof()) {
        connection.CloseQuery();
        return TResult::Failure(TErrorKind::Recalc,
                                "Weigh-in " + std::to_string(weighInId) + " was not found");
    }
    TWeighInValues values = ReadWeighInValues(connection);
    connection.CloseQuery();
    TValueOr<std::string> points = formula.CalcPoints(values);
    // A formula failure still writes FailedPoints and comes back as a success carrying the
    // message, so only read and write errors stop the caller.
    TStoredPoints stored{points ? *points : FailedPoints, points ? "" : points.Message()};
    bool written = connection.ExecSQL("UPDATE WEIGHIN SET W_POINTS = " + SQLQuote(stored.Points) +
                                      " WHERE W_ID = " + SQLQuote(std::to_string(weighInId)) + ";");
    connection.CloseQuery();
    if (written) return stored;
    return SqlFailure(connection);
}

TValueOr<std::vector<long long>> AllWeighInIds(TfbConnection& connection) {
    std::vector<long long> ids;
    if (!connection.OpenQuery("select * from weighin;")) return SqlFailure(connection);
    for (; !connection.Eof(); connection.Next())
        ids.push_back(connection.AsInteger("W_ID"));
    connection.CloseQuery();
    return ids;
}

// A weigh-in that clashed with a concurrent writer is rolled back and tried again.
TResult RecalcWithRetry(long long weighInId, TPointsFormula& formula, TfbConnection& connection) {
    for (int attempt = 1;; ++attempt) {
        TValueOr<TStoredPoints> stored = RecalcWeighIn(weighInId, formula, connection);
        if (stored) return TResult::Success();
        // Only a conflict with a concurrent writer is retried, for up to 20 attempts with 5 ms
        // pauses between them. Any other failure, or the last conflict, is returned as it is.
        if (!connection.LastErrorIsConflict() || attempt >= scoring_limits::RecalcConflictAttempts)
            return stored.Failure();
        std::this_thread::sleep_for(scoring_limits::RecalcConflictPause);
    }
}

} // namespace

TValueOr<TStoredPoints> RecalcWeighIn(long long weighInId, TPointsFormula& formula,
                                      TfbConnection& connection) {
    TValueOr<TStoredPoints> stored = StoreWeighInPoints(weighInId, formula, connection);
    if (stored && connection.Commit()) return stored;
    // A failed commit is reported with the connection's error, while a failed read or write keeps
    // its own failure. In both cases the transaction is rolled back, so nothing of this weigh-in
    // stays pending on the connection.
    TResult failure = stored ? SqlFailure(connection) : stored.Failure();
    connection.Rollback();
    return failure;
}

TValueOr<TStoredPoints> RecalcWeighIn(long long weighInId, std::string_view formula,
                                      TfbConnection& connection) {
    TPointsFormula parsed(formula);
    return RecalcWeighIn(weighInId, parsed, connection);
}

TValueOr<TStoredPoints> RecalcOne(const TDatabaseInfo& database, long long weighInId,
                                  std::string_view formula) {
    TPointsFormula parsed(formula);
    // An empty message until the work has run: a throw before it leaves the commit's error.
    TValueOr<TStoredPoints> stored = TResult::Failure(TErrorKind::Recalc, "");
    TResult result = RunInTransactionWithRetry(database, [&](TfbConnection& connection) {
        // stored is overwritten on every run, so after retries it holds the latest attempt's
        // outcome.
        stored = StoreWeighInPoints(weighInId, parsed, connection);
        return static_cast<bool>(stored);
    });
    if (result) return stored;
    // Stored but not committed: the commit's error replaces any formula error.
    if (stored || stored.Message().empty()) return SqlFailure(result);
    return stored.Failure();
}

TResult RecalcAll(const TDatabaseInfo& database, std::string_view formula) {
    TfbConnection connection(database);
    // The ids are read once before any update, so weigh-ins added during the run are not visited.
    TValueOr<std::vector<long long>> ids = AllWeighInIds(connection);
    if (!ids) return ids.Failure();
    TPointsFormula parsed(formula);
    // Each weigh-in commits on its own. The first one that still fails after its retries ends the
    // loop, and the weigh-ins before it stay updated.
    for (long long id : *ids)
        if (TResult recalculated = RecalcWithRetry(id, parsed, connection); !recalculated)
            return recalculated;
    return TResult::Success();
}

} // namespace ws
