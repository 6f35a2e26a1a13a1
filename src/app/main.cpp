#include "app/headless_station.h"
#include "app/limits.h"
#include "app/window_station.h"
#include "window/display_probe.h"

#include <iostream>

// With a display the station shows its window; without one it runs headless.
int main(int argc, char** argv) {
    if (ws::CanOpenDisplay(ws::app_limits::DisplayProbeTimeout))
        return ws::RunWindowStation(argc, argv);
    if (ws::DisplayNamed())
        std::cout << "The display cannot be opened; running without a window" << std::endl;
    return ws::RunHeadlessStation();
}
