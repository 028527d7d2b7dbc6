/*
 * Reads the overdue quotations, mails again those not yet reminded today and records the date for
 * each one handed over. A real run opens the transaction first, then goes through readCandidates,
 * the request report with its bands fed to the mail, the sending, store and the commit, in that
 * order. A dry run stops after the reading. The record buffers and the GLO queues belong to the
 * session and are overwritten on the way, so the criteria queue is put back afterwards. The result
 * gathers what each step did, and summary turns it into one text.
 */
#include "travo/printing/RequestReminders.h"
#include "travo/data/LockWait.h"

#include "platform/date/Date.h"
#include "platform/text/Text.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/data/Overdue.h"
#include "travo/frame/Module.h"
#include "travo/printing/RequestLayout.h"
#include "travo/printing/RequestReport.h"

#include <QFileInfo>

namespace travo {

namespace {
const char *const kTable = "TRAVO_RECORDATORIO";

// The quotation's row of TRAVO_RECORDATORIO into its buffer (CNSCTZ set).
bool fetchReminder(host::Session &s)
{
    // False means either no row or a refused read; both callers look at the table's error() to
    // tell them apart.
    return s.Access.TRAVO_RECORDATORIO.tryFetch(*s.rec.TRAVO_RECORDATORIO.def().key("TRAVO_RECORDATORIOLLAVE"));
}
} // namespace

// Builds the text only from the result's own fields, so it can be called after the run is over.
// With one candidate reminded today, one due without "@" in its address and one due with an
// address, a dry run tells one reminder to send, one number under "sin correo" and one under
// "omitidas".
std::string ReminderResult::summary(bool dryRun, const std::string &separator) const
{
    std::vector<std::string> parts;
    int due = 0, addressed = 0;
    std::string dueList, noAddress;
    for (const ReminderCandidate &c : candidates) {
        if (!c.due)
            continue;
        ++due;
        // An address counts as usable when it holds an "@". Without a supplier name the supplier's
        // key stands in the list instead.
        if (c.address.find('@') == std::string::npos) {
            noAddress += (noAddress.empty() ? "" : ", ") + c.number + " " + (c.name.empty() ? c.supplier : c.name);
        } else {
            ++addressed;
            dueList += (dueList.empty() ? "" : ", ") + c.number + " a " + c.address + " (vencida el " +
                       date::formatDmy(c.answerBy) + ")";
        }
    }
    // When something was due in a real run, neither branch adds a part: the mail's own summary
    // tells what became of it.
    if (candidates.empty()) {
        parts.push_back("ninguna solicitud vencida sin respuesta");
    } else if (dryRun || due == 0) {
        parts.push_back(addressed == 0 ? std::string("ningún recordatorio por enviar")
                                       : std::to_string(addressed) +
                                             (addressed == 1 ? " recordatorio por enviar: " : " recordatorios por enviar: ") +
                                             dueList);
        if (!noAddress.empty())
            parts.push_back("sin correo: " + noAddress);
    }
    // Nothing due and nothing waiting in the outbox: nothing to tell of the mail.
    if (mail && (due > 0 || !mail->waiting.sent.empty() || mail->waiting.kept > 0))
        parts.push_back(mail->summary(separator));
    if (!skipped.empty()) {
        std::string list;
        for (const std::string &s : skipped)
            list += (list.empty() ? "" : ", ") + s;
        parts.push_back("omitidas: " + list);
    }
    if (!dryRun && mail && stored > 0)
        parts.push_back(std::to_string(stored) +
                        (stored == 1 ? " fecha de recordatorio guardada" : " fechas de recordatorio guardadas"));
    if (!error.empty())
        parts.push_back(error);
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : separator) + p;
    return out;
}

RequestReminders::RequestReminders(host::Session &session, Module &module, host::output::MailSettings settings)
    : s_(session), m_(module), settings_(std::move(settings))
{
}

