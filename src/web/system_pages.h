#pragma once
// Pages and data answers of the station core: language cookie, weigh-in date, translation
// editor, licence and version information.
#include "support/page_request.h"

#include <string>
#include <vector>

namespace ws {

std::vector<TRoute> SystemDataRoutes();
std::vector<TRoute> SystemPageRoutes();

// The version table of the running program.
std::string VersionTable();
// One row per environment variable; values of names that suggest secrets are masked.
std::string EnvironmentTable(char** environment);
bool LooksSecret(const std::string& variableName);

} // namespace ws
