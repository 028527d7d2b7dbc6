// evaluate (--from NRO --to NRO | --criteria "NAME=FROM..TO"...) [--pdf FILE] [--export FILE] [--overwrite]:
// WinRptCTZev's "Aceptar" headless: the launcher's filter over the range or
// the criteria, the comparison report RptCTZev to a PDF file and/or the
// text export file (FILE.syt; a FILE ending in ".syt" is taken as it is),
// and the status updates. The report's messages go to standard error.
// Exit 0 when quotations were evaluated, 1 otherwise.

#include "travo/batch/Command.h"
#include "travo/batch/QuotationNumber.h"
#include "travo/batch/ReportOptions.h"

#include "travo/batch/CriteriaOptions.h"

#include "host/session/Session.h"
#include "travo/evaluation/EvaluationFilter.h"
#include "travo/evaluation/EvaluationPrint.h"
#include "travo/frame/Module.h"


#include <memory>

namespace travo::batch {
namespace {

int run(CommandContext &ctx)
{
    std::optional<std::string> from = ctx.args.value("--from");
    std::optional<std::string> to = ctx.args.value("--to");
    std::optional<std::string> pdf = ctx.args.value("--pdf");
    std::optional<std::string> exportFile = ctx.args.value("--export");
    const bool overwrite = ctx.args.flag("--overwrite");
    std::string error;
    bool criteria = false;
    if (!readCriteria(ctx, &criteria, &error) || !ctx.args.finish(&error))
        return ctx.usage(error);
    if (criteria == (from || to))
        return ctx.usage("evaluate lleva --from NRO --to NRO, o uno o más --criteria, o --criteria-set");
    if (!criteria && (!from || !to))
        return ctx.usage("evaluate lleva --from NRO y --to NRO");
    if ((pdf && pdf->empty()) || (exportFile && exportFile->empty()))
        return ctx.usage("--pdf y --export llevan el nombre de un archivo");
    if (from)
        from = quotationNumberArg(*from);
    if (to)
        to = quotationNumberArg(*to);
    if (std::string refusal = outputFilesRefusal(pdf, exportFile, overwrite); !refusal.empty())
        return ctx.usage(refusal);

    std::unique_ptr<QGuiApplication> app = reportApplication();
    host::Session &s = ctx.session;
    nameCompany(s, ctx.options.company);
    // No INI file: the device comes from the options and nothing is kept
    // for a next run in the current folder.
    Module module{""};
    module.setSeams(&ctx.seams);
    if (!criteria)
        s.GLO.QCL.clear();
    module.STATUS = criteria ? "All1" : "2";
    module.STATUS_SAVED =
        prepareEvaluationFilter(s, module.STATUS, criteria, from.value_or(""), to.value_or(""));

    const ui::DeviceChoice device = reportDevice(pdf, exportFile);
    EvaluationPrint print(s, module);
    if (exportFile && pdf)
        print.alsoPdf(*pdf);
    ctx.seams.device = device;
    EvaluationPrintResult r = print.run();
    s.GLO.QCL.clear();
    if (!r.evaluation.evaluated())
        return kFailed;
    ctx.out << r.evaluation.quotations << " cotizaciones evaluadas, " << r.evaluation.rows << " filas de artículos, "
            << r.evaluation.itemsUpdated << " items y " << r.evaluation.quotationsUpdated
            << " cotizaciones pasan a Evaluada";
    ctx.out << writtenFiles(r.pdfFile, r.pages, device);
    if (!pdf && !exportFile)
        ctx.out << "; el reporte no se guardó (para guardarlo use --pdf ARCHIVO o --export ARCHIVO)";
    ctx.out << '\n';
    return kOk;
}

RegisterCommand reg({"evaluate",
                     "evaluate (--from NRO --to NRO | --criteria \"NAME=FROM..TO\"... | --criteria-set NOMBRE) [--pdf FILE] [--export FILE] "
                     "[--overwrite]",
                     "Evalúa las cotizaciones respondidas: imprime la comparación de ofertas (PDF y/o archivo de "
                     "texto) y las pasa a Evaluada",
                     run});

} // namespace
} // namespace travo::batch