bool RequestReminders::readCandidates(int32_t today, std::vector<ReminderCandidate> &out, std::string *error)
{
    // Company and warehouse come first because their placeholders stand before those of the
    // overdue condition in the statement.
    std::vector<db::Value> params{db::Value(s_.GLO.CIAUSR.clipped()), db::Value(s_.GLO.BODEGA.clipped())};
    const std::string overdue = overdueSql(today, params);
    auto cursor = s_.db().query("SELECT CTZ.CNSCTZ FROM CTZ WHERE CTZ.COMPANIA = ? AND CTZ.BODEGA = ? AND " + overdue +
                                    " AND EXISTS (SELECT 1 FROM CTZI WHERE CTZI.CNSCTZ = CTZ.CNSCTZ)"
                                    " ORDER BY CTZ.NRO_CTZ, CTZ.CNSCTZ",
                                params);
    if (!cursor) {
        *error = s_.db().error().message;
        return false;
    }
    // The keys are all read before the loop below fetches records through the session's buffers.
    // next() also returns false on a failed read, hence the error test after the walk; without it
    // a cut list would pass for a complete one.
    std::vector<std::string> keys;
    while (cursor->next())
        keys.push_back(text::clip(cursor->text(0)));
    if (cursor->error()) {
        *error = cursor->error().message;
        return false;
    }
    for (const std::string &key : keys) {
        s_.rec.CTZ.clear();
        s_.rec.CTZ.CNSCTZ = key;
        // The condition is tested again on the fetched record: a quotation that is gone or no
        // longer overdue by now is left out without an error.
        if (!s_.Access.CTZ.fetch("CTZLLAVE0") || !answerOverdue(s_.rec.CTZ, today))
            continue;
        ReminderCandidate c;
        c.key = key;
        c.number = s_.rec.CTZ.NRO_CTZ.clipped();
        c.supplier = s_.rec.CTZ.IDTERCERO.clipped();
        c.answerBy = s_.rec.CTZ.F_CIERRE;
        s_.rec.PRO.clear();
        s_.rec.PRO.IDTERCERO = s_.rec.CTZ.IDTERCERO;
        // A supplier not found leaves name and address empty; the quotation stays a candidate and
        // summary lists it as one without mail.
        if (s_.Access.PRO.tryFetch(*s_.rec.PRO.def().key("PROLLAVE"))) {
            c.name = s_.rec.PRO.RAZONSOCIAL.clipped();
            c.address = s_.rec.PRO.E_MAIL.clipped();
        }
        host::TRAVO_RECORDATORIORecord &last = s_.rec.TRAVO_RECORDATORIO;
        last.clear();
        last.CNSCTZ = key;
        if (fetchReminder(s_))
            c.lastReminder = last.FECHA;
        else if (s_.Access.TRAVO_RECORDATORIO.error()) {
            *error = s_.Access.TRAVO_RECORDATORIO.error().message;
            return false;
        }
        // A quotation without a reminder row keeps lastReminder 0 and so is due. A date of
        // yesterday is due as well, one of today is not, which gives the limit of one reminder a
        // day.
        c.due = c.lastReminder < today;
        out.push_back(std::move(c));
    }
    return true;
}

// Writes today's date for the keys the mail reports as handed over, not for all that were due, so
// a quotation whose message did not go stays due. The first refused read or write ends it with
// false; the rows written before it count only if the caller commits.
bool RequestReminders::store(const RequestMailResult &mail, int32_t today, std::string *error, int *stored)
{
    for (const std::string &key : mail.handed()) {
        host::TRAVO_RECORDATORIORecord &r = s_.rec.TRAVO_RECORDATORIO;
        r.clear();
        r.CNSCTZ = key;
        // Decides between update and insert: there is one row for each quotation, changed at every
        // later reminder.
        const bool known = fetchReminder(s_);
        if (!known && s_.Access.TRAVO_RECORDATORIO.error()) {
            *error = s_.Access.TRAVO_RECORDATORIO.error().message;
            return false;
        }
        // The key is set again after the fetch, so the row written carries it whatever the fetch
        // left in the buffer.
        r.CNSCTZ = key;
        r.FECHA = today;
        if (!(known ? s_.Access.TRAVO_RECORDATORIO.update() : s_.Access.TRAVO_RECORDATORIO.insert())) {
            *error = s_.Access.TRAVO_RECORDATORIO.error().message;
            return false;
        }
        ++*stored;
    }
    return true;
}

