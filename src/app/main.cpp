#include "app/headless_station.h"
#include "app/limits.h"
#include "app/window_station.h"
#include "support/station_paths.h"
#include "window/display_probe.h"

#include <iostream>

// With a display the station shows its window; without one it runs headless.
// The base directory is the executable's unless the command line or the environment names
// another (an installed package keeps its data apart from its program).
int main(int argc, char** argv) {
    const std::string base = ws::StationBaseDir(argc, argv);
    if (ws::CanOpenDisplay(ws::app_limits::DisplayProbeTimeout))
        return ws::RunWindowStation(argc, argv, base);
    if (ws::DisplayNamed())
        std::cout << "The display cannot be opened; running without a window" << std::endl;
    return ws::RunHeadlessStation(base);
}
