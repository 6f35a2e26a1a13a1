#pragma once
// Proof that a request which changes something was sent by one of the station's own pages: a
// page of another site in the station's browser can make the browser send a plain GET (an
// image, a link) with the station's rights, but cannot make it send any of these proofs.
#include "http/request_info.h"

#include <optional>
#include <string>
#include <string_view>

namespace ws {

// The random value (upper-case hex: the request reader upper-cases cookie values) the station's
// pages set as a cookie, new for each run of the program.
const std::string& StationPageToken();

// Browsers leave the scheme's default port out of Host and Origin, other clients may not:
// "HOST[:PORT]" with the scheme's default port (HTTP :80, HTTPS :443, scheme in upper case as
// the request reader gives header values) dropped.
std::string WithoutDefaultPort(std::string_view authority, std::string_view scheme);
// The authority an absolute address names; none for "null", a relative address, or one that
// carries user information (no page of the station has any, and it can disguise the host).
std::optional<std::string> AuthorityOf(std::string_view address);
// The cookie's name for the port the request reached: stations on one computer differ by port,
// and a browser keeps cookies per host name, not per port.
std::string StationPageCookieName(int port);
// The header line that gives a reader the cookie: SameSite=Strict, so that the browser sends it
// only with requests that start on the station's own site.
std::string StationPageCookieLine(int port);

// True when the request shows that it comes from the station's own page: Sec-Fetch-Site
// same-origin, an Origin or Referer naming the host the request was sent to, or the cookie of
// StationPageCookieLine.
bool FromStationPage(const http::TRequestInfo& request);

} // namespace ws
