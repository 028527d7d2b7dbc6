// print-requests [--reprint] [--criteria "NAME=FROM..TO"]... [--page-per-quotation]
//                [--format CODE] [--pdf FILE] [--export FILE] [--email] [--overwrite]:
// WinRptCTZfmto's "Aceptar" headless: first printing (blank status) or a
// reprint (status "1" and above), the criteria, the request report rptCTZ
// or the format library CODE, output to a PDF file and/or the text export
// file (FILE.syt) and/or each request mailed to its supplier (--email,
// through the host's mail settings, COMPRAS.INI), then the marking of the
// printed quotations (mailed: those sent or kept in the outbox). The
// report's messages go to standard error. Exit 0 when something was
// printed, 1 otherwise.

#include "travo/batch/Command.h"
#include "travo/batch/ReportOptions.h"
#include "travo/batch/StopSignals.h"

#include "travo/batch/CriteriaOptions.h"

#include "host/output/MailSettings.h"
#include "host/session/Session.h"
#include "platform/ui/Ini.h"
#include "travo/frame/Module.h"
#include "travo/printing/RequestLauncher.h"
#include "travo/printing/RequestPrint.h"

#include <QFileInfo>

#include <memory>

namespace travo::batch {
namespace {

// Cancels the report once a stop signal was noted.
class SignalCancel : public report::Progress {
public:
    bool step(long, long) override { return !cancelled(); }
    void setText(const std::string &, const std::string &) override {}
    bool cancelled() const override { return StopSignals::received() != 0; }
};

int run(CommandContext &ctx)
{
    const bool reprint = ctx.args.flag("--reprint");
    const bool pagePerQuotation = ctx.args.flag("--page-per-quotation");
    std::optional<std::string> format = ctx.args.value("--format");
    std::optional<std::string> pdf = ctx.args.value("--pdf");
    std::optional<std::string> exportFile = ctx.args.value("--export");
    const bool overwrite = ctx.args.flag("--overwrite");
    const bool email = ctx.args.flag("--email");
    std::string error;
    bool criteria = false;
    if (!readCriteria(ctx, &criteria, &error) || !ctx.args.finish(&error))
        return ctx.usage(error);
    if ((pdf && pdf->empty()) || (exportFile && exportFile->empty()))
        return ctx.usage("--pdf y --export llevan el nombre de un archivo");
    if (format && format->empty())
        return ctx.usage("--format lleva el código de un formato");
    if (format && pdf && exportFile)
        return ctx.usage("con --format, la salida es --pdf o --export, no ambas");
    if (format && email)
        return ctx.usage("--email no va con --format: el formato imprime las solicitudes por sí mismo");
    if (!pdf && !exportFile && !email)
        return ctx.usage("print-requests lleva --pdf ARCHIVO, --export ARCHIVO y/o --email");
    if (std::string refusal = outputFilesRefusal(pdf, exportFile, overwrite); !refusal.empty())
        return ctx.usage(refusal);

    host::Session &s = ctx.session;
    // The rights of the print window and of the report it runs are checked
    // before the command runs (the command table).

    std::unique_ptr<QGuiApplication> app = reportApplication();
    nameCompany(s, ctx.options.company);
    if (!criteria)
        s.GLO.QCL.clear();
    s.GLO.SALTORPMTO = pagePerQuotation ? 1 : 0;
    // No INI file: the device comes from the options and nothing is kept
    // for a next run in the current folder.
    Module module{""};
    module.setSeams(&ctx.seams);

    const ui::DeviceChoice device = reportDevice(pdf, exportFile);
    const std::string alsoPdf = exportFile && pdf ? *pdf : std::string();
    ctx.seams.device = device;

    RequestLauncher launcher(s, module);
    launcher.setPrintMode(reprint);
    launcher.buildFilter(criteria);
    RequestPrintResult printed;
    int stoppedBy = 0;
    LaunchResult r = launcher.accept(format.value_or(""), [&] {
        RequestPrint print(s, module);
        if (!alsoPdf.empty())
            print.alsoPdf(alsoPdf);
        if (email) {
            const ui::Ini hostSettings(host::hostSettingsPath());
            print.mailRequests(host::output::MailSettings::read(&hostSettings), true);
        }
        // SIGTERM, SIGINT or SIGHUP while the report is drawn or written
        // cancel it (no file named); noted once it is out, nothing is marked.
        StopSignals stop;
        SignalCancel cancel;
        print.setProgress(&cancel);
        printed = print.run();
        stoppedBy = StopSignals::received();
        return printed.request.printed() && stoppedBy == 0;
    });
    s.GLO.QCL.clear();
    if (stoppedBy != 0) {
        ctx.say("travo-batch", "Proceso detenido por la señal " + StopSignals::name(stoppedBy) +
                                   "; no se marcó ninguna cotización");
        return StopSignals::exitCode(stoppedBy);
    }
    if (!r.printed)
        return kFailed;
    if (format)
        ctx.out << "Formato " << r.format.procedure << " (" << r.format.library << ") impreso";
    else
        ctx.out << printed.request.quotations << " cotizaciones impresas, " << printed.request.items << " items";
    ctx.out << "; " << r.marked << (r.marked == 1 ? " cotización marcada Impresa" : " cotizaciones marcadas Impresa");
    if (r.unmarked > 0)
        ctx.out << "; " << r.unmarked
                << (r.unmarked == 1 ? " cotización no se pudo marcar Impresa" : " cotizaciones no se pudieron marcar Impresa");
    if (format && pdf && !exportFile && QFileInfo::exists(QString::fromStdString(*pdf)))
        ctx.out << "; PDF: " << *pdf;
    // A format library may leave the text export unwritten: not claimed then.
    const QFileInfo syt(QString::fromStdString(device.path + ".syt"));
    const bool exportMissing = format && exportFile && (!syt.exists() || syt.size() == 0);
    ui::DeviceChoice shown = device;
    if (exportMissing)
        shown.destination.clear();
    ctx.out << writtenFiles(printed.pdfFile, printed.pages, shown);
    if (printed.mail)
        ctx.out << "; " << printed.mail->summary("; ");
    ctx.out << '\n';
    if (exportMissing) {
        ctx.say("Imprimir", "El formato " + r.format.procedure + " no escribió la exportación " + device.path + ".syt");
        return kFailed;
    }
    // Printed but not marked (the marking stores all or none): a new run
    // prints them again.
    // Mailed and none went to its supplier: nothing was done (nothing marked).
    if (printed.mail && printed.mail->handed().empty())
        return kFailed;
    return r.unmarked > 0 ? kFailed : kOk;
}

RegisterCommand reg({"print-requests",
                     "print-requests [--reprint] [--criteria \"NAME=FROM..TO\"... | --criteria-set NOMBRE] [--page-per-quotation] "
                     "[--format CODE] [--pdf FILE] [--export FILE] [--email] [--overwrite]",
                     "Imprime las solicitudes de cotización (solo las de estado blanco, o con --reprint las ya "
                     "impresas) a PDF y/o archivo de texto, o envía cada una a su proveedor (--email), y las marca "
                     "Impresa",
                     run});

} // namespace
} // namespace travo::batch
