#pragma once
// The insert, change and delete actions of a cost list (?Insert, ?Change,
// ?Delete and the list's pop-up menu), which run FrmCTZC on the list's
// selected line of the quotation in the CTZ buffer.
//
// By rights: when the any-right flag is not zero, a button is hidden
// unless the user holds its right (hideButtons, before control security);
// afterwards (bindActions) an action is withdrawn for a right the user
// lacks or a hidden button, and the pop-up menu is removed when any button
// is hidden or any right lacking. With the any-right flag zero the buttons
// stay and FrmCTZC opens for view only.

#include <QObject>

#include <array>

class QAction;
class QTableView;

namespace ui { class Browse; }

namespace travo {

class Procedure;

class CostActions : public QObject {
public:
    CostActions(Procedure &procedure, ui::Browse &costs, QTableView *list);

    void hideButtons();
    // `bound` false: the buttons get no action (the window is for view).
    void bindActions(bool bound);

    // Runs FrmCTZC with the request (insert, change or delete) unless the
    // action is withdrawn; the list is reloaded afterwards. Returns the
    // form's response, 0 when it did not run.
    int run(uint8_t request);
    bool actionBound(uint8_t request) const;
    bool hasPopup() const;

private:
    static int index(uint8_t request);
    Procedure &p_;
    ui::Browse &costs_;
    QTableView *list_;
    std::array<bool, 3> bound_{false, false, false};
    std::array<QAction *, 3> popup_{nullptr, nullptr, nullptr};
};

} // namespace travo
