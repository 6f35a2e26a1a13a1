#include "web/request_context.h"

#include "support/translate.h"

#include "support/text_utils.h"
#include "support/url_coding.h"

namespace ws {

bool IsLocalAddress(const std::string& remoteIP, const std::string& localAddresses) {
    return remoteIP == "127.0.0.1" || (!remoteIP.empty() && remoteIP == localAddresses);
}

std::string CookieValue(const std::vector<std::string>& cookies, const std::string& name) {
    std::string value;
    FindNamedValue(cookies, name, value);
    return value;
}

std::string LanguageOf(const http::TRequestInfo& request) {
    std::string language = CookieValue(request.Cookies, "LANG");
    if (language.empty()) return DefaultLanguage;
    // An unknown name reads as the default; it would otherwise become a new, empty language.
    TcvxTranslate* translator = LanguageTranslator();
    if (translator && !translator->HasLanguage(language)) return DefaultLanguage;
    return language;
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
                             const std::vector<std::string>& postFields,
                             const std::string& localAddresses) {
    TPageRequest page;
    page.Document = request.Document;
    page.Method = request.Method;
    page.Params = params;
    page.PostFields = postFields;
    page.RemoteIP = request.RemoteIP;
    page.IsLocal = IsLocalAddress(request.RemoteIP, localAddresses);
    page.Language = LanguageOf(request);
    page.SessionId = CookieValue(request.Cookies, "SESSIONID");
    page.UserName = CookieValue(request.Cookies, "USERNAME");
    page.UploadedFile = request.UploadedFile;
    return page;
}

} // namespace ws
