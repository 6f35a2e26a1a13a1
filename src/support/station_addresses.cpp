/*
 * Finds the machine's IPv4 addresses from its interfaces, keeps the list in one shared source
 * under a mutex and reads it again once it is older than StationAddressRefresh. IsStationAddress
 * and StationAddresses read that cached list. HostNameAddresses resolves the host name on each
 * call and only formats the result. Tests swap in their own lister and resolver through the same
 * source, and setting a lister clears the cache so the next read uses it.
 */
#include "support/station_addresses.h"

#include "support/limits.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <ifaddrs.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace ws {
namespace {

std::vector<std::string> SystemInterfaceAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return addresses;
    for (ifaddrs* item = list; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
        char ip[INET_ADDRSTRLEN] = "";
        const auto* address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, ip, sizeof ip)) addresses.emplace_back(ip);
    }
    ::freeifaddrs(list);
    return addresses;
}

std::vector<std::string> SystemResolve(const std::string& hostName) {
    std::vector<std::string> addresses;
    addrinfo hints{};
    // Only IPv4 is asked for; SOCK_STREAM keeps one entry per address instead of one per socket
    // type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* item = found; item; item = item->ai_next) {
        char ip[INET_ADDRSTRLEN] = "";
        const auto* address = reinterpret_cast<const sockaddr_in*>(item->ai_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, ip, sizeof ip)) addresses.emplace_back(ip);
    }
    ::freeaddrinfo(found);
    return addresses;
}

struct TAddressSource {
    std::mutex Lock;
    TInterfaceLister Lister;
    THostResolver Resolver;
    std::vector<std::string> Addresses;
    std::chrono::steady_clock::time_point ReadAt;
    // False forces the first read whatever ReadAt holds.
    bool Read = false;
};

TAddressSource& Source() {
    static TAddressSource source;
    return source;
}

// The interface list, read again once it is older than the refresh time.
std::vector<std::string> CurrentAddresses() {
    TAddressSource& source = Source();
    std::lock_guard guard(source.Lock);
    const auto now = std::chrono::steady_clock::now();
    if (!source.Read || now - source.ReadAt >= support_limits::StationAddressRefresh) {
        source.Addresses = source.Lister ? source.Lister() : SystemInterfaceAddresses();
        source.ReadAt = now;
        source.Read = true;
    }
    // A copy is returned, so callers search it after the lock is released.
    return source.Addresses;
}

} // namespace

bool IsStationAddress(std::string_view peerAddress) {
    if (peerAddress.empty()) return false;
    // Loopback is accepted without reading the interface list.
    if (peerAddress == "127.0.0.1") return true;
    auto addresses = CurrentAddresses();
    return std::find(addresses.begin(), addresses.end(), peerAddress) != addresses.end();
}

std::vector<std::string> StationAddresses() {
    auto addresses = CurrentAddresses();
    // The loopback address goes first when the lister did not report it.
    if (std::find(addresses.begin(), addresses.end(), "127.0.0.1") == addresses.end())
        addresses.insert(addresses.begin(), "127.0.0.1");
    return addresses;
}

std::string HostNameAddresses() {
    char host[256] = "";
    // The buffer starts zeroed and gethostname is given one byte less, so the last byte stays a
    // terminator even when the name is cut.
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    THostResolver resolver;
    {
        // The resolver is copied under the lock and called outside it, so a slow lookup does not
        // hold the lock IsStationAddress waits on.
        std::lock_guard guard(Source().Lock);
        resolver = Source().Resolver;
    }
    std::string joined;
    std::vector<std::string> seen;
    for (const auto& address : resolver ? resolver(host) : SystemResolve(host)) {
        if (address.empty() || address.find(':') != std::string::npos) continue;
        if (std::find(seen.begin(), seen.end(), address) != seen.end()) continue;
        seen.push_back(address);
        if (!joined.empty()) joined += ',';
        joined += address;
    }
    return joined;
}

void SetInterfaceLister(TInterfaceLister lister) {
    std::lock_guard guard(Source().Lock);
    Source().Lister = std::move(lister);
    // Clearing Read makes the next lookup call the new lister at once instead of serving the old
    // list until the refresh time.
    Source().Read = false;
}

void SetHostResolver(THostResolver resolver) {
    std::lock_guard guard(Source().Lock);
    // The resolver is not cached; the next HostNameAddresses call uses it.
    Source().Resolver = std::move(resolver);
}

} // namespace ws
