#pragma once
// Points of stored weigh-ins from the tournament formula. Each write fires the database trigger
// that brings the team's totals up to date.
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "scoring/formula.h"
#include "support/result.h"

#include <string>
#include <string_view>

namespace ws {

// Points written for a weigh-in. A formula that fails still stores FailedPoints; FormulaError
// then says why (plain text), and is empty otherwise.
struct TStoredPoints {
    std::string Points;
    std::string FormulaError;
};

// Computes and stores one weigh-in's points, then commits. A failure when the weigh-in cannot be
// read or written; its message is plain text.
TValueOr<TStoredPoints> RecalcWeighIn(long long weighInId, TPointsFormula& formula,
                                      TfbConnection& connection);
TValueOr<TStoredPoints> RecalcWeighIn(long long weighInId, std::string_view formula,
                                      TfbConnection& connection);

// RecalcWeighIn on a connection of its own; a clash with a concurrent writer is retried.
TValueOr<TStoredPoints> RecalcOne(const TDatabaseInfo& database, long long weighInId,
                                  std::string_view formula);

// Every weigh-in in turn on one connection, the formula parsed once; stops at the first
// weigh-in that cannot be read or written (its error text is the message). A success when
// there are none; a formula error stores "0.0" and goes on, as RecalcWeighIn does.
TResult RecalcAll(const TDatabaseInfo& database, std::string_view formula);

} // namespace ws
