#include "host/output/MailMessage.h"
#include "host/output/MailSettings.h"
#include "host/output/Outbox.h"
#include "host/output/SmtpClient.h"
#include "host/output/OutputFixture.h"
#include "support/LocalSmtp.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using outputtest::python;
using outputtest::readFile;

using testsupport::LocalSmtp;

// TRAVO_SMTP_PASSWORD for the scope, unset again after it.
class PasswordVariable {
public:
    explicit PasswordVariable(const char *value) { ::setenv(host::output::MailSettings::kPasswordVariable, value, 1); }
    ~PasswordVariable() { ::unsetenv(host::output::MailSettings::kPasswordVariable); }
};

class MailTest : public outputtest::OutputFixture {
protected:
    // A password file with the given permissions.
    QString passwordFile(const QString &name, const char *text, QFile::Permissions permissions)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_TRUE(f.setPermissions(permissions));
        return f.fileName();
    }

    void SetUp() override
    {
        ::unsetenv(host::output::MailSettings::kPasswordVariable);
        OutputFixture::SetUp();
        // Two pages of a report and their list, as the report output leaves them.
        report::Layout l;
        l.bodyArea = {500, 500, 7500, 1000};
        l.band("d", 200).field(0, 0, 4000, 200, "N", "@s20");
        l.band("d").pageBreakAfter = true;
        report_ = std::make_unique<report::Report>(l);
        ASSERT_TRUE(report_->begin());
        report_->print("d", report::Values().set("N", "Primera"));
        report_->print("d", report::Values().set("N", "Segunda"));
        ASSERT_TRUE(report_->end());
        QFile list(path("salida.wsy"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("#REPORT,AT(271,927,7917,8885),PAPER(PAPER:USER,8500,11000)#DETAIL,AT(,,,188)\n");
        for (const auto &p : report_->pageFiles())
            list.write((p + "\n").c_str());
        list.close();
        ini.update("Correo", "Remitente", "compras@empresa.test");
        ini.update("Correo", "Destinatario", "gerencia@empresa.test");
    }

    void send() { services->O_ENVIARMAIL("Compañía Demo", path("salida.wsy").toStdString(), "travo:RptCTZev"); }

    QStringList outbox() const { return QDir(dir.filePath("salida")).entryList({"*.eml"}, QDir::Files); }

    // Subject, recipients, attachment name and type, whether it is a PDF of `pages` pages.
    std::string parse(const QString &eml)
    {
        return python(R"PY(
import sys, email, email.policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print(m['Subject'], '|', m['To'])
print(m.get_body(('plain',)).get_content().strip())
for part in m.iter_attachments():
    data = part.get_payload(decode=True)
    print(part.get_filename(), part.get_content_type(), data[:5].decode(), data.count(b'/Type /Page') - data.count(b'/Type /Pages'))
)PY",
                      {eml});
    }

    std::unique_ptr<report::Report> report_;
};

const char *expectedMessage = "travo:RptCTZev - Compañía Demo | gerencia@empresa.test\n"
                              "Se adjunta el reporte travo:RptCTZev de Compañía Demo (2 páginas).\n"
                              "travo_RptCTZev.pdf application/pdf %PDF- 2\n";

TEST_F(MailTest, withoutServerTheMessageWaitsInTheOutbox)
{
    send();
    ASSERT_EQ(outbox().size(), 1);
    const auto &mail = services->lastMail();
    EXPECT_FALSE(mail.sent);
    EXPECT_EQ(QFileInfo(QString::fromStdString(mail.outboxFile)).fileName(), outbox()[0]);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text,
              "No hay servidor de correo configurado.|El mensaje quedó en la bandeja de salida:|" + mail.outboxFile);
    EXPECT_EQ(parse(QString::fromStdString(mail.outboxFile)), expectedMessage);
}

