// travo-batch print-requests --email on the demo database, each request to
// its own supplier through a real local SMTP server.

#include "support/BatchCommandTest.h"
#include "support/LocalSmtp.h"
#include "support/SessionTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

namespace {

// XDG_CONFIG_HOME for the scope (the tool reads its COMPRAS.INI there), as it was after it.
class ConfigHome {
public:
    explicit ConfigHome(const QString &folder)
    {
        if (const char *old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", folder.toLocal8Bit().constData(), 1);
    }
    ~ConfigHome()
    {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::optional<std::string> old_;
};

class RequestMailTest : public testsupport::BatchOnSession<testsupport::SessionTest> {
protected:
    void SetUp() override
    {
        testsupport::SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir_.isValid());
        config_.emplace(dir_.filePath("config"));
        Result init = batch({"init", "--demo"});
        ASSERT_EQ(init.code, 0) << init.err;
    }

    Result batch(QStringList args) { return batchAlone(std::move(args)); }

    // The host's mail settings, as the program keeps them.
    void mailSettings(const QString &server)
    {
        QDir().mkpath(dir_.filePath("config/travo/travo"));
        QFile ini(dir_.filePath("config/travo/travo/COMPRAS.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Correo]\nServidor=" + server + "\nRemitente=compras@distriandina.com.co\nBandeja=" +
                   outbox() + "\n")
                      .toUtf8());
    }
    QString outbox() const { return dir_.filePath("salida"); }
    QStringList waiting() const { return QDir(outbox()).entryList({"*.eml"}, QDir::Files, QDir::Name); }
    QStringList sent() const { return QDir(outbox() + "/enviados").entryList({"*.eml"}, QDir::Files, QDir::Name); }

    void exec(const std::string &sql) { ASSERT_TRUE(session().db().exec(sql)) << sql << session().db().error().message; }
    std::string status(const std::string &number)
    {
        auto cursor = session().db().query("SELECT STATUS FROM CTZ WHERE NRO_CTZ = '" + number + "'");
        if (!cursor || !cursor->next())
            return "<none>";
        return cursor->text(0);
    }

    // Each message the server took, by its envelope's recipient: the
    // subject, then each attachment's name, type and kind (PDF, ZIP), then the body.
    std::map<std::string, std::string> received(const testsupport::LocalSmtp &smtp)
    {
        std::map<std::string, std::string> out;
        for (const QString &eml : smtp.messages()) {
            QProcess p;
            p.start("/usr/bin/python3", {"-c", R"PY(
import sys, json, email, email.policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
seen = json.load(open(sys.argv[1][:-4] + '.json'))
print(','.join(seen['to']))
print(m['Subject'])
for part in m.iter_attachments():
    data = part.get_payload(decode=True)
    print(part.get_filename(), part.get_content_type(), 'PDF' if data[:4] == b'%PDF' else 'ZIP' if data[:2] == b'PK' else 'otro')
print(m.get_body(('plain',)).get_content().strip())
)PY",
                                         smtp.folder() + "/" + eml});
            p.waitForFinished(30000);
            const std::string text = p.readAllStandardOutput().toStdString();
            const std::size_t eol = text.find('\n');
            out[text.substr(0, eol)] = text.substr(eol + 1);
        }
        return out;
    }

