#pragma once
// Turns the HTTP records of one request into what the routers and page builders need.
#include "http/request_info.h"
#include "support/page_request.h"

#include <string>
#include <vector>

namespace ws {

inline constexpr const char* DefaultLanguage = "ENGLISH_ZA";

// The station itself: the loopback address, or the whole local-address text (with several
// addresses that text holds commas, so only 127.0.0.1 qualifies then).
bool IsLocalAddress(const std::string& remoteIP, const std::string& localAddresses);
// Value of a cookie entry ("NAME=VALUE"); empty when absent.
std::string CookieValue(const std::vector<std::string>& cookies, const std::string& name);
// The reader's language: the LANG cookie, ENGLISH_ZA when missing, empty or not a language the
// translator knows.
std::string LanguageOf(const http::TRequestInfo& request);
// Each posted entry with its name and value form-decoded exactly once.
std::vector<std::string> DecodePostedFields(const std::vector<std::string>& fields);

// The page request for the builders. postFields are the fields the component handed over
// (empty for data requests).
TPageRequest MakePageRequest(const http::TRequestInfo& request,
                             const std::vector<std::string>& params,
                             const std::vector<std::string>& postFields,
                             const std::string& localAddresses);

} // namespace ws
