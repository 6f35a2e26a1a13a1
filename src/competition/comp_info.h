#pragma once
// The competition record read from a competition file.
#include "competition/comp_rec.h"
#include "db/fb_connection.h"
#include "support/result.h"

#include <string>

namespace ws {

// Reads the record from a competition file; what could not be read keeps its default and the
// failure goes to the event log.
TCompRec GetCompInfo(const std::string& fileName);
// As GetCompInfo, reporting a failure instead of logging it.
TValueOr<TCompRec> ReadCompInfo(const std::string& fileName);
// The highest weigh-in id of the file; empty when there is none or the query fails.
std::string ReadLastWeighInID(const std::string& fileName);
// The same on an open connection, in its transaction.
std::string ReadLastWeighInID(TfbConnection& db);

} // namespace ws
