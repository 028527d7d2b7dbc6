/*
 * Hands one MIME message to an SMTP server in a single blocking libcurl transfer and answers true,
 * or false with a Spanish reason. send() first turns away a missing server, a missing recipient or
 * a malformed address, then sets up a handle of its own, and readChunk feeds it the message from
 * an Upload cursor. The cursor, the recipient list and the error buffer are used by libcurl during
 * the transfer, so they must live until curl_easy_perform returns.
 */
#include "host/output/SmtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace host::output {

namespace {

// Read position in a message it does not own; `at` never passes the message's size.
struct Upload {
    const std::string *data;
    std::size_t at = 0;
};

// libcurl calls this until it has the whole message; a return of 0 means the end. With room for
// 16384 bytes, a message of 40000 goes as 16384, 16384 and 7232.
std::size_t readChunk(char *buffer, std::size_t size, std::size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    std::size_t room = size * count;
    std::size_t left = u->data->size() - u->at;
    std::size_t n = std::min(room, left);
    std::memcpy(buffer, u->data->data() + u->at, n);
    u->at += n;
    return n;
}

// Keeps only the part in angle brackets, dropping a display name, and wraps a bare address. An
// empty one becomes "<>", the null sender.
std::string bracket(const std::string &address)
{
    auto lt = address.find('<');
    auto gt = address.rfind('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt)
        return address.substr(lt, gt - lt + 1);
    return "<" + address + ">";
}

} // namespace

bool SmtpClient::send(const MailSettings &settings, const std::string &from, const std::vector<std::string> &to,
                      const std::string &mime, std::string *error)
{
    static std::once_flag init;
    // libcurl's global setup must run once per process; call_once also holds when two threads send
    // their first message together.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    if (settings.server.empty())
        return fail("no hay servidor de correo configurado");
    if (to.empty())
        return fail("no hay destinatario");
    // The addresses go into the server's commands as they are: each must be
    // one address (an empty sender is the null sender).
    auto refused = [&](const std::string &a) {
        // Control characters become blanks in the shown copy only, so a line break in the address
        // cannot split the message.
        std::string shown = a;
        std::replace_if(shown.begin(), shown.end(), [](unsigned char c) { return c < ' ' || c == 0x7f; }, ' ');
        return fail("\"" + shown + "\" no es una dirección de correo");
    };
    if (!from.empty() && !MailSettings::isAddress(from))
        return refused(from);
    // Checked before the handle exists, so these returns have nothing to free.
    for (const std::string &a : to)
        if (!MailSettings::isAddress(a))
            return refused(a);

    CURL *curl = curl_easy_init();
    if (!curl)
        return fail("no se pudo iniciar el envío de correo");
    const std::string url = settings.serverUrl();
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist *rcpt = nullptr;
    // curl_slist_append copies the text, so the temporary from bracket() may go; the list itself
    // is freed after the transfer.
    for (const auto &t : to)
        rcpt = curl_slist_append(rcpt, bracket(t).c_str());
    Upload upload{&mime};
    std::string mailFrom = bracket(from);

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // A server URL with any other scheme fails instead of being followed.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // A login never travels in the clear: with one, TLS is a must.
    const bool login = !settings.user.empty() || settings.loginInServer();
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(login ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (settings.insecureTls) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    if (!settings.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));
    // At most 15 seconds to connect and 120 for the whole transfer, so a silent server cannot hold
    // the caller for ever.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    // Timeouts must not use signals, which would disturb a program with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);

    // What the user is shown of the server: never a login written into the URL.
    const std::string shown = settings.shownServer();

    CURLcode rc = curl_easy_perform(curl);
    long reply = 0;
    // The reply code belongs to the handle and has to be read before the cleanup.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK)
        return true;
    std::string why = *errbuf ? errbuf : curl_easy_strerror(rc);
    // libcurl's text may repeat what the server said, so the password is masked in it. An empty
    // password is left out because find() would match it at every position.
    for (std::size_t p; !settings.password.empty() && (p = why.find(settings.password)) != std::string::npos;)
        why.replace(p, settings.password.size(), "***");
    // The causes with a wording of their own come first. After them a reply such as 550 is quoted
    // with its number, and what is left gets libcurl's text.
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_OPERATION_TIMEDOUT)
        return fail("el servidor de correo " + shown + " no responde (" + why + ")");
    if (rc == CURLE_USE_SSL_FAILED)
        return fail("el servidor de correo " + shown +
                    " no ofrece una conexión cifrada (STARTTLS) y la clave no se envía sin cifrar; use un servidor "
                    "con TLS o smtps://");
    if (rc == CURLE_LOGIN_DENIED)
        return fail("el servidor de correo rechazó el usuario o la clave");
    if (reply >= 400)
        return fail("el servidor de correo rechazó el mensaje (respuesta " + std::to_string(reply) + ": " + why + ")");
    return fail(why);
}

} // namespace host::output
