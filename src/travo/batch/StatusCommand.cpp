// status [--status S] [--criteria "NAME=FROM..TO"]... [--overdue] [--items]:
// the quotations of the signed-on company and warehouse as the status query
// SlcCTZst lists them for the status selection S (default "All"): number,
// supplier, dates of issue and answer, via, status and state in words, and
// "Vencida" for a request past its answer-by date without a response (only
// those with --overdue), one a line, columns separated by tabs (a line ends
// at its last column that holds something); with --items each quotation's listed
// items follow it, indented. Criteria narrow the list as they narrow a
// report. Everything printed is read in one read-only snapshot, the
// quotations as one streamed statement (printed as they are read, unless
// their items follow them).

#include "travo/batch/Command.h"

#include "travo/batch/CriteriaOptions.h"
#include "travo/batch/StatusOption.h"

#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "travo/criteria/CriteriaFilter.h"
#include "travo/criteria/CriteriaText.h"
#include "travo/queries/StatusLists.h"

namespace travo::batch {
namespace {

const char *const kCaption = "Cotizaciones";

// The cells joined by tabs, up to the last that holds something.
std::string joinedCells(const std::vector<std::string> &cells)
{
    std::size_t used = cells.size();
    while (used > 0 && cells[used - 1].empty())
        --used;
    std::string out;
    for (std::size_t c = 0; c < used; ++c)
        out += (c ? "\t" : "") + cells[c];
    return out;
}

std::string line(ui::Browse &b, int row)
{
    std::vector<std::string> cells;
    for (int c = 0; c < int(b.columns().size()); ++c)
        cells.push_back(text::clip(b.cellText(row, c).toStdString()));
    return joinedCells(cells);
}

// Every row of the list, read to its end in one statement.
bool readAll(ui::Browse &b)
{
    b.fetchAll();
    return !b.error();
}

int run(CommandContext &ctx)
{
    const std::string selector = ctx.args.value("--status").value_or("All");
    const bool withItems = ctx.args.flag("--items");
    const bool overdue = ctx.args.flag("--overdue");
    std::string error;
    bool criteria = false;
    if (!readCriteria(ctx, &criteria, &error) || !ctx.args.finish(&error))
        return ctx.usage(error);
    if (!knownStatusSelection(selector))
        return ctx.usage(unknownStatusText(selector));

    host::Session &s = ctx.session;
    StatusLists lists(s, StatusSelection(selector));
    lists.setOverdueOnly(overdue);
    if (criteria) {
        CriteriaText filter = "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr))";
        CriteriaText order;
        appendViewFilter(s.GLO.QCL, filter, order);
        std::optional<CriteriaFilter> f = CriteriaFilter::compile(filter.clipped(), &error);
        std::vector<db::Value> params;
        std::optional<std::string> sql;
        if (f)
            sql = f->toSql({s.GLO.CIAUSR.clipped(), s.GLO.BODEGA.clipped(), selector}, &params, &error);
        if (!sql)
            return ctx.usage("criterios no validos: " + error);
        lists.setExtraFilter(*sql, params);
    }
    // The list and its items are read in one snapshot: a generation that
    // commits meanwhile shows in all of it or in none.
    db::ReadTransaction snapshot(s.db());
    if (!snapshot.active()) {
        ctx.say(kCaption, "no se pudo leer la base de datos: " + s.db().error().message);
        return kFailed;
    }
    lists.open();
    ui::Browse &quotes = lists.quotations();
    const std::string none = "ninguna cotización " + std::string(overdue ? "vencida sin respuesta " : "") +
                             "de la compañía " + s.GLO.CIAUSR.clipped() + " bodega " + s.GLO.BODEGA.clipped() +
                             " para la selección " + selector;
    if (!withItems) {
        // Printed as it is read: a long list is not kept.
        long long printed = quotes.rowCount();
        for (int r = 0; r < quotes.rowCount(); ++r)
            ctx.out << line(quotes, r) << '\n';
        const bool read = !quotes.error() && quotes.printRest([&](const std::vector<QString> &cells) {
            std::vector<std::string> texts;
            for (const QString &cell : cells)
                texts.push_back(text::clip(cell.toStdString()));
            ctx.out << joinedCells(texts) << '\n';
            ++printed;
        });
        if (!read) {
            ctx.say(kCaption, quotes.error().message);
            return kFailed;
        }
        if (printed == 0)
            ctx.say(kCaption, none);
        s.GLO.QCL.clear();
        return kOk;
    }
    if (!readAll(quotes)) {
        ctx.say(kCaption, quotes.error().message);
        return kFailed;
    }
    if (quotes.rowCount() == 0)
        ctx.say(kCaption, none);
    for (int r = 0; r < quotes.rowCount(); ++r) {
        ctx.out << line(quotes, r) << '\n';
        quotes.select(r);
        ui::Browse &items = lists.items();
        if (!readAll(items)) {
            ctx.say(kCaption, items.error().message);
            return kFailed;
        }
        for (int i = 0; i < items.rowCount(); ++i)
            ctx.out << "  " << line(items, i) << '\n';
    }
    s.GLO.QCL.clear();
    return kOk;
}

RegisterCommand reg({"status", "status [--status S] [--criteria \"NAME=FROM..TO\"... | --criteria-set NOMBRE] [--overdue] [--items]",
                     "Lista las cotizaciones con su estado como las muestra la consulta de estado (S: All, All1 "
                     "o un código; por omisión All), \"Vencida\" las vencidas sin respuesta (solo esas con "
                     "--overdue); con --items, también sus items",
                     run});

} // namespace
} // namespace travo::batch
