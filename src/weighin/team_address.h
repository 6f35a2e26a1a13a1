#pragma once
// The address a receipt's QR code opens for a team.
#include <string>

namespace ws {

// The team's page on the published site while publishing is on (the PublishedTeamPage hook),
// else the station's own team page at its first address a phone on the venue network can reach
// (a loopback address cannot be); empty when there is none.
std::string ReceiptTeamAddress(long long teamId);

} // namespace ws
