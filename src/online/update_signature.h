#pragma once
// Program updates are kept only when their detached Ed25519 signature verifies against the
// station's update key.
#include <string>

namespace ws {

// True when signature (the raw 64 bytes) is the Ed25519 signature of the whole file under the
// public key in the PEM file keyFile; otherwise false and error says why.
bool VerifyUpdateSignature(const std::string& file, const std::string& signature,
                           const std::string& keyFile, std::string& error);

} // namespace ws
