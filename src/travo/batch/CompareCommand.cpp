// compare (--from NRO --to NRO | --quotation NRO | --criteria "NAME=FROM..TO"... | --criteria-set NOMBRE)
//         [--best] [--award-best] [--xlsx FILE] [--pdf FILE] [--overwrite]:
// the comparison of offers (WinCTZcmp) headless: the table of the
// quotations of a range of numbers, of the requisitions of one quotation,
// or of the criteria, as text; --best adds the best offer of each article,
// --award-best awards it (the award confirmation's rights, one transaction)
// and prints what it changed; --xlsx and --pdf write the comparison (with
// the best chosen when asked) as the window's "Excel" and "PDF" do, an
// existing file refused without --overwrite. Exit 0 when the table was shown (and the
// award stored), 1 otherwise.

#include "travo/batch/Command.h"
#include "travo/batch/CriteriaOptions.h"
#include "travo/batch/QuotationKeys.h"
#include "travo/batch/QuotationNumber.h"
#include "travo/batch/ReportOptions.h"
#include "travo/batch/StopSignals.h"

#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "travo/comparison/Comparison.h"
#include "travo/comparison/ComparisonAward.h"
#include "travo/comparison/ComparisonExport.h"
#include "travo/comparison/ComparisonText.h"
#include "travo/rates/RateBook.h"

#include <optional>

namespace travo::batch {
namespace {

const char *const kCaption = "Comparación de ofertas";

int run(CommandContext &ctx)
{
    std::optional<std::string> from = ctx.args.value("--from");
    std::optional<std::string> to = ctx.args.value("--to");
    std::optional<std::string> quotation = ctx.args.value("--quotation");
    const bool best = ctx.args.flag("--best");
    const bool awardBest = ctx.args.flag("--award-best");
    std::optional<std::string> xlsx = ctx.args.value("--xlsx");
    std::optional<std::string> pdf = ctx.args.value("--pdf");
    const bool overwrite = ctx.args.flag("--overwrite");
    std::string error;
    bool criteria = false;
    if (!readCriteria(ctx, &criteria, &error) || !ctx.args.finish(&error))
        return ctx.usage(error);
    const int ways = int(criteria) + int(from || to) + int(quotation.has_value());
    if (ways != 1)
        return ctx.usage("compare lleva --from NRO --to NRO, o --quotation NRO, o uno o más --criteria, o "
                         "--criteria-set");
    if ((from || to) && (!from || !to))
        return ctx.usage("compare lleva --from NRO y --to NRO");
    if (quotation && text::clip(*quotation).empty())
        return ctx.usage("--quotation lleva un número de Cotización");
    if (quotation)
        quotation = quotationNumberArg(*quotation);
    if ((xlsx && xlsx->empty()) || (pdf && pdf->empty()))
        return ctx.usage("--xlsx y --pdf llevan el nombre de un archivo");
    for (const auto &[option, file] : {std::pair{"--xlsx", &xlsx}, std::pair{"--pdf", &pdf}})
        if (*file)
            if (std::string refusal = outputFileRefusal(option, **file, overwrite); !refusal.empty())
                return ctx.usage(refusal);
    if (awardBest && ctx.refuseReadOnly("compare --award-best no se ejecuta: no se adjudica nada"))
        return kFailed;

    host::Session &s = ctx.session;
    RateBook book;
    if (!RateBook::load(s.db(), &book, &error)) {
        ctx.say(kCaption, "no se pueden leer las tasas de cambio: " + error);
        return kFailed;
    }

    ComparisonSelection selection;
    if (criteria) {
        selection = ComparisonSelection::byCriteria(s.GLO.QCL);
    } else if (from) {
        selection = ComparisonSelection::range(*from, *to);
    } else {
        const std::string company = s.GLO.CIAUSR.clipped(), warehouse = s.GLO.BODEGA.clipped();
        const std::optional<std::vector<std::string>> found = quotationKeys(s, text::clip(*quotation), &error);
        if (!found) {
            ctx.say(kCaption, error);
            return kFailed;
        }
        const std::vector<std::string> &keys = *found;
        if (keys.size() != 1) {
            ctx.say(kCaption, keys.empty() ? "No existe la Cotización " + *quotation + " en la compañía " + company +
                                                 " bodega " + warehouse
                                           : "Hay " + std::to_string(keys.size()) + " Cotizaciones con el número " +
                                                 *quotation);
            return kFailed;
        }
        selection = ComparisonSelection::requisitionOf(keys[0]);
    }
    s.GLO.QCL.clear();

    ComparisonReader reader(s, ComparisonRates::of(book));
    std::optional<ComparisonTable> table = reader.read(selection);
    if (!table) {
        ctx.say(kCaption, reader.error());
        return kFailed;
    }
    if (table->columns.empty()) {
        std::string what = "No hay cotizaciones para comparar";
        if (selection.kind == ComparisonSelection::Kind::Range)
            what += " del " + selection.from + " al " + selection.to;
        ctx.say(kCaption, what + " en la compañía " + s.GLO.CIAUSR.clipped() + " bodega " + s.GLO.BODEGA.clipped());
        return kFailed;
    }
    ctx.out << comparisonText(*table);
    ComparisonChoice choice(*table);
    if (best || awardBest) {
        choice.chooseBest();
        ctx.out << "\n" << choiceText(choice);
    }
    // The files show the choice the award stores.
    if (xlsx) {
        if (!ComparisonExport::writeXlsx(choice, *xlsx, kCaption, &error)) {
            ctx.say(kCaption, error);
            return kFailed;
        }
        ctx.out << "Comparación escrita en " << *xlsx << "\n";
    }
    if (pdf) {
        std::unique_ptr<QGuiApplication> app = reportApplication();
        int pages = 0;
        if (!ComparisonExport::writePdf(choice, *pdf, kCaption, &error, &pages)) {
            ctx.say(kCaption, error);
            return kFailed;
        }
        ctx.out << "Comparación escrita en " << *pdf << " (" << pages << (pages == 1 ? " página)" : " páginas)") << "\n";
    }
    if (!awardBest)
        return kOk;

    // A signal ends the award told; its transaction is not committed.
    StopTold told(s.db());
    const ComparisonAwardResult result = ComparisonAward(s, ctx.seams).award(choice);
    if (!result.stored) {
        ctx.say(kCaption, result.text);
        return kFailed;
    }
    ctx.out << result.text << "\n";
    return kOk;
}

RegisterCommand reg({"compare",
                     "compare (--from NRO --to NRO | --quotation NRO | --criteria \"NAME=FROM..TO\"... | --criteria-set "
                     "NOMBRE) [--best] [--award-best] [--xlsx FILE] [--pdf FILE] [--overwrite]",
                     "Compara las ofertas de las cotizaciones por artículo y proveedor; con --award-best adjudica la "
                     "mejor de cada artículo; --xlsx y --pdf la escriben en un libro y en un PDF",
                     run});

} // namespace
} // namespace travo::batch
