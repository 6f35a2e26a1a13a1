#pragma once
// The slave weigh-ins the venue-network service has taken, kept in a database file of their own
// until the master fetches them: each under a service id that stays the same when the same
// weigh-in (station, competition, weigh-in id) comes again, even after a restart.
#include "db/database_holder.h"
#include "support/result.h"

#include <atomic>
#include <map>
#include <string>

namespace ws {

// One slave weigh-in as the service takes it: every value checked for its column's kind.
struct TSlaveWeighIn {
    std::string Slave;     // the sending station's identifier
    std::string WeighInId; // the slave's W_ID
    // The weigh-in's columns by name (W_COMPGUID, W_TOUR_LINK, W_TEAM_LINK, W_WHEN, ...).
    std::map<std::string, std::string> Values;
};

// The weigh-in columns the service keeps, in the order of the master results' names.
extern const char* const SlaveWeighInColumns[15];

class TLanStore {
  public:
    explicit TLanStore(std::string file);
    // Makes the file with its table when missing, and keeps it open.
    TResult Open();
    // Stores the weigh-in for the master's competition; its service id in serviceId.
    TResult Store(const TSlaveWeighIn& weighIn, const std::string& masterCompGuid,
                  std::string& serviceId);
    // The master results text: one line of "MS_..." pairs per weigh-in stored for the
    // competition and tournament link, oldest first.
    TResult MasterResultsText(const std::string& masterCompGuid, const std::string& tourLink,
                              std::string& text);

  private:
    const std::string File;
    TDatabaseHolder Holder;
    std::atomic<long long> LastId{0};
};

} // namespace ws
