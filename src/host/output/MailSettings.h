#pragma once
// Mail settings of the host, section [Correo] of its INI file:
//   Servidor=smtp://mail.example.com:587   (empty: messages stay in the outbox)
//   Usuario=compras                        (login)
//   ArchivoClave=/home/u/.config/travo/correo.clave   (the login's password)
//   Remitente=compras@example.com
//   Destinatario=gerencia@example.com      (several separated by ',' or ';')
//   Bandeja=/home/u/.local/share/travo/salida   (outbox folder)
//   TlsInseguro=1              (accept any certificate: test servers only)
// The password is never kept in the INI: it comes from the environment
// (TRAVO_SMTP_PASSWORD) or from the first line of the ArchivoClave file,
// which only its owner may read. An INI that still holds "Clave", or a
// server URL with a password in it, is refused.
// TLS is used whenever the server offers it (STARTTLS); with a login it is
// required; smtps:// URLs speak TLS from the start.

#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Ini;
}

namespace host::output {

struct MailSettings {
    std::string server;
    std::string user;
    std::string password;
    std::string from;
    std::vector<std::string> to;
    std::string outbox;
    bool insecureTls = false;
    // Why these settings cannot send (a password in the INI, an unsafe or
    // unreadable password file, a login without password); empty when fine.
    std::string error;

    // The server's URL ("smtp://" when it names none), and the same without
    // a login written into it, to be shown.
    std::string serverUrl() const;
    std::string shownServer() const;
    // A user written into the URL (smtp://user@host).
    bool loginInServer() const;

    // From the host's INI (null: the defaults) and the environment.
    static MailSettings read(const ui::Ini *ini);
    // The environment variable that holds the mail password.
    static constexpr const char *kPasswordVariable = "TRAVO_SMTP_PASSWORD";
    // The default outbox: the host's data folder, "salida".
    static std::string defaultOutbox();
    static std::vector<std::string> splitAddresses(const std::string &list);
    // Whether a text is one address: something, '@', something, with no
    // blank, control character, bracket, quote, comma or semicolon that
    // would let it carry another address or an SMTP command.
    static bool isAddress(std::string_view address);
};

} // namespace host::output
