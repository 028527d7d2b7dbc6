#pragma once
// Sends a MIME message to an SMTP server with libcurl: STARTTLS whenever
// the server offers it, login when a user is set. With a login (a user in
// the settings or in the URL) TLS is required: a server that offers none is
// refused before the password is sent. Nothing of the session (and never
// the password) is written anywhere.

#include "host/output/MailSettings.h"

#include <string>
#include <vector>

namespace host::output {

class SmtpClient {
public:
    // False with a Spanish reason in `error`.
    static bool send(const MailSettings &settings, const std::string &from, const std::vector<std::string> &to,
                     const std::string &mime, std::string *error);
};

} // namespace host::output