// With the server down, each message waits in a file of its own, however
// close together they are sent, readable by its owner only.
TEST_F(MailTest, messagesWaitingInTheOutboxEachHaveTheirOwnFile)
{
    // Nothing listens on port 1 of the loopback.
    ini.update("Correo", "Servidor", "smtp://127.0.0.1:1");
    send();
    const std::string first = services->lastMail().outboxFile;
    send();
    const std::string second = services->lastMail().outboxFile;
    EXPECT_FALSE(services->lastMail().sent);
    ASSERT_EQ(outbox().size(), 2) << outbox().join(",").toStdString();
    EXPECT_NE(first, second);
    for (const std::string &eml : {first, second}) {
        EXPECT_EQ(std::filesystem::status(eml).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << eml;
        EXPECT_EQ(parse(QString::fromStdString(eml)), expectedMessage) << eml;
    }
}

TEST_F(MailTest, sentToALocalServerAndReadBackThere)
{
    LocalSmtp smtp(path("servidor"), {});
    ASSERT_TRUE(smtp.ready()) << smtp.output();
    ini.update("Correo", "Servidor", smtp.url().toStdString());
    send();
    const auto &mail = services->lastMail();
    EXPECT_TRUE(mail.sent) << mail.message;
    EXPECT_EQ(mail.message, "Correo enviado a gerencia@empresa.test");
    ASSERT_EQ(smtp.messages().size(), 1);
    EXPECT_EQ(parse(smtp.folder() + "/" + smtp.messages()[0]), expectedMessage);
    std::string seen = readFile(smtp.folder() + "/msg0.json");
    EXPECT_NE(seen.find("\"from\": \"compras@empresa.test\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("\"to\": [\"gerencia@empresa.test\"]"), std::string::npos) << seen;
    // Out of the outbox, kept among the sent ones.
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(QDir(dir.filePath("salida/enviados")).entryList({"*.eml"}, QDir::Files).size(), 1);
}

// A message kept while the server was down goes once it answers: claimed,
// sent to its own recipients, moved among the sent ones.
TEST_F(MailTest, waitingMessagesGoOnceTheServerAnswers)
{
    const int port = testsupport::freeLoopbackPort();
    ini.update("Correo", "Servidor", "smtp://127.0.0.1:" + std::to_string(port));
    send();
    ASSERT_FALSE(services->lastMail().sent);
    ASSERT_EQ(outbox().size(), 1);

    host::output::Outbox down(host::output::MailSettings::read(&ini));
    host::output::WaitingMail still = down.sendWaiting();
    EXPECT_TRUE(still.sent.empty());
    EXPECT_EQ(still.kept, 1);
    EXPECT_EQ(still.reason.rfind("el servidor de correo smtp://127.0.0.1:" + std::to_string(port) + " no responde", 0), 0u)
        << still.reason;
    EXPECT_EQ(outbox().size(), 1);

    LocalSmtp smtp(path("servidor"), {}, port);
    ASSERT_TRUE(smtp.ready()) << smtp.output();
    host::output::Outbox up(host::output::MailSettings::read(&ini));
    host::output::WaitingMail went = up.sendWaiting();
    EXPECT_EQ(went.sent, std::vector<std::string>{"gerencia@empresa.test"});
    EXPECT_EQ(went.kept, 0);
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_EQ(QDir(dir.filePath("salida/enviados")).entryList({"*.eml"}, QDir::Files).size(), 1);
    ASSERT_EQ(smtp.messages().size(), 1);
    EXPECT_EQ(parse(smtp.folder() + "/" + smtp.messages()[0]), expectedMessage);
    // Nothing left to send: a second run sends nothing again.
    EXPECT_TRUE(up.sendWaiting().sent.empty());
    EXPECT_EQ(smtp.messages().size(), 1);
}

// A message sent in the same second as an earlier one of its name (already
// among the sent ones) leaves the outbox all the same: left there, the
// next mailing would send it again.
TEST_F(MailTest, aSentMessageNeverStaysInTheOutbox)
{
    LocalSmtp smtp(path("servidor"), {});
    ASSERT_TRUE(smtp.ready()) << smtp.output();
    ini.update("Correo", "Servidor", smtp.url().toStdString());
    QDir sentFolder(dir.filePath("salida/enviados"));
    ASSERT_TRUE(sentFolder.mkpath("."));
    // The names of this second and the next ones taken among the sent messages.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s <= 3; ++s) {
        QFile taken(sentFolder.filePath(now.addSecs(s).toString("yyyyMMdd-HHmmss") + "-travo_RptCTZev.eml"));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    send();
    EXPECT_TRUE(services->lastMail().sent) << services->lastMail().message;
    EXPECT_TRUE(outbox().isEmpty()) << outbox().join(",").toStdString();
    EXPECT_EQ(sentFolder.entryList({"*.eml"}, QDir::Files).size(), 5);
    host::output::Outbox again(host::output::MailSettings::read(&ini));
    EXPECT_TRUE(again.sendWaiting().sent.empty());
    EXPECT_EQ(smtp.messages().size(), 1);
}

TEST_F(MailTest, startTlsAndLoginWhenTheServerAsksForThem)
{
    QString cert = path("cert.pem"), key = path("key.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-keyout", key, "-out", cert});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    LocalSmtp smtp(path("servidor"), {cert, key, "compras", "s3creto"});
    ASSERT_TRUE(smtp.ready()) << smtp.output();
    ini.update("Correo", "Servidor", smtp.url().toStdString());
    ini.update("Correo", "Usuario", "compras");
    ini.update("Correo", "TlsInseguro", "1");

    // A wrong password (from the password file) is refused: the message stays in the outbox.
    ini.update("Correo", "ArchivoClave",
               passwordFile("correo.clave", "otra\n", QFile::ReadOwner | QFile::WriteOwner).toStdString());
    send();
    EXPECT_FALSE(services->lastMail().sent);
    EXPECT_EQ(outbox().size(), 1);
    EXPECT_EQ(smtp.messages().size(), 0);
    EXPECT_NE(services->lastMail().message.find("El mensaje quedó en la bandeja de salida:"), std::string::npos);

    // The environment's password goes before the file's.
    PasswordVariable password("s3creto");
    send();
    EXPECT_TRUE(services->lastMail().sent) << services->lastMail().message;
    ASSERT_EQ(smtp.messages().size(), 1);
    std::string seen = readFile(smtp.folder() + "/msg0.json");
    EXPECT_NE(seen.find("\"tls\": true"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\"auth\": true"), std::string::npos) << seen;
    EXPECT_EQ(parse(smtp.folder() + "/msg0.eml"), expectedMessage);
    for (const auto &m : seams.messages)
        EXPECT_EQ(m.text.find("s3creto"), std::string::npos) << m.text;
}

