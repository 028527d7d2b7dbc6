#pragma once
// Password hashes of ZUSR.CLAVE: libsodium's crypto_pwhash_str (Argon2id,
// salted, the parameters inside the text). A blank CLAVE is no password.

#include <string>
#include <string_view>

namespace host {

// The hash text of a password; empty when hashing failed (out of memory).
std::string hashPassword(std::string_view password);

// True when the password matches the stored hash; a blank hash matches
// only a blank password.
bool passwordMatches(std::string_view storedHash, std::string_view password);

} // namespace host
