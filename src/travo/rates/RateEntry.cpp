/*
 * Checks, stores, deletes and words a single exchange rate. The refusal methods return the reason
 * as text, and an empty text means accepted. set and remove lock the table in a transaction before
 * they read, then write through a form request on the session's TRAVO_TASA buffer, which they
 * overwrite. They do not call the currency, date or rate refusals, so a caller must do that first.
 */
#include "travo/rates/RateEntry.h"
#include "travo/data/LockWait.h"

#include "host/dictionary/Records.h"
#include "host/sql/SqlLibrary.h"
#include "platform/date/Date.h"
#include "platform/file/FileManager.h"
#include "platform/ui/FormRequest.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "travo/data/StateCodes.h"
#include "travo/data/SystemVariables.h"

#include <algorithm>
#include <cmath>

namespace travo {

std::string RateEntry::companyCurrency()
{
    return normalizeCode(host::LEERVSV(s_, kCompanyCurrencyVariable));
}

// The blank code and the company's currency are settled before MND is read. An accepted code
// leaves its row in the session's MND buffer, and a failed read is told apart from a missing row
// by the error code.
std::string RateEntry::currencyRefusal(std::string_view code)
{
    const std::string c = normalizeCode(code);
    if (c.empty())
        return "Indique la moneda de la tasa";
    if (c == companyCurrency())
        return "La moneda " + c + " es la de la compañía: su tasa es siempre 1";
    host::MNDRecord &m = s_.rec.MND;
    m.clear();
    m.MONEDA = c;
    if (s_.Access.MND.tryFetch(*m.def().primaryKey()))
        return {};
    if (const db::Error &e = s_.Access.MND.error(); e.code != 0)
        return "No se pudo leer la moneda " + c + ": " + text::clip(e.message);
    return "La moneda " + c + " no existe en las monedas (MND)";
}

std::string RateEntry::dateRefusal(int32_t day)
{
    // 0 means no date was given, so it gets its own message ahead of the validity test.
    if (day == 0)
        return "Indique la fecha desde la que rige la tasa (DD.MM.AAAA)";
    if (!date::isValid(day))
        return "La fecha desde la que rige la tasa no es válida";
    return {};
}

std::string RateEntry::rateRefusal(double rate)
{
    // Written as "greater than zero" so that a value that is not a number is refused too.
    return rate > 0 ? std::string() : std::string("La tasa debe ser mayor que cero");
}

// nullopt alone does not tell a missing rate from a failed read, so a caller for whom that matters
// must pass failed. It is reset here on entry.
std::optional<double> RateEntry::stored(std::string_view currency, int32_t from, bool *failed, std::string *why)
{
    host::TRAVO_TASARecord row;
    file::FileManager fm(s_.db(), row);
    row.MONEDA = normalizeCode(currency);
    row.DESDE = from;
    if (failed)
        *failed = false;
    if (fm.tryFetch(*row.def().primaryKey()))
        return row.TASA;
    if (fm.error().code != 0) {
        if (failed)
            *failed = true;
        if (why)
            *why = "No se pudo leer la tasa de " + normalizeCode(currency) + ": " + text::clip(fm.error().message);
    }
    return std::nullopt;
}

std::string RateEntry::duplicateRefusal(std::string_view currency, int32_t from)
{
    bool failed = false;
    std::string why;
    const std::optional<double> rate = stored(currency, from, &failed, &why);
    // A failed read counts as a refusal: whether the rate exists is then unknown, and storing must
    // not go ahead.
    if (failed)
        return why;
    if (!rate)
        return {};
    return "Ya hay una tasa de " + normalizeCode(currency) + " desde " + date::formatDmy(from) + " (" +
           rateText(*rate) + ")";
}

namespace {

std::string refusedText(const char *what, const db::Error &e)
{
    return std::string("No se ") + what + " la tasa: " + text::clip(e.message);
}

} // namespace

// before and why must not be null. The old rate is read after the table is locked, so the choice
// between adding and changing still holds when the row is written.
bool RateEntry::set(std::string_view currency, int32_t from, double rate, std::optional<double> *before,
                    std::string *why)
{
    file::FileManager &fm = s_.Access.TRAVO_TASA;
    db::Transaction tx(s_.db(), kLockWaitMs, {fm.def().name}, db::TableLock::Writers);
    if (!tx.active()) {
        *why = refusedText("guardó", s_.db().error());
        return false;
    }
    bool failed = false;
    *before = stored(currency, from, &failed, why);
    if (failed)
        return false;
    host::TRAVO_TASARecord &r = s_.rec.TRAVO_TASA;
    // Nothing is written, but the buffer is filled with the key and the stored rate, so it holds
    // this rate after a success here too.
    if (*before && sameRate(**before, rate)) {
        tx.rollback();
        r.clear();
        r.MONEDA = normalizeCode(currency);
        r.DESDE = from;
        r.TASA = **before;
        return true;
    }
    // The old rate decides the request: with 4000 found it is a Change, with nullopt an Insert.
    ui::FormRequest request(fm, *before ? ui::Request::Change : ui::Request::Insert);
    if (*before) {
        r.clear();
        r.MONEDA = normalizeCode(currency);
        r.DESDE = from;
        // stored read into a record of its own, so the row has to be fetched into the session's
        // buffer before a Change can open on it.
        if (!fm.tryFetch(*r.def().primaryKey())) {
            *why = refusedText("leyó", fm.error());
            return false;
        }
        request.open();
    } else {
        // A new row gets its key while the request opens; the rate follows below, at the same
        // point as for a Change.
        request.open([&](file::Record &) {
            r.MONEDA = normalizeCode(currency);
            r.DESDE = from;
        });
    }
    r.TASA = rate;
    if (!request.complete() || !tx.commit()) {
        *why = refusedText("guardó", fm.error() ? fm.error() : s_.db().error());
        return false;
    }
    return true;
}

// was is set only once the row has been found, while its rate is still in the buffer. A fetch that
// fails without an error means there is no such rate, which also returns false.
bool RateEntry::remove(std::string_view currency, int32_t from, double *was, std::string *why)
{
    file::FileManager &fm = s_.Access.TRAVO_TASA;
    db::Transaction tx(s_.db(), kLockWaitMs, {fm.def().name}, db::TableLock::Writers);
    if (!tx.active()) {
        *why = refusedText("borró", s_.db().error());
        return false;
    }
    host::TRAVO_TASARecord &r = s_.rec.TRAVO_TASA;
    r.clear();
    r.MONEDA = normalizeCode(currency);
    r.DESDE = from;
    if (!fm.tryFetch(*r.def().primaryKey())) {
        *why = fm.error() ? refusedText("leyó", fm.error())
                          : "No hay una tasa de " + normalizeCode(currency) + " desde " + date::formatDmy(from);
        return false;
    }
    *was = r.TASA;
    ui::FormRequest request(fm, ui::Request::Delete);
    request.open();
    if (!request.complete() || !tx.commit()) {
        *why = refusedText("borró", fm.error() ? fm.error() : s_.db().error());
        return false;
    }
    return true;
}

std::string RateEntry::rateText(double rate)
{
    const std::string shown = text::format(rate, kRatePicture);
    // Drops the blanks the picture pads with on the left. If the text were all blanks the search
    // would give npos, and the min turns that into an empty result instead of an exception from
    // substr.
    return shown.substr(std::min(shown.find_first_not_of(' '), shown.size()));
}

// Scales to millionths and rounds: 4000.0000004 and 4000 both give 4000000000 and are the same,
// while 4000.000001 gives 4000000001 and is not.
bool RateEntry::sameRate(double a, double b) { return std::llround(a * 1e6) == std::llround(b * 1e6); }

// The ending depends on before: none means a new rate, an equal one means no change, and otherwise
// the replaced rate is shown.
std::string RateEntry::storedLine(std::string_view currency, int32_t from, double rate, std::optional<double> before)
{
    return "Tasa " + normalizeCode(currency) + " desde " + date::formatDmy(from) + ": " + rateText(rate) +
           (!before                    ? std::string(" (nueva)")
            : sameRate(*before, rate) ? std::string(" (sin cambios: ya era esa)")
                                      : " (antes " + rateText(*before) + ")");
}

std::string RateEntry::deletedLine(std::string_view currency, int32_t from, double was)
{
    return "Tasa " + normalizeCode(currency) + " desde " + date::formatDmy(from) + " borrada (era " + rateText(was) +
           ")";
}

} // namespace travo
