#pragma once
// ZUL045: the rights editor of one procedure (the one in ZUL.PROCESO of
// the application ZUL.APLICACION), over the controls and fields its window
// submitted. For the chosen group it edits the procedure rights, the
// control-security switch, each control's right, each field's rights and
// the field-security switches of their tables; "Aceptar" stores every
// group edited (SecurityStore), "Cancelar" stores nothing.
//
// Controls: "?GRUPO" (group combo, first entry blank = every group),
// "?EJECUTAR", "?A_ADI", "?A_MOD", "?A_BOR", "?A_VERONLY", "?CTLSEG"
// (check boxes), "?LISTCTL" (table: control, right combo named
// "?RIGHT:" + control name), "?LISTCMP" (table: field, table, prompt,
// five flags), "?LISTTBL" (table: table, apply, use group, close), "?OK",
// "?Cancel".

#include "host/security/SecurityStore.h"
#include "platform/ui/WindowManager.h"

#include <map>

class QComboBox;
class QTableWidget;

namespace host {

class Zul045Window : public ui::WindowManager {
public:
    Zul045Window(Session &session, ui::Seams &seams, ControlQueue controls, FieldQueue fields,
                 QWidget *parent = nullptr);

    ui::Level Init() override;
    ui::Level TakeAccepted(const ui::Event &e) override;
    db::Connection *connection() override { return &session_.db(); }

    // The right combo's choices, in order: none, hide, disable, disable on change.
    static const std::vector<std::pair<std::string, std::string>> &rightChoices();   // (nivel+modo, text)

    // The rights as edited so far for the group shown.
    const ProcedureSecurity &current();

private:
    void build();
    void showGroup(const std::string &group);
    void takeScreen();

    Session &session_;
    ControlQueue controlsQueue_;
    FieldQueue fieldsQueue_;
    SecurityStore store_;
    std::string application_;
    std::string procedure_;
    std::map<std::string, ProcedureSecurity> edited_;
    std::string group_;
    QComboBox *groupBox_ = nullptr;
    QTableWidget *controls_ = nullptr;
    QTableWidget *fields_ = nullptr;
    QTableWidget *tables_ = nullptr;
    bool loading_ = false;
};

} // namespace host
