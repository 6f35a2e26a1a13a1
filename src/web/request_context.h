#pragma once
// Turns the HTTP records of one request into what the routers and page builders need.
#include "http/request_info.h"
#include "support/page_request.h"

#include <string>
#include <string_view>
#include <vector>

namespace ws {

inline constexpr const char* DefaultLanguage = "ENGLISH_ZA";

// The station itself: 127.0.0.1 or one of the computer's own interface addresses, decided from
// the connection alone (never from a name lookup).
bool IsLocalAddress(const std::string& remoteIP);
// True when the request was sent by a page of another site (Sec-Fetch-Site "cross-site", or an
// Origin or Referer naming another host than Host), or to a host name that is not the station's
// own (localhost, 127.0.0.1, the computer's host name, the address the connection reached), with
// or without a port. A request without these headers is not foreign.
bool IsForeignRequest(const http::TRequestInfo& request);
// Value of a cookie entry ("NAME=VALUE"); empty when absent.
std::string CookieValue(const std::vector<std::string>& cookies, const std::string& name);
// The language a reader asked for when it is a plain name the language translator knows (upper
// case); ENGLISH_ZA otherwise.
std::string ReaderLanguage(std::string_view wanted);
// The reader's language from the LANG cookie, by ReaderLanguage.
std::string LanguageOf(const http::TRequestInfo& request);
// Each posted entry with its name and value form-decoded exactly once.
std::vector<std::string> DecodePostedFields(const std::vector<std::string>& fields);

// The page request for the builders. postFields are the fields the component handed over
// (empty for data requests).
TPageRequest MakePageRequest(const http::TRequestInfo& request,
                             const std::vector<std::string>& params,
                             const std::vector<std::string>& postFields);

} // namespace ws
