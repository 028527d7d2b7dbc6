/*
 * Moves the rights of one procedure and group between the security tables and a ProcedureSecurity.
 * load reads row by row into that structure, and save writes it back inside one transaction
 * through store and erase. Both helpers find their row by the key in the file manager's buffer, so
 * save copies each record into session_.rec before calling them. Controls and fields belong to the
 * group, while the ZSPR and ZSFL switches carry no group: saving them for one group changes them
 * for all.
 */
#include "host/security/SecurityStore.h"

#include "platform/text/Text.h"

namespace host {

namespace {

// Blank, "0" and anything else but "1" read as off.
bool isOne(const text::TextValue &v) { return v.clipped() == "1"; }
// Off is stored as blank for field rights, unlike the switches in save, which write "0".
const char *flag(bool b) { return b ? "1" : ""; }

// Updates the row with the buffer's key, inserting it when missing.
bool store(file::FileManager &fm, const file::Record &wanted, std::string *error)
{
    // tryFetch overwrites the buffer: keep the wanted values.
    file::Record &buf = fm.buffer();
    std::vector<db::Value> values;
    for (int c = 0; c < int(wanted.def().columns.size()); ++c)
        values.push_back(wanted.get(c));
    // A false answer means either no such row or a failed read; only fm.error() tells them apart,
    // and it must be asked before choosing between insert and update.
    bool exists = fm.tryFetch(*buf.def().primaryKey());
    if (fm.error())
        goto failed;
    // Puts all the columns back over what the fetch loaded. Columns the caller did not fill take
    // the value they have in `wanted`, not the one stored.
    for (int c = 0; c < int(values.size()); ++c)
        buf.set(c, values[c]);
    if (exists ? fm.tryUpdate() : fm.tryInsert())
        return true;
failed:
    if (error)
        *error = fm.def().name + ": " + fm.error().message;
    return false;
}

bool erase(file::FileManager &fm, std::string *error)
{
    // The fetch makes the row current for tryRemove. A missing row counts as success, so saving
    // blank rights again does no harm.
    if (!fm.tryFetch(*fm.def().primaryKey())) {
        if (!fm.error())
            return true;   // nothing stored
        if (error)
            *error = fm.def().name + ": " + fm.error().message;
        return false;
    }
    if (fm.tryRemove())
        return true;
    if (error)
        *error = fm.def().name + ": " + fm.error().message;
    return false;
}

} // namespace

// Reads only the rows of exactly this group. Unlike LEERSCC and LEERSFC it does not fall back to
// the blank group, so what is shown is what save would write for this group.
ProcedureSecurity SecurityStore::load(const std::string &application, const std::string &procedure,
                                      const std::string &group, const ControlQueue &controls,
                                      const FieldQueue &fields)
{
    ProcedureSecurity s;
    s.application = text::clip(application);
    s.procedure = text::clip(procedure);
    s.group = text::clip(group);
    Records &rec = session_.rec;
    FileManagers &acc = session_.Access;

    rec.ZSPR.clear();
    rec.ZSPR.APLICACION = s.application;
    rec.ZSPR.PROCESO = s.procedure;
    s.controlSecurity = acc.ZSPR.tryFetch(*ZSPRRecord::table().primaryKey()) && isOne(rec.ZSPR.CTLSEG);

    rec.ZPRC.clear();
    rec.ZPRC.APLICACION = s.application;
    rec.ZPRC.PROCESO = s.procedure;
    rec.ZPRC.GRUPO = s.group;
    if (acc.ZPRC.tryFetch(*ZPRCRecord::table().primaryKey())) {
        s.run = rec.ZPRC.EJECUTAR == 1;
        s.add = rec.ZPRC.A_ADI;
        s.change = rec.ZPRC.A_MOD;
        s.remove = rec.ZPRC.A_BOR;
        s.viewOnly = rec.ZPRC.A_VERONLY;
    }

    for (const ControlQueueRow &c : controls) {
        ControlRight r{c.NOMBRECONTROL.clipped(), "", ""};
        // Keeps the first of equal names and drops empty ones: "OK", "", "OK" gives one right. A
        // repeat would make save write the same row twice.
        bool seen = false;
        for (const ControlRight &o : s.controls)
            seen = seen || o.control == r.control;
        if (seen || r.control.empty())
            continue;
        rec.ZCTL.clear();
        rec.ZCTL.APLICACION = s.application;
        rec.ZCTL.PROCESO = s.procedure;
        rec.ZCTL.CONTROL = r.control;
        rec.ZCTL.GRUPO = s.group;
        if (acc.ZCTL.tryFetch(*ZCTLRecord::table().primaryKey())) {
            r.nivel = rec.ZCTL.NIVEL.clipped();
            r.modo = rec.ZCTL.MODO.clipped();
        }
        s.controls.push_back(r);
    }

    for (const FieldQueueRow &f : fields) {
        FieldRight r;
        r.field = f.NOMBRECAMPO.clipped();
        r.table = f.ARCHIVO.clipped();
        rec.ZSFC.clear();
        rec.ZSFC.TABLA = r.table;
        rec.ZSFC.CONTROL = r.field;
        rec.ZSFC.GRUPO = s.group;
        if (acc.ZSFC.tryFetch(*ZSFCRecord::table().primaryKey())) {
            r.prompt = rec.ZSFC.PROMPT.clipped();
            r.disable = isOne(rec.ZSFC.DESHABILITAR);
            r.notRequired = isOne(rec.ZSFC.NOREQUERIDO);
            r.required = isOne(rec.ZSFC.REQUERIDO);
            r.hide = isOne(rec.ZSFC.OCULTAR);
            r.disableOnChange = isOne(rec.ZSFC.DESHABCAMBIO);
        }
        s.fields.push_back(r);
        // Fields are all kept, but their table is added once: three fields of the same table give
        // three field rights and one TableSwitches.
        bool seen = false;
        for (const TableSwitches &t : s.tables)
            seen = seen || t.table == r.table;
        if (seen)
            continue;
        TableSwitches t{r.table};
        rec.ZSFL.clear();
        rec.ZSFL.TABLA = r.table;
        if (acc.ZSFL.tryFetch(*ZSFLRecord::table().primaryKey())) {
            t.apply = isOne(rec.ZSFL.APLICAR);
            t.useGroup = isOne(rec.ZSFL.USAGRUPO);
            t.close = isOne(rec.ZSFL.CERRAR);
        }
        s.tables.push_back(t);
    }
    return s;
}

bool SecurityStore::save(const ProcedureSecurity &s, std::string *error)
{
    Records &rec = session_.rec;
    FileManagers &acc = session_.Access;
    // Opened before the first write and naming the five tables written below. A step that fails
    // returns before commit, with its reason already in `error`.
    db::Transaction tx(session_.db(), 10000, {"ZSPR", "ZPRC", "ZCTL", "ZSFC", "ZSFL"});
    if (!tx.active()) {
        if (error)
            *error = session_.db().error().message;
        return false;
    }

    ZSPRRecord spr;
    spr.APLICACION = s.application;
    spr.PROCESO = s.procedure;
    spr.CTLSEG = s.controlSecurity ? "1" : "0";
    // The buffer needs the key for the fetch in store; `spr` stays a separate copy because that
    // fetch overwrites the buffer.
    rec.ZSPR = spr;
    if (!store(acc.ZSPR, spr, error))
        return false;

    ZPRCRecord prc;
    prc.APLICACION = s.application;
    prc.PROCESO = s.procedure;
    prc.GRUPO = s.group;
    prc.EJECUTAR = s.run ? 1 : 0;
    prc.A_ADI = s.add;
    prc.A_MOD = s.change;
    prc.A_BOR = s.remove;
    prc.A_VERONLY = s.viewOnly;
    rec.ZPRC = prc;
    if (!store(acc.ZPRC, prc, error))
        return false;

    for (const ControlRight &c : s.controls) {
        ZCTLRecord ctl;
        ctl.APLICACION = s.application;
        ctl.PROCESO = s.procedure;
        ctl.CONTROL = c.control;
        ctl.GRUPO = s.group;
        ctl.NIVEL = c.nivel;
        ctl.MODO = c.modo;
        rec.ZCTL = ctl;
        // The level alone decides: a blank nivel deletes the row even when modo is "D". Once a
        // group's row is gone, LEERSCC answers from the blank group's row if there is one.
        bool ok = text::clip(c.nivel).empty() ? erase(acc.ZCTL, error) : store(acc.ZCTL, ctl, error);
        if (!ok)
            return false;
    }

    for (const FieldRight &f : s.fields) {
        ZSFCRecord sfc;
        sfc.TABLA = f.table;
        sfc.CONTROL = f.field;
        sfc.GRUPO = s.group;
        sfc.PROMPT = f.prompt;
        sfc.DESHABILITAR = flag(f.disable);
        sfc.NOREQUERIDO = flag(f.notRequired);
        sfc.REQUERIDO = flag(f.required);
        sfc.OCULTAR = flag(f.hide);
        sfc.DESHABCAMBIO = flag(f.disableOnChange);
        rec.ZSFC = sfc;
        // Clearing the last flag of a field without a prompt deletes its row, and LEERSFC then
        // falls back to the blank group. A single flag or a prompt is enough to keep the row.
        if (!(f.blank() ? erase(acc.ZSFC, error) : store(acc.ZSFC, sfc, error)))
            return false;
    }

    for (const TableSwitches &t : s.tables) {
        // Switches are stored even when all are off, as "0", so a table's row is never deleted
        // here.
        ZSFLRecord sfl;
        sfl.TABLA = t.table;
        sfl.APLICAR = t.apply ? "1" : "0";
        sfl.USAGRUPO = t.useGroup ? "1" : "0";
        sfl.CERRAR = t.close ? "1" : "0";
        rec.ZSFL = sfl;
        if (!store(acc.ZSFL, sfl, error))
            return false;
    }

    // The commit can fail after all the writes succeeded, so its result decides the answer.
    if (!tx.commit()) {
        if (error)
            *error = session_.db().error().message;
        return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> SecurityStore::groups()
{
    std::vector<std::pair<std::string, std::string>> out;
    file::FileManager &fm = session_.Access.ZGRP;
    session_.rec.ZGRP.clear();
    // With the key cleared the scan is positioned at the start of the primary key, and next then
    // steps through the rows.
    fm.set(*ZGRPRecord::table().primaryKey());
    while (fm.next())
        out.emplace_back(session_.rec.ZGRP.GRUPO.clipped(), session_.rec.ZGRP.DESCRIPCION.clipped());
    return out;
}

} // namespace host
