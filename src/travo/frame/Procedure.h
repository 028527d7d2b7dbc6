#pragma once
// Procedure: the frame every window procedure of the module runs in.
//
// Procedure::Init() runs the opening steps around the procedure's hooks:
//   error manager's procedure name := securityName(); opening request :=
//   GlobalRequest; GlobalRequest := GlobalResponse := 0; procedure check
//   (ZUL.PROCESO := security name, O_VERIFI; refused -> Init returns
//   Notify: no tables, no window, no message); any-right flag;
//   openTables() (false -> Notify); buildWindow() (controls exist from
//   here); the cancel control ("?Close"/"?Cancel") closes with
//   RequestCancelled; prepare() (false -> the window does not open);
//   display() of the bound controls; openWindow(); Alt+F12 alerted;
//   windowOpened(); control security over securedControls(); Alt+F11
//   and F1 alerted and SetAlerts(); ready().
// Kill() closes the tables (closeTables()) when they were opened, puts the
// error manager's procedure name back and leaves the response in
// GlobalResponse.
//
// A procedure:
//   class BrwCTZadj : public Procedure {
//   public:
//       BrwCTZadj(host::Session &s, Module &m) : Procedure(s, m) {}
//   protected:
//       void buildWindow() override;                 // title, controls, layout
//       std::vector<std::string> securedControls() const override {
//           return {"?CTZ:NRO_CTZ", "?Select", "?CTZ:IDTERCERO", "?Button5", "?Button4", "?Close"};
//       }
//       ui::Level TakeAccepted(const ui::Event &e) override;   // call Procedure::TakeAccepted
//   };
//   TRAVO_REGISTER_PROCEDURE(BrwCTZadj)   // in namespace travo, in the .cpp
//
// Its security name (rights, help document, control security, the error
// manager's procedure name, its place kept for the user) is the one of its
// row in the export list (travo/frame/Exports.h), which the registry found
// for the class; a procedure outside that list (a test's) names it itself.
//
// Window events: Procedure::TakeWindowEvent handles F1 and Alt+F11 (help
// document, O_TRAERTF) and, when helpKeysOnly() is false, Alt+F12 (security
// definition) after the base handling. Derived handlers call it first.

#include "host/security/Security.h"
#include "host/session/Session.h"
#include "platform/ui/WindowManager.h"
#include "travo/frame/Registry.h"

#include <memory>
#include <string>
#include <vector>

namespace travo {

class Module;

class Procedure : public ui::WindowManager {
public:
    // A procedure of the export list: its row is the registry's for the class.
    Procedure(host::Session &session, Module &module);
    // A procedure outside the export list, under the security name given.
    Procedure(host::Session &session, Module &module, std::string securityName);
    ~Procedure() override;

    host::Session &session() { return session_; }
    Module &module() { return module_; }
    host::Security &security() { return *security_; }
    // Throws std::logic_error for a class built without a name that has no
    // export row (not registered, or registered under a name not exported).
    const std::string &securityName() const;

    ui::Level Init() override;
    ui::Level Kill() override;
    ui::Level TakeWindowEvent(const ui::Event &e) override;
    db::Connection *connection() override { return &session_.db(); }

    // Frame state.
    uint8_t openingRequest() const { return request_; }
    uint8_t anyRight() const { return anyRight_; }
    const std::string &procedureRights() const { return procedureRights_; }
    const host::ControlQueue &controlsQueue() const { return controlsQueue_; }
    host::FieldQueue &fieldsQueue() { return fieldsQueue_; }
    bool tablesOpened() const { return tablesOpened_; }
    // The security name with each ":" made "_" ("travo:Name" -> "travo_Name").
    std::string helpDocument() const;
    // False when the procedure check refused the window.
    bool allowed() const { return allowed_; }

    // The request a called procedure gets: `request` when the any-right
    // flag is not zero, View (6) otherwise.
    uint8_t requestFor(uint8_t request) const;
    // Calls another procedure of the module in this session with
    // requestFor(request) in GlobalRequest; returns its GlobalResponse.
    int callProcedure(const std::string &name, uint8_t request);
    // Calls a host lookup (module.hostLookup) with the request as given.
    ui::LookupResult lookup(const std::string &name, uint8_t request = ui::Request::Select,
                            const std::string &argument = {});

    // The control security of opening, exposed for the procedures that run
    // it over a list of their own (the reports' cancel button).
    void applyControlSecurity(const std::vector<std::string> &controls);
    // Alt+F12's security definition (question, O_VERIFI "ZUL045", ZUL045).
    void defineSecurity();
    // Alt+F11's help document.
    void showHelp();

protected:
    // Hooks, in the order Init calls them.
    virtual bool openTables() { return true; }
    virtual void buildWindow() {}
    virtual bool prepare() { return true; }
    virtual void windowOpened() {}
    virtual std::vector<std::string> securedControls() const { return {}; }
    virtual void ready() {}
    virtual void closeTables() {}
    // The reports offer Alt+F11 only.
    virtual bool helpKeysOnly() const { return false; }

private:
    host::Session &session_;
    Module &module_;
    mutable std::string securityName_;   // from the export row, on first use (the class is known then)
    std::unique_ptr<host::Security> security_;
    std::string previousProcedureName_;
    uint8_t request_ = 0;
    uint8_t anyRight_ = 0;
    std::string procedureRights_;
    host::ControlQueue controlsQueue_;
    host::FieldQueue fieldsQueue_;
    bool tablesOpened_ = false;
    bool allowed_ = false;
    bool nameSet_ = false;
};

} // namespace travo
