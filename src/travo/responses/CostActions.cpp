/*
 * Decides which of the three cost-line requests the user may make, and runs them. hideButtons()
 * has to come before bindActions(), which looks at the hidden buttons and stores its verdict in
 * bound_; run() then checks bound_ for buttons and pop-up menu alike.
 */
#include "travo/responses/CostActions.h"

#include "platform/ui/Browse.h"
#include "travo/frame/Procedure.h"

#include <QAction>
#include <QKeySequence>
#include <QTableView>

namespace travo {

namespace {
// Position i means the same request in both arrays, in bound_ and popup_, and in the local rights
// arrays.
const char *const kButtons[] = {"?Insert", "?Change", "?Delete"};
const uint8_t kRequests[] = {ui::Request::Insert, ui::Request::Change, ui::Request::Delete};
} // namespace

CostActions::CostActions(Procedure &procedure, ui::Browse &costs, QTableView *list)
    : QObject(&procedure), p_(procedure), costs_(costs), list_(list)
{
}

int CostActions::index(uint8_t request)
{
    for (int i = 0; i < 3; ++i)
        if (kRequests[i] == request)
            return i;
    return -1;
}

void CostActions::hideButtons()
{
    const host::SecurityGlobals &zul = p_.session().ZUL;
    const bool rights[] = {zul.A_ADI != 0, zul.A_MOD != 0, zul.A_BOR != 0};
    if (p_.anyRight() == 0)
        return;
    for (int i = 0; i < 3; ++i)
        if (!rights[i])
            p_.hide(kButtons[i]);
}

void CostActions::bindActions(bool bound)
{
    const host::SecurityGlobals &zul = p_.session().ZUL;
    const bool rights[] = {zul.A_ADI != 0, zul.A_MOD != 0, zul.A_BOR != 0};
    bool anyHidden = false, anyLacking = false;
    for (int i = 0; i < 3; ++i) {
        const bool hidden = p_.isHidden(kButtons[i]);
        anyHidden = anyHidden || hidden;
        anyLacking = anyLacking || !rights[i];
        // With the any-right flag set and rights 1, 0, 1, Change is hidden and bound_ becomes
        // true, false, true. With the flag 0 and no rights, visible buttons are still bound, yet
        // anyLacking keeps the pop-up from being built.
        bound_[i] = bound && !hidden && (p_.anyRight() == 0 || rights[i]);
    }
    if (!bound || anyHidden || anyLacking || !list_)
        return;
    const QString texts[] = {"&Insertar", "&Cambiar", "&Borrar"};
    const QKeySequence keys[] = {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_Return),
                                 QKeySequence(Qt::Key_Delete)};
    for (int i = 0; i < 3; ++i) {
        auto *a = new QAction(texts[i], list_);
        a->setObjectName(QString(kButtons[i]) + ":POPUP");
        a->setShortcut(keys[i]);
        // The keys act only while the list itself has the focus, so Delete pressed in another
        // control does not start a deletion.
        a->setShortcutContext(Qt::WidgetShortcut);
        const uint8_t request = kRequests[i];
        connect(a, &QAction::triggered, this, [this, request] { run(request); });
        list_->addAction(a);
        popup_[i] = a;
    }
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool CostActions::actionBound(uint8_t request) const
{
    const int i = index(request);
    return i >= 0 && bound_[i];
}

bool CostActions::hasPopup() const
{
    return popup_[0] != nullptr;
}

int CostActions::run(uint8_t request)
{
    // actionBound() must be tested first: for an unknown request index() gives -1, which would
    // read outside kButtons.
    if (!actionBound(request) || p_.isDisabled(kButtons[index(request)]))
        return 0;
    // Insert needs no selected line; change and delete load theirs into the buffer for the form.
    if (request != ui::Request::Insert) {
        if (!costs_.hasSelection())
            return 0;
        costs_.updateBuffer();
    }
    const int response = p_.callProcedure("FrmCTZC", request);
    costs_.reload();
    return response;
}

} // namespace travo
