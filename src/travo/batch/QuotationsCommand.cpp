// quotations [--status S]: the quotations of the signed-on company and
// warehouse, one a line: NRO_CTZ, IDTERCERO, STATUS, state in words.
//
// With --status the list is what the status query shows for that status
// selection: the quotation's status must pass the rule, and so must at
// least one of its items' flags ("All" admits everything, "All1" codes
// above "1", a code from "1" to "5" or blank that one code; anything else
// is refused).

#include "travo/batch/Command.h"
#include "travo/batch/StatusOption.h"

#include "host/session/Session.h"
#include "platform/text/CString.h"
#include "platform/text/Text.h"
#include "travo/data/StateCodes.h"
#include "travo/queries/StatusSelection.h"

#include <optional>

namespace travo::batch {
namespace {

int run(CommandContext &ctx)
{
    std::optional<std::string> status = ctx.args.value("--status");
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);
    if (status && !knownStatusSelection(*status))
        return ctx.usage(unknownStatusText(*status));

    db::Connection &db = ctx.session.db();
    // One pass over the quotations joined with their item flags, in number
    // order; a quotation without items comes once with a NULL flag.
    std::unique_ptr<db::Cursor> rows = db.query(
        "SELECT CTZ.CNSCTZ, CTZ.NRO_CTZ, CTZ.IDTERCERO, CTZ.STATUS, CTZI.ADJUDICADO, CTZI.ITEM_CTZ"
        " FROM CTZ LEFT JOIN CTZI ON CTZI.CNSCTZ = CTZ.CNSCTZ"
        " WHERE CTZ.COMPANIA = ? AND CTZ.BODEGA = ?"
        " ORDER BY CTZ.NRO_CTZ, CTZ.CNSCTZ",
        {ctx.session.GLO.CIAUSR.clipped(), ctx.session.GLO.BODEGA.clipped()});
    if (!rows) {
        ctx.say("Error", db.error().message);
        return kFailed;
    }

    std::optional<StatusSelection> selection;
    if (status)
        selection.emplace(*status);

    std::string key, nro, supplier, code;
    bool have = false, shown = false;
    int listed = 0;
    auto emit = [&] {
        if (have && (!selection || shown) && ++listed)
            ctx.out << nro << '\t' << supplier << '\t' << code << '\t' << quotationStatusText(code) << '\n';
    };
    while (rows->next()) {
        std::string k = rows->text(0);
        if (!have || k != key) {
            emit();
            have = true;
            key = k;
            nro = std::string(text::clipView(rows->text(1)));
            supplier = std::string(text::clipView(rows->text(2)));
            code = std::string(text::clipView(rows->text(3)));
            shown = false;
        }
        if (selection && !shown && !rows->isNull(5) && (selection->all() || selection->passes(code)) &&
            selection->passes(rows->text(4)))
            shown = true;
    }
    if (rows->error()) {
        ctx.say("Error", rows->error().message);
        return kFailed;
    }
    emit();
    if (listed == 0)
        ctx.say("Cotizaciones", "ninguna cotización de la compañía " + ctx.session.GLO.CIAUSR.clipped() +
                                    " bodega " + ctx.session.GLO.BODEGA.clipped() +
                                    (status ? " con el estado " + *status : std::string()));
    return kOk;
}

RegisterCommand reg({"quotations", "quotations [--status S]",
                     "Lista las cotizaciones de la compañía y bodega: NRO_CTZ, IDTERCERO, STATUS y estado "
                     "(con --status S, las que la consulta de estado muestra para S: All, All1 o un código)",
                     run});

} // namespace
} // namespace travo::batch
