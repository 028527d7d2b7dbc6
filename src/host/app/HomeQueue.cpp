#include "host/app/HomeQueue.h"

#include "host/app/WorkQueue.h"
#include "host/security/Security.h"
#include "host/session/Session.h"

namespace host {

namespace {

// A read of the home window's own line. A line lost under it (a server
// restart, told by the window that met it) is opened again first, and a
// loss the read finds is read again on a new line, once.
template <class Read>
auto onLine(Session &session, Read read)
{
    db::Connection &db = session.db();
    if (db.lineLost())
        db.reconnect();
    auto result = read();
    if (db.lineLost() && db.reconnect())
        result = read();
    return result;
}

} // namespace

MainWindow::Home homeQueue(Session &session, ui::Seams &seams)
{
    MainWindow::Home home;
    home.allowed = [&session, &seams](const ExportedProcedure &p) {
        if (p.security.empty())
            return true;
        return onLine(session, [&] {
            DbSecurity security(session, seams);
            return security.allows(session.ZUL.USUARIO.clipped(), session.ZUL.APLICACION.clipped(), p.security);
        });
    };
    home.help = [&session, &seams] {
        DbSecurity(session, seams).O_TRAERTF("TRAVO_Inicio", session.ZUL.APLICACION.clipped(), "TRAVO", "TRAVO:Inicio");
    };
    home.counts = [&session] {
        return onLine(session, [&session] {
            return WorkQueue::count(session.db(), session.GLO.CIAUSR.clipped(), session.GLO.BODEGA.clipped());
        });
    };
    return home;
}

} // namespace host
