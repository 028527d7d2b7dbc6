/*
 * Runs the whole request print from within prepare() and reports to the caller, through the
 * response, whether it was printed.
 */
#include "travo/printing/rptCTZ.h"

#include "platform/report/ProgressWindow.h"
#include "travo/frame/Module.h"

#include <QPushButton>

namespace travo {

rptCTZ::rptCTZ(host::Session &s, Module &m) : Procedure(s, m) {}

bool rptCTZ::prepare()
{
    RequestPrint print(session(), module());
    // Set before run(), which calls it once the print has started; the button may be null.
    print.onStarted([this](QPushButton *cancel) {
        if (cancel) {
            registerControl(cancel, "?Progress:Cancel");
            // Alt+F11 in the progress window: the report's help document.
            if (auto *progress = qobject_cast<report::ProgressWindow *>(cancel->window()))
                progress->setHelp([this] { showHelp(); });
        }
        applyControlSecurity({"?Progress:Cancel"});
    });
    result_ = print.run();
    setResponse(result_->request.printed() ? ui::RequestCompleted : ui::RequestCancelled);
    // The print is over and the response set, so false ends the procedure without a window.
    return false;
}

TRAVO_REGISTER_PROCEDURE(rptCTZ)

} // namespace travo
