#include "travo/evaluation/RptCTZev.h"

#include "platform/report/ProgressWindow.h"
#include "travo/frame/Module.h"

#include <QPushButton>

namespace travo {

RptCTZev::RptCTZev(host::Session &s, Module &m) : Procedure(s, m) {}

bool RptCTZev::prepare()
{
    EvaluationPrint print(session(), module());
    // The progress window's Cancel is the one control with rights.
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
    setResponse(result_->evaluation.evaluated() ? ui::RequestCompleted : ui::RequestCancelled);
    // The report runs here; no window of its own opens.
    return false;
}

TRAVO_REGISTER_PROCEDURE(RptCTZev)

} // namespace travo
