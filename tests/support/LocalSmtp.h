#pragma once
// A local SMTP server (Debian's python3-aiosmtpd) on the loopback, for the
// mail tests: started with the object, stopped with it (on a failure too).
// It stores each message it takes as msgN.eml in `folder`, beside msgN.json
// with what it saw of the session (from, to, tls, auth).
//
//   testsupport::LocalSmtp smtp(dir.filePath("servidor"), {});
//   ASSERT_TRUE(smtp.ready()) << smtp.output();
//   ini.update("Correo", "Servidor", smtp.url().toStdString());

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace testsupport {

// A free TCP port of the loopback (nothing listens there once it returns).
inline int freeLoopbackPort()
{
    QProcess p;
    p.start("/usr/bin/python3",
            {"-c", "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])"});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().trimmed().toInt();
}

class LocalSmtp {
public:
    struct Options {
        QString cert, key;           // STARTTLS required when set
        QString user, password;      // login required when set
    };
    // `port` 0: a free one.
    LocalSmtp(const QString &folder, const Options &o, int port = 0) : folder_(folder), port_(port)
    {
        if (port_ == 0)
            port_ = freeLoopbackPort();
        QDir().mkpath(folder);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start("/usr/bin/python3",
                      {"-c", script(), QString::number(port_), folder, o.cert, o.key, o.user, o.password});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && !output_.contains("READY")) {
            server_.waitForReadyRead(200);
            output_ += server_.readAll();
            if (server_.state() == QProcess::NotRunning)
                break;
        }
    }
    ~LocalSmtp()
    {
        server_.closeWriteChannel();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished(3000);
        }
    }
    bool ready() const { return output_.contains("READY"); }
    std::string output() const { return output_.toStdString(); }
    int port() const { return port_; }
    QString url() const { return QString("smtp://127.0.0.1:%1").arg(port_); }
    QStringList messages() const { return QDir(folder_).entryList({"*.eml"}, QDir::Files, QDir::Name); }
    bool loginTried() const { return QFileInfo::exists(folder_ + "/auth-attempts"); }
    QString folder() const { return folder_; }

private:
    static QString script()
    {
        return R"PY(
import sys, os, ssl, json
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
port, out, cert, key, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
class Handler:
    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(out) if f.endswith('.eml')])
        with open(os.path.join(out, 'msg%d.eml' % n), 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        with open(os.path.join(out, 'msg%d.json' % n), 'w') as f:
            json.dump({'from': envelope.mail_from, 'to': envelope.rcpt_tos, 'tls': session.ssl is not None,
                       'auth': bool(session.authenticated)}, f)
        return '250 OK'
def check(server, session, envelope, mechanism, auth_data):
    open(os.path.join(out, 'auth-attempts'), 'a').write('tls=%s\n' % (session.ssl is not None))
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == user.encode() and auth_data.password == password.encode()
    return AuthResult(success=ok, handled=False)
params = {}
if cert:
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    params.update(tls_context=ctx, require_starttls=True)
if user:
    # Without a certificate the server takes a login in the clear, as a careless one would.
    params.update(authenticator=check, auth_required=True, auth_require_tls=bool(cert))
c = Controller(Handler(), hostname='127.0.0.1', port=port, **params)
c.start()
print('READY', flush=True)
sys.stdin.read()
c.stop()
)PY";
    }
    QString folder_;
    int port_;
    QProcess server_;
    QString output_;
};

} // namespace testsupport
