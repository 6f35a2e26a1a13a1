#include "support/service_setup.h"

#include "support/password_hash.h"
#include "support/text_utils.h"

namespace ws {

bool ServiceSetUp(const TSettings& settings) {
    if (!Trim(settings.ONLINEURL).empty()) return true;
    // The venue-network service starts only with a stored password hash; without ONLINEURL the
    // master's archives then go to it.
    return settings.Mode() == TStationMode::Master && settings.LANSERVICE &&
           IsPasswordHash(Trim(settings.LANPASSWORD));
}

} // namespace ws
