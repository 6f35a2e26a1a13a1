#pragma once
// The results model of the competition refreshed last, kept between refreshes: a stored
// weigh-in adds its rows to it, any other change (RefreshAfterChange) has it read again whole,
// and so does any doubt (a read that fails, rows that no longer agree). The database stays the
// only source: the model is never written back.
#include "db/fb_connection.h"
#include "results/results_model.h"

#include <memory>

namespace ws {

// The model of the connection's database as its transaction sees it; null when it cannot be
// read. A model handed out is never changed afterwards: the next update works on a copy while
// it is still in use.
std::shared_ptr<const TResultsModel> KeptResultsModel(TfbConnection& connection);
// Drops the kept model (the next refresh reads it whole).
void ForgetResultsModel();
// How often the model was read whole so far.
long long ResultsModelWholeReads();

} // namespace ws
