#pragma once
// Every test binary runs in one temporary station directory: the test main makes it the
// station's paths (StationPaths()) before the first test, so nothing a test writes lands beside
// the binary, and it is removed when the binary ends.
#include "testkit/temp_dir.h"

namespace ws::testkit {

// The binary's station directory, made and set on the first call.
const TempDir& Station();

// Empties the station directory for a test that needs a fresh station and makes the station's
// directories again. The database engine's lock directory stays: the engine holds it for the
// life of the process.
void EmptyStation();

} // namespace ws::testkit