    QTemporaryDir dir_;
    std::optional<ConfigHome> config_;
};

// The first printing of the demo mails quotations 00000001 and 00000002
// (the others are printed or answered), one message to each supplier with
// its own PDF; a supplier without an address gets none and its quotation
// stays unprinted.
TEST_P(RequestMailTest, eachRequestGoesToItsOwnSupplier)
{
    testsupport::LocalSmtp smtp(dir_.filePath("servidor"), {});
    ASSERT_TRUE(smtp.ready()) << smtp.output();
    mailSettings(smtp.url());

    // No address for the supplier of 00000002 (and 00000004, printed already).
    exec("UPDATE PRO SET E_MAIL = '' WHERE IDTERCERO = '901234567'");
    Result r = batch({"print-requests", "--email"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("1 solicitud enviada: 00000001 a ventas@papelerianacional.com.co; sin correo: 00000002 "
                         "Comercializadora Santa Fe Ltda."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1 cotización marcada Impresa"), std::string::npos) << r.out;
    EXPECT_EQ(status("00000001"), "1");
    EXPECT_EQ(status("00000002"), "");

    // With its address, and no answer-by date, the next printing mails it.
    exec("UPDATE PRO SET E_MAIL = 'comercial@csantafe.com.co' WHERE IDTERCERO = '901234567'");
    exec("UPDATE CTZ SET F_CIERRE = NULL WHERE NRO_CTZ = '00000002'");
    r = batch({"print-requests", "--email"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("1 solicitud enviada: 00000002 a comercial@csantafe.com.co"), std::string::npos) << r.out;
    EXPECT_EQ(status("00000002"), "1");

    const std::map<std::string, std::string> got = received(smtp);
    ASSERT_EQ(got.size(), 2u) << r.out;
    const std::string first = got.count("ventas@papelerianacional.com.co") ? got.at("ventas@papelerianacional.com.co") : "";
    EXPECT_EQ(first.rfind("Solicitud de Cotización 00000001 – Papelería Nacional S.A.\n"
                          "Solicitud-00000001.pdf application/pdf PDF\n"
                          "Respuesta-00000001.xlsx application/vnd.openxmlformats-officedocument.spreadsheetml.sheet ZIP\n",
                          0),
              0u)
        << first;
    EXPECT_NE(first.find("a más tardar el 15.11.2025"), std::string::npos) << first;
    const std::string second = got.count("comercial@csantafe.com.co") ? got.at("comercial@csantafe.com.co") : "";
    EXPECT_EQ(second.rfind("Solicitud de Cotización 00000002 – Comercializadora Santa Fe Ltda.\n"
                           "Solicitud-00000002.pdf application/pdf PDF\n"
                          "Respuesta-00000002.xlsx application/vnd.openxmlformats-officedocument.spreadsheetml.sheet ZIP\n",
                           0),
              0u)
        << second;
    EXPECT_NE(second.find("a la mayor brevedad"), std::string::npos) << second;
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(sent().size(), 2);
}

// With the server down the messages wait in the outbox, told, and their
// quotations count as handed over; the next mailing, with the server up,
// sends them first.
TEST_P(RequestMailTest, messagesKeptWhileTheServerIsDownGoWithTheNextMailing)
{
    const int port = testsupport::freeLoopbackPort();
    mailSettings(QString("smtp://127.0.0.1:%1").arg(port));
    exec("UPDATE PRO SET E_MAIL = '' WHERE IDTERCERO = '901234567'");

    Result down = batch({"print-requests", "--email"});
    EXPECT_EQ(down.code, 0) << down.err;
    EXPECT_NE(down.out.find("Ninguna solicitud enviada; quedó en la bandeja de salida, sin enviar (el servidor de "
                            "correo smtp://127.0.0.1:" +
                            std::to_string(port) + " no responde"),
              std::string::npos)
        << down.out;
    // The message on the terminal keeps the clauses apart as the result line does.
    EXPECT_NE(down.err.find("Correo: Ninguna solicitud enviada; quedó en la bandeja de salida, sin enviar"),
              std::string::npos)
        << down.err;
    EXPECT_NE(down.out.find("00000001 a ventas@papelerianacional.com.co"), std::string::npos) << down.out;
    EXPECT_EQ(waiting().size(), 1) << waiting().join(",").toStdString();
    EXPECT_EQ(status("00000001"), "1");

    testsupport::LocalSmtp smtp(dir_.filePath("servidor"), {}, port);
    ASSERT_TRUE(smtp.ready()) << smtp.output();
    // The supplier now has an address: its request goes after the waiting one.
    exec("UPDATE PRO SET E_MAIL = 'comercial@csantafe.com.co' WHERE IDTERCERO = '901234567'");
    Result up = batch({"print-requests", "--email"});
    ASSERT_EQ(up.code, 0) << up.err;
    EXPECT_NE(up.out.find("1 mensaje que esperaba en la bandeja de salida enviado; 1 solicitud enviada: 00000002 a "
                          "comercial@csantafe.com.co"),
              std::string::npos)
        << up.out;
    EXPECT_TRUE(waiting().isEmpty()) << waiting().join(",").toStdString();
    EXPECT_EQ(sent().size(), 2);
    const std::map<std::string, std::string> got = received(smtp);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(got.count("ventas@papelerianacional.com.co"), 1u);
    EXPECT_EQ(got.count("comercial@csantafe.com.co"), 1u);
    EXPECT_EQ(status("00000002"), "1");
}

// The demo's 00000003 and 00000004 are printed and past their answer-by
// date (17.11.2025) without a response: remind mails each supplier again,
// once a day; --dry-run only lists them.
TEST_P(RequestMailTest, remindMailsTheOverdueRequestsOnceADay)
{
    testsupport::LocalSmtp smtp(dir_.filePath("servidor"), {});
    ASSERT_TRUE(smtp.ready()) << smtp.output();
    mailSettings(smtp.url());
    auto reminders = [&] {
        auto cursor = session().db().query("SELECT COUNT(*) FROM TRAVO_RECORDATORIO");
        return cursor && cursor->next() ? cursor->integer(0) : -1;
    };

    Result dry = batch({"remind", "--dry-run"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(dry.out, "remind --dry-run: 2 recordatorios por enviar: 00000003 a aseototal@aseototal.com.co (vencida el "
                       "17.11.2025), 00000004 a comercial@csantafe.com.co (vencida el 17.11.2025)\n");
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_EQ(reminders(), 0);

    Result first = batch({"remind"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "remind: 2 recordatorios enviados: 00000003 a aseototal@aseototal.com.co, 00000004 a "
                         "comercial@csantafe.com.co; 2 fechas de recordatorio guardadas\n");
    std::map<std::string, std::string> got = received(smtp);
    ASSERT_EQ(got.size(), 2u);
    const std::string third = got["aseototal@aseototal.com.co"];
    EXPECT_EQ(third.rfind("Recordatorio: Solicitud de Cotización 00000003 – Aseo Total Distribuciones S.A.S.\n"
                          "Solicitud-00000003.pdf application/pdf PDF\n"
                          "Respuesta-00000003.xlsx application/vnd.openxmlformats-officedocument.spreadsheetml.sheet ZIP\n",
                          0),
              0u)
        << third;
    EXPECT_NE(third.find("esperábamos a más tardar el 17.11.2025"), std::string::npos) << third;
    EXPECT_EQ(reminders(), 2);
    // Still printed: a reminder changes no status.
    EXPECT_EQ(status("00000003"), "1");

    // The same day again: nothing sent, and why.
    Result again = batch({"remind"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "remind: ningún recordatorio por enviar; omitidas: 00000003 (ya se le recordó hoy), "
                         "00000004 (ya se le recordó hoy)\n");
    EXPECT_EQ(smtp.messages().size(), 2);

    // Reminded on an earlier day: due again. Answered: no longer overdue.
    exec("UPDATE TRAVO_RECORDATORIO SET FECHA = '2026-01-05' WHERE CNSCTZ = (SELECT CNSCTZ FROM CTZ WHERE NRO_CTZ = "
         "'00000003')");
    exec("UPDATE CTZ SET STATUS = '2' WHERE NRO_CTZ = '00000004'");
    Result later = batch({"remind"});
    ASSERT_EQ(later.code, 0) << later.err;
    EXPECT_EQ(later.out, "remind: 1 recordatorio enviado: 00000003 a aseototal@aseototal.com.co; 1 fecha de "
                         "recordatorio guardada\n");
    EXPECT_EQ(smtp.messages().size(), 3);

    // Due again tomorrow, its supplier without an address: named, not sent.
    exec("UPDATE TRAVO_RECORDATORIO SET FECHA = '2026-01-05'");
    exec("UPDATE PRO SET E_MAIL = '' WHERE IDTERCERO = '900234561'");
    Result nowhere = batch({"remind", "--dry-run"});
    EXPECT_EQ(nowhere.out, "remind --dry-run: ningún recordatorio por enviar; sin correo: 00000003 Aseo Total "
                           "Distribuciones S.A.S.\n");
    nowhere = batch({"remind"});
    EXPECT_EQ(nowhere.code, 0) << nowhere.err;
    EXPECT_NE(nowhere.out.find("Ningún recordatorio enviado; sin correo: 00000003 Aseo Total Distribuciones S.A.S."),
              std::string::npos)
        << nowhere.out;
    EXPECT_EQ(smtp.messages().size(), 3) << nowhere.out;
}

TEST_P(RequestMailTest, emailIsRefusedWithAFormat)
{
    Result r = batch({"print-requests", "--email", "--format", "COTSTD"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--email no va con --format"), std::string::npos) << r.err;
}

TRAVO_INSTANTIATE_DB_TESTS(RequestMailTest);

} // namespace
