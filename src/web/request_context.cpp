#include "web/request_context.h"

#include "web/request_guard.h"

#include "support/station_addresses.h"
#include "support/text_utils.h"
#include "support/translate.h"
#include "support/url_coding.h"

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace ws {
namespace {

const std::string& StationHostName() {
    static const std::string name = [] {
        char host[256] = "";
        if (::gethostname(host, sizeof host - 1) != 0) return std::string();
        return UpperCase(host);
    }();
    return name;
}

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "HOST" or "HOST:PORT", upper case, as the station may be named by a browser on the station
// itself or by a device that reached it at its network address.
bool IsStationHost(std::string_view authority, const std::string& localIP) {
    auto colon = authority.rfind(':');
    std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos && !IsDigits(authority.substr(colon + 1))) return false;
    return host == "LOCALHOST" || host == "127.0.0.1" ||
           (!StationHostName().empty() && host == StationHostName()) ||
           (!localIP.empty() && host == localIP);
}

} // namespace

bool IsForeignRequest(const http::TRequestInfo& request) {
    // Header lines arrive upper-cased, so every comparison here is in upper case.
    if (request.Header("SEC-FETCH-SITE") == "CROSS-SITE") return true;
    bool hasHost = request.HasHeader("HOST");
    std::string host = WithoutDefaultPort(request.Header("HOST"), "HTTP");
    // Another host name (DNS rebinding) reaches the station only through this check.
    if (hasHost && !IsStationHost(host, request.LocalIP)) return true;
    auto namesAnotherHost = [&](const std::string& authority) {
        return hasHost ? authority != host : !IsStationHost(authority, request.LocalIP);
    };
    if (request.HasHeader("ORIGIN")) {
        // An opaque origin ("null": sandboxed frames, some redirects) is no page of the station.
        auto origin = AuthorityOf(request.Header("ORIGIN"));
        if (!origin || namesAnotherHost(*origin)) return true;
    }
    if (request.HasHeader("REFERER")) {
        // A referer with user information is refused like another host: browsers never send one.
        std::string_view address = request.Header("REFERER");
        auto referer = AuthorityOf(address);
        if (referer ? namesAnotherHost(*referer) : address.find('@') != std::string_view::npos)
            return true;
    }
    return false;
}

bool IsLocalAddress(const std::string& remoteIP) {
    return IsStationAddress(remoteIP);
}

std::string CookieValue(const std::vector<std::string>& cookies, const std::string& name) {
    std::string value;
    FindNamedValue(cookies, name, value);
    return value;
}

std::string ReaderLanguage(std::string_view wanted) {
    if (!IsPlainName(wanted)) return DefaultLanguage;
    std::string language = UpperCase(wanted);
    if (language == DefaultLanguage) return language;
    // A reader's choice never creates a language: the translator would write it as a file.
    auto translator = LanguageTranslator();
    return translator && translator->HasLanguage(language) ? language : DefaultLanguage;
}

std::string LanguageOf(const http::TRequestInfo& request) {
    return ReaderLanguage(CookieValue(request.Cookies, "LANG"));
}

std::vector<std::string> DecodePostedFields(const std::vector<std::string>& fields) {
    std::vector<std::string> decoded;
    decoded.reserve(fields.size());
    for (const auto& field : fields) {
        auto equals = field.find('=');
        if (equals == std::string::npos) {
            decoded.push_back(FormDecode(field));
            continue;
        }
        decoded.push_back(FormDecode(std::string_view(field).substr(0, equals)) + "=" +
                          FormDecode(std::string_view(field).substr(equals + 1)));
    }
    return decoded;
}

TPageRequest MakePageRequest(const http::TRequestInfo& request,
                             const std::vector<std::string>& params,
                             const std::vector<std::string>& postFields) {
    TPageRequest page;
    page.Document = request.Document;
    page.Method = request.Method;
    page.Params = params;
    page.PostFields = postFields;
    page.RemoteIP = request.RemoteIP;
    page.IsLocal = IsLocalAddress(request.RemoteIP);
    page.Foreign = IsForeignRequest(request);
    page.Language = LanguageOf(request);
    page.SessionId = CookieValue(request.Cookies, "SESSIONID");
    page.UserName = CookieValue(request.Cookies, "USERNAME");
    page.UploadedFile = request.UploadedFile;
    page.Screen = ScreenOptionsOf(params);
    page.SavedFiles = request.Uploads.Paths;
    return page;
}

} // namespace ws
