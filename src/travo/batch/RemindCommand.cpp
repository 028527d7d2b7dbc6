// remind [--dry-run]: the requests of the signed-on company and warehouse
// past their answer-by date without a response mailed again to their
// suppliers (RequestReminders), each at most once a day, through the
// host's mail settings (COMPRAS.INI) and its outbox, whose waiting messages
// go first. It goes through the print launcher and its report, as a
// reprint does. With --dry-run it only lists what it would send and what
// it would skip. Exit 0 when it read (and stored) what it did, 1 otherwise.

#include "travo/batch/Command.h"
#include "travo/batch/ReportOptions.h"

#include "host/output/MailSettings.h"
#include "host/session/Session.h"
#include "platform/ui/Ini.h"
#include "travo/frame/Module.h"
#include "travo/printing/RequestReminders.h"

#include <memory>

namespace travo::batch {
namespace {

int run(CommandContext &ctx)
{
    const bool dryRun = ctx.args.flag("--dry-run");
    std::string error;
    if (!ctx.args.finish(&error))
        return ctx.usage(error);

    host::Session &s = ctx.session;
    std::unique_ptr<QGuiApplication> app = reportApplication();
    nameCompany(s, ctx.options.company);
    // No INI file of the module: nothing is kept for a next run here.
    Module module{""};
    module.setSeams(&ctx.seams);
    const ui::Ini hostSettings(host::hostSettingsPath());
    RequestReminders reminders(s, module, host::output::MailSettings::read(&hostSettings));
    const ReminderResult r = reminders.run(dryRun);
    // Nothing overdue, nothing waiting in the outbox: told, nothing printed.
    const bool nothing = r.ok && r.candidates.empty() &&
                         (!r.mail || (r.mail->waiting.sent.empty() && r.mail->waiting.kept == 0));
    if (nothing || !r.ok)
        ctx.say("Recordatorios", r.summary(dryRun));
    else
        ctx.out << (dryRun ? "remind --dry-run: " : "remind: ") << r.summary(dryRun) << '\n';
    return r.ok ? kOk : kFailed;
}

RegisterCommand reg({"remind", "remind [--dry-run]",
                     "Envía de nuevo a sus proveedores las solicitudes vencidas sin respuesta (una vez al día por "
                     "cotización); con --dry-run solo las lista",
                     run});

} // namespace
} // namespace travo::batch
