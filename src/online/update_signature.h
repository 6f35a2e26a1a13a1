#pragma once
// Program updates are trusted through a signed statement the service offers beside the program:
// the build's version number and the SHA-256 of its bytes, signed with the Ed25519 key whose
// public half is the station's update key (UPDATEKEY). The statement is text:
//
//   weighstation-update 1
//   version=<whole number>
//   sha256=<64 lower-case hexadecimal digits>
//   signature=<128 hexadecimal digits: the Ed25519 signature of the three lines above>
//
// Each line ends with "\n"; the signed bytes are the first three lines with their line ends.
// scripts/sign-update.sh makes it.
#include "support/result.h"

#include <string>
#include <string_view>

namespace ws {

struct TUpdateStatement {
    long long Version = 0;
    std::string Sha256; // lower-case hexadecimal
};

// The statement when its signature verifies under the public key in the PEM file keyFile (the
// file holds the PEM block alone: text around it is refused). The failure's message has the
// pages' translation markers; the key file's name in it is not escaped (the window shows it).
TValueOr<TUpdateStatement> VerifyUpdateStatement(const std::string& statement,
                                                 const std::string& keyFile);

// A success when the statement's version, read as a number, is above ownVersion and the bytes
// are the ones it names. The failure's message has the pages' translation markers.
TResult CheckUpdateBytes(const TUpdateStatement& statement, const std::string& ownVersion,
                         std::string_view bytes);

// Both of the above: what a program must pass before it is kept and again before it runs.
TResult VerifyUpdate(const std::string& statement, const std::string& keyFile,
                     const std::string& ownVersion, std::string_view bytes);

std::string Sha256Hex(std::string_view bytes);

// Where a kept program's statement is kept: beside it.
std::string UpdateStatementPath(const std::string& programFile);

} // namespace ws
