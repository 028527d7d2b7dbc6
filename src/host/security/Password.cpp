/*
 * Hashes and checks passwords through libsodium, which both functions initialise on first use by
 * way of ready.
 */
#include "host/security/Password.h"

#include "platform/text/Text.h"

#include <sodium.h>

namespace host {

namespace {

bool ready()
{
    // Runs once; sodium_init answers 1 when already initialised, hence >= 0.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

std::string hashPassword(std::string_view password)
{
    if (!ready())
        return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return out;
}

bool passwordMatches(std::string_view storedHash, std::string_view password)
{
    // Drops the field's padding and gives libsodium the null-terminated text it needs.
    const std::string hash = text::clip(storedHash);
    if (hash.empty())
        return password.empty();
    if (!ready())
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace host
