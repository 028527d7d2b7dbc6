#include "host/app/HomeQueue.h"

#include "host/app/WorkQueue.h"
#include "host/security/Security.h"
#include "host/session/Session.h"

namespace host {

MainWindow::Home homeQueue(Session &session, ui::Seams &seams)
{
    MainWindow::Home home;
    home.allowed = [&session, &seams](const ExportedProcedure &p) {
        if (p.security.empty())
            return true;
        DbSecurity security(session, seams);
        return security.allows(session.ZUL.USUARIO.clipped(), session.ZUL.APLICACION.clipped(), p.security);
    };
    home.help = [&session, &seams] {
        DbSecurity(session, seams).O_TRAERTF("TRAVO_Inicio", session.ZUL.APLICACION.clipped(), "TRAVO", "TRAVO:Inicio");
    };
    home.counts = [&session] {
        return WorkQueue::count(session.db(), session.GLO.CIAUSR.clipped(), session.GLO.BODEGA.clipped());
    };
    return home;
}

} // namespace host
