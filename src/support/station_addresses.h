#pragma once
// The station's own network addresses, read from its interfaces. Whether a peer is the station
// itself is decided from these alone: a name lookup can be answered by any server on the venue
// network, so it never grants a device the station's rights.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// True for 127.0.0.1 and for an address of one of the machine's own interfaces (as they are
// now: the list is read again when it may have changed).
bool IsStationAddress(std::string_view peerAddress);

// The IPv4 addresses of the machine's interfaces, 127.0.0.1 among them.
std::vector<std::string> StationAddresses();

// The IPv4 addresses the computer's host name resolves to, joined by ",": what the status lines
// show as the station's address. Never used to decide who the station is.
std::string HostNameAddresses();

// Replace the interface list and the host-name resolver (tests); an empty function restores
// the system's.
using TInterfaceLister = std::function<std::vector<std::string>()>;
using THostResolver = std::function<std::vector<std::string>(const std::string& hostName)>;
void SetInterfaceLister(TInterfaceLister lister);
void SetHostResolver(THostResolver resolver);

} // namespace ws
