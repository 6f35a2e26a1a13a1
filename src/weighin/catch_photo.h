#pragma once
// Keeping the photo taken with a weigh-in: turned upright from its EXIF orientation, stripped of
// all metadata (a phone's GPS position never leaves the station), and stored as a display size
// and a thumbnail beside the competition (competition/catch_photos.h). The image library does
// all decoding; only JPEG, PNG, WebP and HEIF photos are opened.
#include "support/result.h"

#include <string>

namespace ws {

// The uploaded file as the weigh-in's photo. Plain-text messages a weigh master can act on.
TResult StoreCatchPhoto(const std::string& compFile, long long weighInId,
                        const std::string& uploadedFile);

} // namespace ws