// Returns early with error set and ok false when the lock, the reading, the drawing or the storing
// fails. The candidates read so far stay in the result for the summary.
ReminderResult RequestReminders::run(bool dryRun)
{
    ReminderResult result;
    const int32_t today = date::today();
    // Held from the reading to the commit: a second run waits, then finds
    // today's dates. A dry run only reads.
    std::optional<db::Transaction> tx;
    if (!dryRun) {
        tx.emplace(s_.db(), kLockWaitMs, std::vector<std::string>{kTable});
        if (!tx->active()) {
            result.error = "no se pudieron leer los recordatorios: " +
                           (db::lockNotHad(s_.db().error()) ? std::string("otro envío de recordatorios está en curso")
                                                            : s_.db().error().message);
            return result;
        }
    }
    std::string error;
    if (!readCandidates(today, result.candidates, &error)) {
        result.error = "no se pudieron leer las solicitudes vencidas: " + error;
        return result;
    }
    // Keys to remind, used below as the filter of the drawing; the others go to the skipped list
    // with their reason.
    std::set<std::string> due;
    for (const ReminderCandidate &c : result.candidates) {
        if (c.due)
            due.insert(c.key);
        else
            result.skipped.push_back(c.number + " (ya se le recordó hoy)");
    }
    if (dryRun) {
        result.ok = true;
        return result;
    }

    // Reached even when nothing is due: send still runs, and summary then speaks of the mail only
    // if messages were waiting in the outbox.
    RequestMail mail(s_, m_.seams(), settings_);
    mail.setReminder(true);
    if (!due.empty()) {
        // The requests drawn as the request report draws a reprint, over
        // the range of the due numbers, only the due ones kept.
        report::Layout layout = printing::requestLayout(false);
        // The logo's text is the path of its image; a path that is empty or names no existing file
        // is blanked.
        if (report::Control *logo = layout.control("?LOGO")) {
            const std::string path = s_.ZUL.LOGO.clipped();
            logo->text = !path.empty() && QFileInfo(QString::fromStdString(path)).isFile() ? path : std::string();
        }
        report::Values globals;
        s_.GLO.FECHA = today;
        s_.GLO.HORA = date::clockNow();
        globals.set("GLO:FECHA", double(s_.GLO.FECHA));
        globals.set("GLO:HORA", double(s_.GLO.HORA));
        globals.set("GLO:USUARIO", s_.GLO.USUARIO.clipped());
        globals.set("GLO:EMPRESA", s_.GLO.EMPRESA.clipped());
        mail.start(layout, globals);
        mail.only([&due](const std::string &key) { return due.count(key) > 0; });

        // Compared as text, which orders numbers padded to one width correctly: "00000009" comes
        // before "00000010". With 00000004 and 00000009 due the range also takes in 00000007,
        // which the filter given to mail.only keeps out.
        std::string lowest, highest;
        for (const ReminderCandidate &c : result.candidates)
            if (c.due) {
                lowest = lowest.empty() || c.number < lowest ? c.number : lowest;
                highest = c.number > highest ? c.number : highest;
            }
        // The queue holds the session's own criteria and the report reads its conditions from it,
        // so it is copied, replaced by the range alone and restored right after the run, before
        // the outcome is looked at.
        const CriteriaQueue keep = s_.GLO.QCL;
        s_.GLO.QCL.clear();
        fillStandardRows(s_.GLO.QCL);
        applyCriterion(s_.GLO.QCL, "NroCotizacion=" + lowest + ".." + highest, 1, &error);
        RequestReport report(s_, m_.seams(), true);
        const RequestResult drawn =
            report.run([&mail](const std::string &band, const report::Values &values) { mail.band(band, values); });
        s_.GLO.QCL = keep;
        // The report has listed its printed quotations here; the reminders take their keys from
        // the mail's handed() instead, so the list is emptied.
        s_.GLO.QTX.clear();
        if (drawn.outcome == RequestResult::Outcome::Failed) {
            result.error = "no se pudieron preparar las solicitudes";
            return result;
        }
    }
    // Sending comes before storing because only the result of the sending tells which quotations
    // were handed over.
    result.mail = mail.send(true);
    // The commit is tried only after every date was written. A failed commit leaves error empty,
    // so the text then comes from the database. The messages are already out at this point:
    // result.mail stays filled for the summary, while stored goes back to 0 because no date was
    // kept.
    if (!store(*result.mail, today, &error, &result.stored) || !tx->commit()) {
        if (error.empty())
            error = s_.db().error().message;
        result.stored = 0;
        result.error = "no se guardaron las fechas de los recordatorios enviados (" + error +
                       "): el próximo envío los repite";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace travo
