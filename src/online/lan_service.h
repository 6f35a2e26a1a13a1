#pragma once
// The venue-network service of a master station: the station itself answers the part of the
// online service's protocol that its slaves and it need, over HTTPS on a port of its own, so a
// slave's ONLINEURL is simply the master's service address and no internet is needed.
//
// Every request but "remotelogin" needs a live session, except two the station's own background
// work makes without one: "getkfsversion" (answers only the version number) and "upload" (only
// from the station itself: 127.0.0.1 or an address of its own interfaces, checked before any
// file part of the body is taken). A session sends weigh-ins for the one slave it first names.
#include "http/http_server.h"
#include "online/lan_sessions.h"
#include "online/lan_store.h"
#include "online/limits.h"
#include "support/result.h"
#include "support/settings.h"

#include <memory>
#include <string>
#include <vector>

namespace ws {

struct TLanServiceOptions {
    int Port = DefaultLanPort; // 0 picks a free port
    std::string BindIP = "0.0.0.0";
    // The station's identifier: a slave weigh-in must name it as its master.
    std::string StationId;
    std::string PasswordHash;
    // The certificate, the stored weigh-ins and the kept archives (ends with "/").
    std::string Directory;
    // The addresses and host names of the server certificate.
    std::vector<std::string> Names;
    // Weigh-ins one slave may leave in one competition.
    long long MaxWeighInsPerSlave = online_limits::MaxLanWeighInsPerSlave;
};

// On when LANSERVICE is set and a station password is stored (as its hash).
bool LanServiceWanted(const TSettings& settings);
TLanServiceOptions LanServiceOptionsFrom(const TSettings& settings);

// A slave weigh-in line as "updatefromslave" receives it, decoded: its session, the master it
// is for, and the weigh-in with every value checked. False when anything is missing, repeated or
// not of its column's kind.
struct TSlaveLine {
    std::string Session;
    std::string Master; // w_slaveid: the master the slave follows
    TSlaveWeighIn WeighIn;
};
bool ParseSlaveLine(const std::string& text, TSlaveLine& line);

class TLanService {
  public:
    explicit TLanService(TLanServiceOptions options);
    ~TLanService();
    TLanService(const TLanService&) = delete;
    TLanService& operator=(const TLanService&) = delete;

    // Makes or reads the certificate, opens the store and listens.
    TResult Start();
    void Stop();
    int BoundPort() const { return server_.BoundPort(); }
    // The folder the archives the station uploads are kept in.
    std::string KeptUploadsDirectory() const;

  private:
    void Handle(http::TRequestInfo& request, http::TResponseInfo& response);
    std::string Login(const std::string& params, const std::string& address);
    bool LiveSession(const std::string& params);
    std::string TournamentList();
    void Archive(const std::string& name, const std::string& params, http::TResponseInfo& response);
    void MasterResults(const std::string& name, const std::string& params,
                       http::TResponseInfo& response);
    std::string UpdateFromSlave(const std::string& params);
    void Upload(http::TRequestInfo& request, http::TResponseInfo& response);

    const TLanServiceOptions options_;
    TLanSessions sessions_;
    TLanStore store_;
    http::THTTPServer server_;
};

} // namespace ws
