#pragma once
// The catch photos under the list of weigh-ins: a thumbnail of each counted weigh-in that has
// one, newest first, named by team, species and time.
#include "db/fb_connection.h"

#include <string>

namespace ws {

// Empty when the competition keeps no photo (no statement is run then).
std::string CatchPhotoStrip(TfbConnection& connection, const std::string& compFile);

// A fragment without the strip that was appended to it: for copies that leave the station, where
// the photos' addresses lead nowhere.
std::string WithoutCatchPhotoStrip(const std::string& fragment);

} // namespace ws
