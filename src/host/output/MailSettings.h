#pragma once
// Mail settings of the host, section [Correo] of its INI file:
//   Servidor=smtp://mail.example.com:587   (empty: messages stay in the outbox)
//   Usuario=compras            Clave=...   (login; the password never reaches a log)
//   Remitente=compras@example.com
//   Destinatario=gerencia@example.com      (several separated by ',' or ';')
//   Bandeja=/home/u/.local/share/travo/salida   (outbox folder)
//   TlsInseguro=1              (accept any certificate: test servers only)
// TLS is used whenever the server offers it (STARTTLS); smtps:// URLs
// speak TLS from the start.

#include <string>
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

    // From the host's INI (null: the defaults).
    static MailSettings read(const ui::Ini *ini);
    // The default outbox: the host's data folder, "salida".
    static std::string defaultOutbox();
    static std::vector<std::string> splitAddresses(const std::string &list);
};

} // namespace host::output
