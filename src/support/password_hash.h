#pragma once
// Passwords the station checks are kept only as salted PBKDF2 hashes, written as
// "pbkdf2-sha256$<rounds>$<salt hex>$<hash hex>".
#include <string>

namespace ws {

// A new hash of password with a fresh random salt; empty when no random bytes could be had.
std::string HashPassword(const std::string& password);
// True when stored has the hash format (so it is no password in clear).
bool IsPasswordHash(const std::string& stored);
// True when password hashes to stored; the hashes are compared in constant time.
bool VerifyPassword(const std::string& password, const std::string& stored);

} // namespace ws
