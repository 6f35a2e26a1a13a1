#pragma once
// A page handler that no exception leaves: a failure becomes a readable page and an event.
#include "support/page_request.h"

#include <string>

namespace ws {

TPageHandler GuardedPage(const std::string& name, TPageHandler handler);

} // namespace ws
