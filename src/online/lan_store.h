#pragma once
// The slave weigh-ins the venue-network service has taken, kept in a database file of their own
// until the master fetches them: each under a service id that stays the same when the same
// weigh-in (station, competition, weigh-in id) comes again, even after a restart.
#include "db/database_holder.h"
#include "online/limits.h"
#include "support/result.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace ws {

// One slave weigh-in as the service takes it: every value checked for its column's kind.
struct TSlaveWeighIn {
    std::string Slave;     // the sending station's identifier
    std::string WeighInId; // the slave's W_ID
    // The weigh-in's columns by name (W_COMPGUID, W_TOUR_LINK, W_TEAM_LINK, W_WHEN, ...).
    std::map<std::string, std::string> Values;
};

class TLanStore {
  public:
    // At most maxPerSlave weigh-ins of one slave in one competition of the master.
    explicit TLanStore(std::string file,
                       long long maxPerSlave = online_limits::MaxLanWeighInsPerSlave);
    // Makes the file with its table when missing, and keeps it open.
    TResult Open();
    // Stores the weigh-in for the master's competition; its service id in serviceId. A new
    // weigh-in beyond the slave's cap is refused; one sent again still replaces its row.
    TResult Store(const TSlaveWeighIn& weighIn, const std::string& masterCompGuid,
                  std::string& serviceId);
    // The master results text: one line of "MS_..." pairs per weigh-in stored for the
    // competition and tournament link, oldest first.
    TResult MasterResultsText(const std::string& masterCompGuid, const std::string& tourLink,
                              std::string& text);

  private:
    using TSlaveKey = std::pair<std::string, std::string>; // slave, master's competition
    // The rows of the slave in the competition, counted once and then kept up to date.
    TResult CountRows(const TSlaveKey& key, long long& rows);
    bool RowExists(const TSlaveWeighIn& weighIn);

    const std::string file_;
    const long long maxPerSlave_;
    TDatabaseHolder holder_;
    std::atomic<long long> lastId_{0};
    // Stores run one at a time, so a row is known to be new by its id passing the last one.
    std::mutex storeLock_;
    std::map<TSlaveKey, long long> rowsPerSlave_;
};

} // namespace ws
