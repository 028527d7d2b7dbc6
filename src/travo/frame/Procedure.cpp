/*
 * Runs a window procedure from opening to closing around the hooks its class overrides. Init()
 * takes the request from the session, checks rights, opens tables and window, and Kill() undoes
 * what was reached and leaves the response in the session. The session's GlobalRequest and
 * GlobalResponse carry control between a caller and the procedure it calls, so both are set just
 * before each call and read right after it. The ZUL globals are shared in the same way, which is
 * why rights are copied out of them early.
 */
#include "travo/frame/Procedure.h"

#include "platform/text/Text.h"
#include "travo/frame/Exports.h"
#include "travo/frame/Module.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace travo {

Procedure::Procedure(host::Session &session, Module &module)
    : ui::WindowManager(module.seams()), session_(session), module_(module), security_(module.security(session))
{
}

Procedure::Procedure(host::Session &session, Module &module, std::string securityName)
    : ui::WindowManager(module.seams()), session_(session), module_(module),
      securityName_(std::move(securityName)), security_(module.security(session))
{
}

Procedure::~Procedure() = default;

// The name is looked up on first use and then kept. The lookup goes by typeid(*this), which names
// the derived class only once its constructor is running, so a base constructor must not call
// this.
const std::string &Procedure::securityName() const
{
    if (securityName_.empty()) {
        const Export *row = ProcedureRegistry::global().exportOf(typeid(*this));
        if (!row) {
            int status = 0;
            // __cxa_demangle allocates with malloc, hence std::free as the deleter; it gives null
            // on failure, and the raw type name is then reported.
            std::unique_ptr<char, void (*)(void *)> name(
                abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
            throw std::logic_error(std::string("procedure without a row in the export list: ") +
                                   (name ? name.get() : typeid(*this).name()));
        }
        securityName_ = row->security;
    }
    return securityName_;
}

ui::Level Procedure::Init()
{
    // Each window comes back where its user left it, under its procedure's name.
    std::string place = securityName();
    // "travo:WinGenOCP" is kept as "WinGenOCP"; a name without a colon is used whole.
    if (const std::size_t colon = place.find(':'); colon != std::string::npos)
        place = place.substr(colon + 1);
    keepPlaceIn(session_.userSettings, place);
    ui::ErrorManager &errors = module_.errors();
    previousProcedureName_ = errors.procedureName();
    errors.setProcedureName(securityName());
    // Set before the first early return, so Kill() puts the previous name back even when the
    // opening is refused.
    nameSet_ = true;
    request_ = session_.GlobalRequest;
    if (ui::WindowManager::Init() != ui::Level::Benign)
        return ui::Level::Notify;
    // Cleared only after request_ has its copy, so this window's request does not linger in the
    // session for whatever runs next.
    session_.GlobalRequest = 0;
    session_.GlobalResponse = 0;

    host::SecurityGlobals &zul = session_.ZUL;
    zul.PROCESO = securityName();
    allowed_ = security_->O_VERIFI(zul.USUARIO.clipped(), zul.APLICACION.clipped(), securityName());
    if (!allowed_) {
        setResponse(ui::RequestCancelled);
        return ui::Level::Notify;
    }
    // Summed right after O_VERIFI, while ZUL still holds this procedure's rights. One non-zero
    // flag normally makes the sum non-zero, and requestFor() depends on that.
    anyRight_ = uint8_t(zul.A_ADI + zul.A_MOD + zul.A_BOR + zul.A_VERONLY);

    if (!openTables())
        return ui::Level::Notify;
    // Reached only when openTables() succeeded. Kill() does not call closeTables() after a
    // failure, so an openTables() that fails midway has to release what it opened itself.
    tablesOpened_ = true;
    buildWindow();
    // A cancel control chosen by buildWindow() is kept; otherwise "?Close" is preferred over
    // "?Cancel".
    if (cancelControl().empty()) {
        if (control("?Close"))
            setCancelControl("?Close");
        else if (control("?Cancel"))
            setCancelControl("?Cancel");
    }
    if (!prepare())
        return ui::Level::Notify;
    display();
    openWindow();
    if (!helpKeysOnly())
        alert(ui::Key::AltF12);
    windowOpened();
    // Runs after windowOpened(), so a control that hook enables or shows can still be disabled or
    // hidden by the stored rights.
    applyControlSecurity(securedControls());
    alert(ui::Key::AltF11);
    alert(ui::Key::F1);
    SetAlerts();
    ready();
    return ui::Level::Benign;
}

ui::Level Procedure::Kill()
{
    ui::WindowManager::Kill();
    if (tablesOpened_) {
        closeTables();
        tablesOpened_ = false;
    }
    if (nameSet_) {
        module_.errors().setProcedureName(previousProcedureName_);
        nameSet_ = false;
    }
    // Written last, after the tables are closed, because callProcedure() returns this value to the
    // caller.
    session_.GlobalResponse = uint8_t(response());
    return ui::Level::Benign;
}

// Each control is queued even when the procedure has no control security in force, since
// defineSecurity() hands this queue to ZUL045. The queue is rebuilt on every call, so a second
// call replaces the first list.
void Procedure::applyControlSecurity(const std::vector<std::string> &controls)
{
    host::SecurityGlobals &zul = session_.ZUL;
    std::string application = zul.APLICACION.clipped();
    controlsQueue_.clear();
    procedureRights_ = text::fit(security_->LEERSPR(application, securityName()), 1);
    bool apply = procedureRights_ == "1";
    for (const std::string &name : controls) {
        host::ControlQueueRow row;
        row.NOMBRECONTROL = name;
        controlsQueue_.push_back(row);
        if (!apply)
            continue;
        std::string rights = text::fit(security_->LEERSCC(application, securityName(), name, zul.GRUPO.clipped(), 1), 2);
        // The first character is the level and the second the mode. "1D" disables the control and
        // "1" with another mode hides it; "2" with a non-blank mode disables it, but only when the
        // window was opened for Change.
        std::string level = text::sub(rights, 1, 1), mode = text::sub(rights, 2, 1);
        if (level == "1") {
            if (text::upper(mode) == "D")
                disable(name);
            else
                hide(name);
        } else if (level == "2" && request_ == ui::Request::Change) {
            if (mode != " ")
                disable(name);
        }
    }
}

ui::Level Procedure::TakeWindowEvent(const ui::Event &e)
{
    // The base handling comes first, and its level is returned for every event not taken here.
    ui::Level level = ui::WindowManager::TakeWindowEvent(e);
    if (e.kind != ui::EventKind::AlertKey)
        return level;
    if (e.key == ui::Key::AltF11 || e.key == ui::Key::F1) {
        showHelp();
        return ui::Level::Notify;
    }
    if (e.key == ui::Key::AltF12 && !helpKeysOnly()) {
        defineSecurity();
        return ui::Level::Notify;
    }
    return level;
}

std::string Procedure::helpDocument() const
{
    std::string doc = securityName();
    for (char &c : doc)
        if (c == ':')
            c = '_';
    return text::left(doc, 255);
}

void Procedure::showHelp()
{
    std::string doc = text::clip(helpDocument());
    if (doc.empty())
        return;
    security_->O_TRAERTF(doc, session_.ZUL.APLICACION.clipped(), "TRAVO", securityName());
}

void Procedure::defineSecurity()
{
    host::SecurityGlobals &zul = session_.ZUL;
    std::string caption = text::upper("TRAVO") + " VERSION " + zul.CNFOPCION.clipped();
    // Only Yes goes on; Cancel leaves ZUL untouched.
    ui::Button answer = seams().message("Define Seguridad en TRAVO| para el Procedimiento :| ? " + securityName(),
                                        caption, ui::Icon::Information, ui::Yes | ui::Cancel);
    if (answer != ui::Yes)
        return;
    zul.PROCESO = securityName();
    // O_VERIFI sets the ZUL rights of what it checks; this window keeps its own.
    uint8_t rights[] = {zul.A_ADI, zul.A_MOD, zul.A_BOR, zul.A_VERONLY};
    bool may = security_->O_VERIFI(zul.USUARIO.clipped(), zul.APLICACION.clipped(), "ZUL045");
    if (may)
        security_->ZUL045(controlsQueue_, fieldsQueue_);
    zul.A_ADI = rights[0];
    zul.A_MOD = rights[1];
    zul.A_BOR = rights[2];
    zul.A_VERONLY = rights[3];
}

uint8_t Procedure::requestFor(uint8_t request) const
{
    // With no right at all, an Insert or Change request reaches the called form as View.
    return anyRight_ != 0 ? request : ui::Request::View;
}

int Procedure::callProcedure(const std::string &name, uint8_t request)
{
    session_.GlobalRequest = requestFor(request);
    // Preset to cancelled, so the caller reads a refusal if the seam never runs the procedure.
    // When it runs, its Kill() overwrites this.
    session_.GlobalResponse = ui::RequestCancelled;
    seams().callProcedure(name, [this, &name] { runProcedure(name, session_, module_); });
    return session_.GlobalResponse;
}

ui::LookupResult Procedure::lookup(const std::string &name, uint8_t request, const std::string &argument)
{
    // Host lookups get the request as asked (4, select): the any-right flag
    // limits the module's own forms, not choosing a catalogue row.
    session_.GlobalRequest = request;
    session_.GlobalResponse = ui::RequestCancelled;
    const Module::HostLookup *host = module_.hostLookup(name);
    ui::LookupResult result = seams().lookup(name, [this, host, &argument] {
        // A name the module has no lookup for gives a null pointer, answered as Cancelled.
        return host ? (*host)(session_, argument) : ui::LookupResult::Cancelled;
    });
    // The response is derived from the result, replacing whatever the lookup itself left in the
    // session.
    session_.GlobalResponse = result == ui::LookupResult::Completed ? ui::RequestCompleted : ui::RequestCancelled;
    return result;
}

} // namespace travo
