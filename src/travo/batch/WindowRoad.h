#pragma once
// The windows a batch command stands for, and the rights they check before
// anything is stored.
//
// A command goes through the windows a user would open for the same work,
// in that order: "answer 00000001 --item 0001 ..." is the responses browse
// (BrwCTZrpt), its item button "?Button4", then the item form (FrmCTZIrpt)
// opened for change, its entries and its "?OK". RoadCheck runs the checks
// those windows run, in this order:
//   1. the procedure check (O_VERIFI) of every window; the refusal is the
//      security library's own message;
//   2. the rights of the request each window is opened with: a window
//      called by one whose any-right flag is zero opens for view only and
//      stores nothing; a form that stores needs its add, change or delete
//      right (ZUL.A_ADI, A_MOD, A_BOR); a window that hides a button
//      without a right (when it holds any right) hides it here too;
//   3. control security (LEERSPR, LEERSCC for the user's group) over the
//      controls the command presses or types into: level "1" hides or
//      disables the control, "2" disables it in a window opened for change;
//      a rights read the database failed refuses as well.
// A refusal names the window and what was refused; the command does not
// run. After the checks ZUL holds the rights of the road's last window,
// the one that stores.
//
// Field-level security (LEERSFL / LEERSFC: disabled, hidden, change-only
// and required fields) belongs to the form and is the command's to apply
// after these checks, over the entries of road.back() (RoadControl::entry).

#include "host/security/Security.h"
#include "host/session/Session.h"
#include "platform/ui/Seams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace travo::batch {

enum class FormRight { None, Add, Change, Delete };

struct RoadControl {
    std::string name;     // as the window lists it for control security: "?Button4", "?CTZI:Q_OFRECIDA"
    std::string label;    // the button's text ("Borrar"); empty for an entry
    bool entry() const { return label.empty(); }
};

struct RoadWindow {
    std::string procedure;                // the class ("SlcOCPrev"); its security name comes from the exports
    uint8_t request = 0;                  // asked of it by its caller (the window before); 0 from the menu
    FormRight stores = FormRight::None;   // the right its storing needs
    FormRight shows = FormRight::None;    // the right without which it hides the button pressed (having any right)
    std::vector<RoadControl> controls;    // pressed or typed into
};

using WindowRoad = std::vector<RoadWindow>;

// The security name of a procedure of the module, by class ("SlcOCPrev"),
// from its export row; throws std::logic_error for an unknown one.
std::string securityNameOf(const std::string &procedure);

class RoadCheck {
public:
    RoadCheck(host::Session &session, host::Security &security, ui::Seams &seams)
        : session_(session), security_(security), seams_(seams) {}

    // True when every window of the road lets the command through.
    bool enter(const WindowRoad &road);

private:
    bool refuse(const std::string &caption, const std::string &text);

    host::Session &session_;
    host::Security &security_;
    ui::Seams &seams_;
};

} // namespace travo::batch
