#pragma once
// The sign-on check the host's dialog and travo-batch share. Only a user
// registered in ZUSR and active signs on; a user with a CLAVE gives the
// password it was hashed from; the company (ZCIA), warehouse (ZBOD) and
// site (ZSED) must be registered, and no value may be longer than its
// field. On success GLO.EMPRESA is the company's name.
//
// The steps run in order (lengths, user, password, places) so a caller
// can ask for the password only once the user is known:
//
//   SignOnCheck check(session);
//   SignOnVerdict v = check.user(signOn);
//   if (v.ok() && check.needsPassword()) v = check.password(typed);
//   if (v.ok()) v = check.places(signOn);

#include "host/session/Session.h"

#include <string>
#include <string_view>

namespace host {

struct SignOnVerdict {
    enum Kind {
        Accepted,
        UserRefused,      // unknown, inactive or wrong password: exit 2 in the batch
        PlaceRefused,     // unknown or over-long company, warehouse or site: exit 1
        ReadFailed,       // the security tables could not be read
    };
    Kind kind = Accepted;
    std::string message;
    bool ok() const { return kind == Accepted; }
};

class SignOnCheck {
public:
    explicit SignOnCheck(Session &session) : session_(session) {}

    // The user's name length, registration and activity.
    SignOnVerdict user(const SignOn &signOn);
    // After user(): true when the user has a password.
    bool needsPassword() const { return !hash_.empty(); }
    // After user(): the password against the user's hash.
    SignOnVerdict password(std::string_view password);
    // Company, warehouse and site lengths and registration; sets GLO.EMPRESA.
    SignOnVerdict places(const SignOn &signOn);

    // The line a refused sign-on leaves in the log: time, user, database
    // (password masked) and the reason; never the password typed.
    static std::string failedAttemptLine(const SignOn &signOn, const SignOnVerdict &verdict);

private:
    SignOnVerdict readFailed(const file::FileManager &fm) const;

    Session &session_;
    std::string user_;
    std::string hash_;
};

} // namespace host