TEST_F(MailTest, serverDownKeepsTheMessageAndSaysWhere)
{
    std::string port = python("import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])");
    port.pop_back();
    ini.update("Correo", "Servidor", "smtp://127.0.0.1:" + port);
    ini.update("Correo", "Usuario", "compras");
    PasswordVariable password("s3creto");
    send();
    const auto &mail = services->lastMail();
    EXPECT_FALSE(mail.sent);
    ASSERT_EQ(outbox().size(), 1);
    ASSERT_EQ(seams.messages.size(), 1u);
    const std::string &text = seams.messages[0].text;
    EXPECT_EQ(text.rfind("No se pudo enviar el correo: el servidor de correo smtp://127.0.0.1:" + port + " no responde", 0), 0u)
        << text;
    EXPECT_NE(text.find("El mensaje quedó en la bandeja de salida:|" + mail.outboxFile), std::string::npos);
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(text.find("s3creto"), std::string::npos);
    EXPECT_EQ(parse(QString::fromStdString(mail.outboxFile)), expectedMessage);
}

TEST_F(MailTest, aLoginWrittenIntoTheServerUrlIsNotShown)
{
    std::string port = python("import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])");
    port.pop_back();
    ini.update("Correo", "Servidor", "smtp://compras:s3creto@127.0.0.1:" + port);
    send();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text.find("s3creto"), std::string::npos) << seams.messages[0].text;
    EXPECT_NE(seams.messages[0].text.find("smtp://127.0.0.1:" + port), std::string::npos) << seams.messages[0].text;
    EXPECT_EQ(outbox().size(), 1);
}

TEST_F(MailTest, aLoginIsNeverSentOverAConnectionWithoutTls)
{
    LocalSmtp smtp(path("servidor"), {{}, {}, "compras", "s3creto"});
    ASSERT_TRUE(smtp.ready()) << smtp.output();
    ini.update("Correo", "Servidor", smtp.url().toStdString());
    ini.update("Correo", "Usuario", "compras");
    PasswordVariable password("s3creto");
    send();
    const auto &mail = services->lastMail();
    EXPECT_FALSE(mail.sent);
    EXPECT_EQ(mail.message, "No se pudo enviar el correo: el servidor de correo " + smtp.url().toStdString() +
                                " no ofrece una conexión cifrada (STARTTLS) y la clave no se envía sin cifrar; use "
                                "un servidor con TLS o smtps://.|El mensaje quedó en la bandeja de salida:|" +
                                mail.outboxFile);
    EXPECT_FALSE(smtp.loginTried()) << "the server never saw the login";
    EXPECT_EQ(smtp.messages().size(), 0);
    EXPECT_EQ(outbox().size(), 1);
}

