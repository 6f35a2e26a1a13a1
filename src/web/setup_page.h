#pragma once
// The page "setup": the station's settings in the browser, for the station itself only, with
// the rules and the save of the setup dialog, the weigh-in date and the formula calculator.
// Saving restarts the services, so the settings take effect as after the dialog.
#include "support/page_request.h"

#include <string>
#include <vector>

namespace ws {

// What the page needs from the station (settings file, restart, printers and serial ports)
// comes through the station hooks (competition/station_hooks.h).

// "setup" (page) and "setupcalc" (data: one result line of the calculator), both local only.
std::vector<TRoute> SetupPageRoutes();
std::vector<TRoute> SetupDataRoutes();

// The token every posted setup form carries, so a page of another site open in the station's
// browser cannot post settings to it.
const std::string& SetupFormToken();

} // namespace ws
