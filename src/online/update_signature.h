#pragma once
// Program updates are kept only when their detached Ed25519 signature verifies against the
// station's update key.
#include "support/result.h"

#include <string>

namespace ws {

// A success when signature (the raw 64 bytes) is the Ed25519 signature of the whole file under
// the public key in the PEM file keyFile. The failure's message has the pages' translation
// markers; the key file's name in it is not escaped (the window shows it).
TResult VerifyUpdateSignature(const std::string& file, const std::string& signature,
                              const std::string& keyFile);

} // namespace ws
