#include "travo/Pictures.h"

#include "host/session/Session.h"
#include "platform/ui/Request.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/frame/Module.h"
#include "travo/frame/Registry.h"
#include "travo/responses/ResponseAnswer.h"
#include "travo/sheet/ResponseSheet.h"

#include <QDir>
#include <QTemporaryDir>

#include <map>

namespace travo {

namespace {

// The first quotation of the sign-on's company and warehouse in the state,
// with its supplier, an item (and a cost line when asked), into the CTZ,
// PRO, CTZI and CTZC buffers.
bool loadQuotation(host::Session &s, const char *status, bool withCost)
{
    const std::string sql =
        "SELECT CTZ.CNSCTZ, MIN(CTZI.ITEM_CTZ) FROM CTZ JOIN CTZI ON CTZI.CNSCTZ = CTZ.CNSCTZ"
        " WHERE CTZ.COMPANIA = ? AND CTZ.BODEGA = ? AND CTZ.STATUS = ?" +
        std::string(withCost ? " AND EXISTS (SELECT 1 FROM CTZC WHERE CTZC.CNSCTZ = CTZ.CNSCTZ)" : "") +
        " GROUP BY CTZ.CNSCTZ, CTZ.NRO_CTZ ORDER BY CTZ.NRO_CTZ";
    auto c = s.db().query(sql, {s.GLO.CIAUSR.clipped(), s.GLO.BODEGA.clipped(), std::string(status)});
    if (!c || !c->next())
        return false;
    const std::string cns = c->text(0);
    const std::string item = c->text(1);
    c.reset();
    host::Records &r = s.rec;
    r.CTZ.clear();
    r.CTZ.CNSCTZ = cns;
    if (!s.Access.CTZ.tryFetch(*host::CTZRecord::table().primaryKey()))
        return false;
    // The supplier, as the caller's list read it for its name column.
    r.PRO.clear();
    r.PRO.IDTERCERO = r.CTZ.IDTERCERO;
    if (!s.Access.PRO.tryFetch(*host::PRORecord::table().primaryKey()))
        r.PRO.clear();
    r.CTZI.clear();
    r.CTZI.CNSCTZ = cns;
    r.CTZI.ITEM_CTZ = item;
    if (!s.Access.CTZI.tryFetch(*host::CTZIRecord::table().primaryKey()))
        return false;
    if (withCost) {
        auto line = s.db().query("SELECT MIN(ITEM_CTZC) FROM CTZC WHERE CNSCTZ = ?", {cns});
        if (!line || !line->next())
            return false;
        r.CTZC.clear();
        r.CTZC.CNSCTZ = cns;
        r.CTZC.ITEM_CTZC = line->text(0);
        line.reset();
        if (!s.Access.CTZC.tryFetch(*host::CTZCRecord::table().primaryKey()))
            return false;
    }
    return true;
}

} // namespace

void preparePicture(const std::string &procedure, host::Session &session, Module &module)
{
    const std::string name = ProcedureRegistry::key(procedure);
    if (name == "FRMCTZRPT" || name == "FRMCTZIRPT" || name == "FRMCTZC") {
        // The responses browse: an answered quotation, its first item, its first cost line.
        if (loadQuotation(session, "2", true))
            session.GlobalRequest = ui::Request::Change;
    } else if (name == "WINCTZADJ") {
        // The award browse's "Adjudicación por Item" on an evaluated quotation.
        if (loadQuotation(session, "3", false))
            module.MODOADJ = "I";
    } else if (name == "WINCTZCMP") {
        // The award browse's "Comparar" on the first evaluated quotation: its requisition.
        loadQuotation(session, "3", false);
    } else if (name == "FRMTASA") {
        // The rates browse's Cambiar on its first rate.
        host::TRAVO_TASARecord &r = session.rec.TRAVO_TASA;
        r.clear();
        file::FileManager &rates = session.Access.TRAVO_TASA;
        rates.set(*r.def().primaryKey());
        if (rates.next())
            session.GlobalRequest = ui::Request::Change;
        else
            r.clear();
    } else if (name == "WINCTZIMP") {
        // The responses browse's "Importar respuesta" on an answered
        // quotation, its sheet filled in with dearer prices and later days
        // than its stored offer.
        static QTemporaryDir folder;
        if (!folder.isValid() || !loadQuotation(session, "2", false))
            return;
        std::map<std::string, ItemOffer> offers;
        auto c = session.db().query("SELECT ITEM_CTZ, Q_OFRECIDA, PCIO_UNT_OFR, DIAS_ENTR, UND_OFR, MONEDA_OFR FROM CTZI "
                                    "WHERE CNSCTZ = ? AND Q_OFRECIDA > 0 ORDER BY ITEM_CTZ",
                                    {session.rec.CTZ.CNSCTZ.clipped()});
        while (c && c->next()) {
            ItemOffer &o = offers[c->text(0)];
            o.qty = c->real(1);
            o.price = double(int64_t(c->real(2) * 1.08 + 0.5));
            o.days = int32_t(c->integer(3)) + 5;
            o.unit = c->text(4);
            o.currency = c->text(5);
        }
        c.reset();
        const QString path = QDir(folder.path()).filePath("respuesta.xlsx");
        std::string error;
        if (writeResponseSheet(session.db(), session.rec.CTZ.CNSCTZ.clipped(), path, &error, &offers)) {
            module.responseSheet = path.toStdString();
            session.GlobalRequest = ui::Request::Change;
        }
    } else if (name == "FRMQCLCTZ") {
        // The criteria list's "Cambiar" on the supplier row.
        CriteriaQueue &q = session.GLO.QCL;
        q.clear();
        fillStandardRows(q);
        setCurrentCriteriaRow(session, q.size() - 1);
        session.GlobalRequest = ui::Request::Change;
    }
}

} // namespace travo
