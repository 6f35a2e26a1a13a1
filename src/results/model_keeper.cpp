/*
 * Keeps one results model, for one database file, across refreshes, with all state behind a single
 * mutex. KeptResultsModel reuses the model while the file and ResultsChangeCount still match and
 * AddStoredWeighIns succeeds; otherwise it reads the model whole. When a caller still holds the
 * model, the update first moves to a copy, so models already handed out are not changed.
 * ForgetResultsModel clears the state, and wholeReads counts the whole reads.
 */
#include "results/model_keeper.h"

#include "competition/refresh_after_change.h"
#include "support/event_log.h"

#include <mutex>
#include <string>

namespace ws {
namespace {

struct TKept {
    std::string File;
    long long Changes = -1;
    std::shared_ptr<TResultsModel> Model;
};

std::mutex keptLock;
TKept kept;
long long wholeReads = 0;

std::shared_ptr<TResultsModel> ReadWhole(TfbConnection& connection) {
    TValueOr<TResultsModel> loaded = LoadResultsModel(connection);
    if (loaded) return std::make_shared<TResultsModel>(std::move(*loaded));
    LogEvent(TEventLevel::Warning,
             "Results model of " + connection.Info().DatabaseName + ": " + loaded.Message());
    return nullptr;
}

} // namespace

std::shared_ptr<const TResultsModel> KeptResultsModel(TfbConnection& connection) {
    std::lock_guard guard(keptLock);
    const std::string& file = connection.Info().DatabaseName;
    const long long changes = ResultsChangeCount();
    if (kept.Model && kept.File == file && kept.Changes == changes) {
        // Still in use by an earlier refresh's readers: they keep their copy unchanged.
        if (kept.Model.use_count() > 1) kept.Model = std::make_shared<TResultsModel>(*kept.Model);
        if (AddStoredWeighIns(connection, *kept.Model)) return kept.Model;
    }
    ++wholeReads;
    // A failed read stores null, and because the reuse test needs kept.Model, the next call reads
    // whole again.
    kept = {file, changes, ReadWhole(connection)};
    return kept.Model;
}

long long ResultsModelWholeReads() {
    std::lock_guard guard(keptLock);
    return wholeReads;
}

void ForgetResultsModel() {
    std::lock_guard guard(keptLock);
    kept = {};
}

} // namespace ws
