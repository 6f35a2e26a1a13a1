#include "web/request_guard.h"

#include "support/page_request.h"
#include "support/random_hex.h"

#include <optional>
#include <string_view>

namespace ws {
namespace {

// "HOST[:PORT]" without the scheme's default port; header values arrive upper-cased.
bool NamesTheRequestedHost(const http::TRequestInfo& request, std::string_view header) {
    // A missing header or a missing Host never proves anything, so an absent Host cannot match an
    // absent Origin.
    if (!request.HasHeader(header) || !request.HasHeader("HOST")) return false;
    auto authority = AuthorityOf(request.Header(header));
    return authority && *authority == WithoutDefaultPort(request.Header("HOST"), "HTTP");
}

} // namespace

std::string WithoutDefaultPort(std::string_view authority, std::string_view scheme) {
    if (scheme == "HTTP" && authority.ends_with(":80")) authority.remove_suffix(3);
    if (scheme == "HTTPS" && authority.ends_with(":443")) authority.remove_suffix(4);
    return std::string(authority);
}

std::optional<std::string> AuthorityOf(std::string_view address) {
    auto separator = address.find("://");
    // A separator at position zero means there is no scheme, as in "://HOST".
    if (separator == std::string_view::npos || separator == 0) return std::nullopt;
    std::string_view scheme = address.substr(0, separator);
    std::string_view rest = address.substr(separator + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    return WithoutDefaultPort(authority, scheme);
}

const std::string& StationPageToken() {
    // Drawn on first use and kept for the life of the process, so cookies set before a restart no
    // longer match.
    static const std::string token = RandomHex(16);
    return token;
}

std::string StationPageCookieName(int port) {
    return "WSPAGE" + std::to_string(port);
}

std::string StationPageCookieLine(int port) {
    return "Set-Cookie: " + StationPageCookieName(port) + "=" + StationPageToken() +
           "; Path=/; SameSite=Strict; HttpOnly";
}

bool FromStationPage(const http::TRequestInfo& request) {
    if (request.Header("SEC-FETCH-SITE") == "SAME-ORIGIN") return true;
    if (NamesTheRequestedHost(request, "ORIGIN") || NamesTheRequestedHost(request, "REFERER"))
        return true;
    std::string cookie;
    return FindNamedValue(request.Cookies, StationPageCookieName(request.LocalPort), cookie) &&
           cookie == StationPageToken();
}

} // namespace ws
