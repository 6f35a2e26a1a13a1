/*
 * Tests the password hashing. HashPassword gives a salted string, so two hashes of one password
 * differ and neither holds the password. VerifyPassword accepts only the exact password.
 * IsPasswordHash and VerifyPassword both refuse stored text that is not a pbkdf2-sha256 rounds,
 * salt and hash form with hexadecimal parts and a non-zero, bounded round count.
 */
#include "support/password_hash.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(PasswordHash, OnlyTheSamePasswordVerifiesAndEachHashHasItsOwnSalt) {
    // The password holds a bar, a space and a hash sign, so those characters are covered by both
    // hashing and checking.
    std::string first = HashPassword("pa|ss word#1");
    std::string second = HashPassword("pa|ss word#1");
    ASSERT_TRUE(IsPasswordHash(first)) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find("pa|ss"), std::string::npos);
    // Comparison is exact: a dropped last character, a change of case or an empty password fail
    // against both hashes.
    struct Case {
        const char* password;
        bool verifies;
    } cases[] = {
        {"pa|ss word#1", true}, {"pa|ss word#", false}, {"PA|SS WORD#1", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(VerifyPassword(c.password, first), c.verifies) << c.password;
        EXPECT_EQ(VerifyPassword(c.password, second), c.verifies) << c.password;
    }
}

TEST(PasswordHash, AStoredValueThatIsNoHashNeverVerifies) {
    // Salt and hash are well-formed hexadecimal of 16 and 32 bytes, so each case fails only for
    // the one change its comment names.
    const std::string salt = "00112233445566778899aabbccddeeff";
    const std::string hash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    const std::string cases[] = {
        "secret",                                             // a password in clear
        "",                                                   //
        "pbkdf2-sha256$1000$" + salt,                         // no hash part
        "pbkdf2-sha1$1000$" + salt + "$" + hash,              // another scheme
        "pbkdf2-sha256$0$" + salt + "$" + hash,               // no rounds
        "pbkdf2-sha256$99999999$" + salt + "$" + hash,        // rounds that would stall a login
        "pbkdf2-sha256$1000$" + salt + "$" + hash + "0",      // odd hexadecimal
        "pbkdf2-sha256$1000$" + salt + "$" + hash + "$extra", // a part too many
        "pbkdf2-sha256$1000$zz" + salt + "$" + hash,          // no hexadecimal
    };
    for (const auto& stored : cases) {
        EXPECT_FALSE(IsPasswordHash(stored)) << stored;
        EXPECT_FALSE(VerifyPassword("secret", stored)) << stored;
        // Using the stored text as the password as well shows that a value that is no hash is
        // never compared as clear text.
        EXPECT_FALSE(VerifyPassword(stored, stored)) << stored;
    }
}

} // namespace
} // namespace ws
