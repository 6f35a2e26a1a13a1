#pragma once
// Pairing weigh devices: the page a device waits on with its short code, the station's
// "Weigh devices" page that allows, refuses and revokes them, and the look-up that tells the
// router a request comes from a paired device.
#include "http/request_info.h"
#include "support/page_request.h"
#include "support/settings.h"

#include <vector>

namespace ws {

class TRouter;

// Cookie names: the paired device's token and the waiting device's ticket (values upper-case
// hex, as the request reader gives every cookie value).
inline constexpr const char* WeighDeviceCookie = "WEIGHDEVICE";
inline constexpr const char* PairingTicketCookie = "WEIGHPAIR";

// Fills WeighDevice and PairingTicket of page from the request's cookies.
void AddWeighDeviceOf(const http::TRequestInfo& request, TPageRequest& page);
// True when the request carries the token of a paired weigh device.
bool IsPairedWeighDevice(const http::TRequestInfo& request);

// True when an unpaired device asks for a weigh page while pairing is on: it is shown the
// pairing page instead of being turned away.
bool NeedsPairing(const TPageRequest& page, const TSettings& settings, const TRouter& router);

// The device's side: its code while it waits, the station password form, and the cookie once
// the station allowed it.
std::string PairingPage(const TPageRequest& request, TPageResponse& response);
// The station's side: the waiting devices to allow or refuse, the paired ones to revoke.
std::string WeighDevicesPage(const TPageRequest& request, TPageResponse& response);

std::vector<TRoute> WeighDevicePageRoutes();

} // namespace ws
