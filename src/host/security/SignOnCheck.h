#pragma once
// The sign-on check the host's dialog and travo-batch share. Only a user
// registered in ZUSR and active signs on; a user with a CLAVE gives the
// password it was hashed from; the company (ZCIA), warehouse (ZBOD) and
// site (ZSED) must be registered, and no value may be longer than its
// field or hold a control character. On success GLO.EMPRESA is the
// company's name.
//
// The steps run in order (names, user, password, places) so a caller
// can ask for the password only once it is needed:
//
//   SignOnCheck check(session);
//   SignOnVerdict v = check.user(signOn);
//   if (v.ok() && check.needsPassword()) v = check.password(typed);
//   if (v.ok()) v = check.places(signOn);
//
// An unknown or inactive name is not told apart from a wrong password: it
// needs a password like a user who has one, which is checked (as long as a
// real one) and refused with the same "Ingreso rechazado" message. Only an
// active user without a password signs on without one.

#include "host/session/Session.h"

#include <string>
#include <string_view>

namespace host {

struct SignOnVerdict {
    enum Kind {
        Accepted,
        UserRefused,      // a bad name, or unknown, inactive or wrong password: exit 2 in the batch
        PlaceRefused,     // unknown or bad company, warehouse or site: exit 1
        ReadFailed,       // the security tables could not be read
    };
    Kind kind = Accepted;
    std::string message;
    bool ok() const { return kind == Accepted; }
};

class SignOnCheck {
public:
    explicit SignOnCheck(Session &session) : session_(session) {}

    // The user's name (given, not too long, no control characters), read
    // from ZUSR. Accepted at once only for an active user without password.
    SignOnVerdict user(const SignOn &signOn);
    // After user(): false only for an active user without password.
    bool needsPassword() const { return !accepted_; }
    // After user(): the password of an active user, else refused.
    SignOnVerdict password(std::string_view password);
    // Company, warehouse and site lengths and registration; sets GLO.EMPRESA.
    // Refused while the user is not accepted.
    SignOnVerdict places(const SignOn &signOn);

    // For another session of a sign-on that passed (its password checked
    // then): user() without asking the password again, the user still
    // registered and active.
    SignOnVerdict again(const SignOn &signOn);

    // "Ingreso rechazado para el usuario NAME".
    static std::string refusedText(std::string_view user);

    // The line a refused sign-on leaves in the log: time, user (control
    // characters shown escaped), database (password masked) and the reason;
    // never the password typed. One line, whatever the names hold.
    static std::string failedAttemptLine(const SignOn &signOn, const SignOnVerdict &verdict);

private:
    SignOnVerdict readFailed(const file::FileManager &fm) const;
    // The user's part of the sign-on passed.
    SignOnVerdict accept();

    Session &session_;
    std::string user_;
    std::string hash_;
    std::string group_;
    bool active_ = false;      // registered and active
    bool accepted_ = false;    // the user's part of the sign-on passed
};

} // namespace host
