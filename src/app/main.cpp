#include "app/headless_station.h"

// The desktop window is not built yet: with or without a display the station runs headless.
int main() {
    return ws::RunHeadlessStation();
}
