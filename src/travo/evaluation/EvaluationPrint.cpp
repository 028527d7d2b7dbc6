#include "travo/evaluation/EvaluationPrint.h"

#include "platform/report/Layout.h"
#include "platform/text/Text.h"
#include "platform/report/Report.h"
#include "travo/evaluation/EvaluationLayout.h"
#include "travo/reporting/ReportOutput.h"
#include "travo/frame/Exports.h"
#include "travo/frame/Module.h"

namespace travo {

ReportProfile EvaluationPrint::profile()
{
    return {exportOf("RptCTZev").security, "Report the CTZ",
            "#REPORT,AT(271,1323,10396,8490),PAPER(PAPER:USER,8500,11000)#DETAIL,AT(,,,146)",
            "Evaluación de Cotizaciones"};
}

EvaluationPrint::EvaluationPrint(host::Session &session, Module &module) : ReportRun(session, module) {}

EvaluationPrintResult EvaluationPrint::run()
{
    EvaluationPrintResult result;
    m_.STATUS = m_.STATUS_SAVED;
    ReportOutput out(s_, m_, profile());
    report::Report r(evaluation::layout());
    if (!open(out, r, result)) {
        if (result.outputFailed)
            result.evaluation.outcome = EvaluationResult::Outcome::Failed;
        return result;
    }
    out.setExportColumns(EvaluationReport::exportHeadings(), EvaluationReport::exportPictures());

    EvaluationReport evaluation(s_, m_.seams(), m_.STATUS.str());
    evaluation.setExportSink([&out](const std::string &line) { out.writeLine(line); });
    evaluation.setExportFieldsSink([&out](const std::vector<std::string> &fields) { out.addExportRow(fields); });
    evaluation.setProgress([&out](long done, long total) { return out.progress().step(done, total); });
    // Where the next band goes: an article whose rows go on over a page
    // break gets its header again at the top of the new page.
    int nextY = -1;
    r.setBandObserver([&nextY](int, const report::Band &band, const report::Values &, int y) {
        nextY = y + band.height;
    });
    const int bodyBottom = r.layout().bodyArea.bottom();
    bool inArticle = false;
    result.evaluation = evaluation.run([&](const EvaluationBand &band) {
        // The engine prints the article's header when the article changes.
        if (band.kind == EvaluationBand::Article) {
            inArticle = false;
            return;
        }
        const std::string name = evaluation::bandName(band);
        const report::Values values = evaluation::bandValues(band);
        if (inArticle && nextY >= 0 && nextY + r.layout().band(name).height > bodyBottom) {
            r.pageBreak();
            r.printBand("articleContinued", values);
        }
        r.print(name, values);
        inArticle = true;
    }, [&] {
        // The whole output under temporary names before any status changes;
        // the files are named once the statuses are stored.
        for (const TakenQuotation &q : evaluation.quotations())
            out.noteQuotation(q.NRO_CTZ.clipped());
        return write(out, r, result);
    });
    for (const host::output::QHLRow &h : out.exportHeaders())
        result.exportColumns.push_back(text::clip(h.NOMBRE.str()));
    result.exportRows = out.exportRowCount();

    using Outcome = EvaluationResult::Outcome;
    switch (result.evaluation.outcome) {
    case Outcome::NoQuotations:
    case Outcome::Refused:
        // Nothing is printed; the text export file stays as created.
        r.cancel();
        return result;
    case Outcome::Cancelled:
        out.finish(r, false);
        return result;
    case Outcome::Failed:
        // The output could not be written (or was cancelled meanwhile), or
        // the statuses not stored: no file is named.
        out.discard();
        if (out.progress().cancelled())
            result.evaluation.outcome = Outcome::Cancelled;
        return result;
    case Outcome::Evaluated:
    case Outcome::NotUpdated:
        break;
    }
    publish(out, r, result);
    return result;
}

} // namespace travo