TEST_F(MailTest, thePasswordComesFromTheEnvironmentOrAFileOnlyItsOwnerReads)
{
    using host::output::MailSettings;
    const std::string where = "póngala en la variable de entorno TRAVO_SMTP_PASSWORD o en un archivo que solo su "
                              "dueño pueda leer (chmod 600), nombrado en [Correo] ArchivoClave";
    const std::string shared =
        passwordFile("compartida.clave", "s3creto\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup)
            .toStdString();
    const std::string own = passwordFile("propia.clave", "s3creto\r\nresto", QFile::ReadOwner).toStdString();
    const std::string empty = passwordFile("vacia.clave", "\n", QFile::ReadOwner).toStdString();
    const struct {
        const char *name;
        std::vector<std::pair<const char *, std::string>> correo;
        const char *variable;
        std::string password, error;
    } cases[] = {
        {"variable", {{"Usuario", "compras"}}, "s3creto", "s3creto", ""},
        {"own file", {{"Usuario", "compras"}, {"ArchivoClave", own}}, nullptr, "s3creto", ""},
        {"variable before file", {{"Usuario", "compras"}, {"ArchivoClave", shared}}, "otra", "otra", ""},
        {"no login, no password", {}, nullptr, "", ""},
        {"login without password", {{"Usuario", "compras"}}, nullptr, "",
         "falta la clave del usuario de correo compras: " + where},
        {"file others read", {{"Usuario", "compras"}, {"ArchivoClave", shared}}, nullptr, "",
         "otros usuarios pueden leer el archivo de la clave de correo " + shared +
             ": déjelo solo para su dueño (chmod 600 " + shared + ")"},
        {"missing file", {{"Usuario", "compras"}, {"ArchivoClave", path("no.clave").toStdString()}}, nullptr, "",
         "no se puede leer el archivo de la clave de correo " + path("no.clave").toStdString() +
             " (No such file or directory)"},
        {"empty file", {{"Usuario", "compras"}, {"ArchivoClave", empty}}, nullptr, "",
         "el archivo de la clave de correo " + empty + " está vacío"},
        {"password in the INI", {{"Usuario", "compras"}, {"Clave", "s3creto"}}, "s3creto", "",
         "el archivo " + ini.path() + " guarda la clave del correo sin cifrar ([Correo] Clave): bórrela de ahí y " +
             where},
        {"password in the URL", {{"Servidor", "smtp://compras:s3creto@mail.test:587"}}, nullptr, "",
         "la dirección del servidor de correo smtp://mail.test:587 lleva la clave ([Correo] Servidor): quítela de "
         "ahí y " + where},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *key : {"Usuario", "Clave", "ArchivoClave", "Servidor"})
            ini.update("Correo", key, "");
        for (const auto &[key, value] : c.correo)
            ini.update("Correo", key, value);
        std::optional<PasswordVariable> variable;
        if (c.variable)
            variable.emplace(c.variable);
        const MailSettings settings = MailSettings::read(&ini);
        EXPECT_EQ(settings.error, c.error);
        EXPECT_EQ(settings.password, c.password);
    }

    // Refused settings keep the message in the outbox and say why.
    ini.update("Correo", "Clave", "s3creto");
    send();
    EXPECT_FALSE(services->lastMail().sent);
    ASSERT_EQ(outbox().size(), 1);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text.rfind("No se envió el correo: el archivo " + ini.path() +
                                               " guarda la clave del correo sin cifrar",
                                           0),
              0u)
        << seams.messages[0].text;
    EXPECT_EQ(seams.messages[0].text.find("s3creto"), std::string::npos);
}

// An address is one address: a line break, a blank or a bracket in it
// (a supplier's e-mail field is outside input) is refused before the
// server is reached, and nothing goes out.
TEST_F(MailTest, anAddressCarryingAnotherCommandIsRefusedBeforeTheServer)
{
    LocalSmtp smtp(path("servidor"), {});
    ASSERT_TRUE(smtp.ready()) << smtp.output();
    host::output::MailSettings settings;
    settings.server = smtp.url().toStdString();
    host::output::MailMessage m;
    m.from = "compras@empresa.test";
    m.to = {"c@d.test"};
    m.subject = "Prueba";
    const std::string mime = m.mime("BOUNDARY", "Thu, 24 Dec 2026 20:00:00 +0000");
    for (const std::string bad : {"c@d.test\r\nRCPT TO:<x@evil.test>", "c@d.test>\r\nRCPT TO:<x@evil.test",
                                  "c@d.test x@evil.test", "c@d.test\n"}) {
        std::string error;
        EXPECT_FALSE(host::output::SmtpClient::send(settings, "compras@empresa.test", {bad}, mime, &error)) << bad;
        EXPECT_NE(error.find("no es una dirección de correo"), std::string::npos) << error;
        std::string errorFrom;
        EXPECT_FALSE(host::output::SmtpClient::send(settings, bad, {"c@d.test"}, mime, &errorFrom)) << bad;
    }
    EXPECT_EQ(smtp.messages().size(), 0) << "nothing reached the server";
    for (const char *good : {"c@d.test", "ventas.norte+cot@proveedor.com.co"})
        EXPECT_TRUE(host::output::MailSettings::isAddress(good)) << good;
}

TEST(MailMessage, headersCannotBeInjectedAndTextIsEncoded)
{
    host::output::MailMessage m;
    m.from = "a@b.test";
    m.to = {"c@d.test"};
    m.subject = "Evaluación\r\nBcc: x@evil.test";
    std::string mime = m.mime("BOUNDARY", "Thu, 24 Dec 2026 20:00:00 +0000");
    EXPECT_EQ(mime.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(mime.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(mime.find("Content-Type: multipart/mixed; boundary=\"BOUNDARY\""), std::string::npos);
    EXPECT_NE(mime.find("\r\n--BOUNDARY--\r\n"), std::string::npos);
}

} // namespace
