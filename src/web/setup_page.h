#pragma once
// The page "setup": the station's settings in the browser, for the station itself only, with
// the rules and the save of the setup dialog, the weigh-in date and the formula calculator.
// Saving restarts the services, so the settings take effect as after the dialog.
#include "support/page_request.h"

#include <functional>
#include <string>
#include <vector>

namespace ws {

// What the page needs from the station; installed by the program before the server starts.
struct TSetupPageHooks {
    std::string SettingsPath;
    // Returns at once: the restart runs on another thread, after this request is answered.
    std::function<void()> RestartServices;
    std::function<std::vector<std::string>()> Printers;
    std::function<std::vector<std::string>()> SerialPorts;
};

void SetSetupPageHooks(TSetupPageHooks hooks);

// "setup" (page) and "setupcalc" (data: one result line of the calculator), both local only.
std::vector<TRoute> SetupPageRoutes();
std::vector<TRoute> SetupDataRoutes();

// The token every posted setup form carries, so a page of another site open in the station's
// browser cannot post settings to it.
const std::string& SetupFormToken();

} // namespace ws
