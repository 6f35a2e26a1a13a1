#include "scoring/recalc.h"

#include "db/sql_operations.h"
#include "scoring/limits.h"

#include <thread>
#include <vector>

namespace ws {
namespace {

enum class TStoreOutcome { Stored, NotFound, DatabaseError };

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

std::string SqlErrorText(const TfbConnection& connection) {
    return "ERROR With SQL Error is:" + connection.ErrorMessage() +
           " class:" + connection.ErrorClass();
}

// Reads the weigh-in, computes its points and writes them, without committing.
TStoreOutcome StoreWeighInPoints(long long weighInId, TPointsFormula& formula,
                                 TfbConnection& connection, std::string& errorText) {
    if (!connection.OpenQuery(WeighInQuery(weighInId))) {
        errorText = SqlErrorText(connection);
        return TStoreOutcome::DatabaseError;
    }
    if (connection.Eof()) {
        connection.CloseQuery();
        errorText = "Weigh-in " + std::to_string(weighInId) + " was not found";
        return TStoreOutcome::NotFound;
    }
    TWeighInValues values = ReadWeighInValues(connection);
    connection.CloseQuery();
    std::string points = formula.CalcPoints(values, errorText);
    bool written = connection.ExecSQL("UPDATE WEIGHIN SET W_POINTS = " + SQLQuote(points) +
                                      " WHERE W_ID = " + SQLQuote(std::to_string(weighInId)) + ";");
    connection.CloseQuery();
    if (written) return TStoreOutcome::Stored;
    errorText = SqlErrorText(connection);
    return TStoreOutcome::DatabaseError;
}

std::vector<long long> AllWeighInIds(TfbConnection& connection, std::string& errorText) {
    std::vector<long long> ids;
    if (!connection.OpenQuery("select * from weighin;")) {
        errorText = SqlErrorText(connection);
        return ids;
    }
    for (; !connection.Eof(); connection.Next())
        ids.push_back(connection.AsInteger("W_ID"));
    connection.CloseQuery();
    return ids;
}

// A weigh-in that clashed with a concurrent writer is rolled back and tried again.
bool RecalcWithRetry(long long weighInId, TPointsFormula& formula, TfbConnection& connection,
                     std::string& errorText) {
    for (int attempt = 1;; ++attempt) {
        if (RecalcWeighIn(weighInId, formula, connection, errorText)) return true;
        if (!connection.LastErrorIsConflict() || attempt >= scoring_limits::RecalcConflictAttempts)
            return false;
        std::this_thread::sleep_for(scoring_limits::RecalcConflictPause);
    }
}

} // namespace

bool RecalcWeighIn(long long weighInId, TPointsFormula& formula, TfbConnection& connection,
                   std::string& errorText) {
    errorText.clear();
    TStoreOutcome outcome = StoreWeighInPoints(weighInId, formula, connection, errorText);
    if (outcome == TStoreOutcome::Stored && connection.Commit()) return true;
    if (outcome == TStoreOutcome::Stored) errorText = SqlErrorText(connection);
    connection.Rollback();
    return false;
}

bool RecalcWeighIn(long long weighInId, std::string_view formula, TfbConnection& connection,
                   std::string& errorText) {
    TPointsFormula parsed(formula);
    return RecalcWeighIn(weighInId, parsed, connection, errorText);
}

bool RecalcOne(const TDatabaseInfo& database, long long weighInId, std::string_view formula,
               std::string& errorText) {
    TPointsFormula parsed(formula);
    bool stored = false;
    TResult result = RunInTransactionWithRetry(database, [&](TfbConnection& connection) {
        errorText.clear();
        stored =
            StoreWeighInPoints(weighInId, parsed, connection, errorText) == TStoreOutcome::Stored;
        return stored;
    });
    if (result) return true;
    // Stored but not committed: the commit's error replaces any formula error.
    if (stored || errorText.empty())
        errorText = "ERROR With SQL Error is:" + result.Message + " class:" + result.ErrorClass;
    return false;
}

TResult RecalcAll(const TDatabaseInfo& database, std::string_view formula) {
    std::string errorText;
    TfbConnection connection(database);
    std::vector<long long> ids = AllWeighInIds(connection, errorText);
    if (!errorText.empty()) return TResult::Failure("Recalc", errorText);
    TPointsFormula parsed(formula);
    for (long long id : ids)
        if (!RecalcWithRetry(id, parsed, connection, errorText))
            return TResult::Failure("Recalc", errorText);
    return TResult::Success();
}

} // namespace ws
