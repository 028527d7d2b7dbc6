#pragma once
// The module object: what exists once per loaded module. libtravo.so holds
// one (module.cpp); tests make their own.
//
// It holds the error manager and INI manager references (its own until
// TRAVO_INIT hands the host's), the seams its windows use, the security
// each session's procedures ask, the host lookups, and the module-wide
// values GLO:STATUS, MODOADJ, GLO:NRO_D, GLO:NRO_H, GLO:TIPIMPR. Those
// values are shared by every session and used without locks: windows run
// on the GUI thread only.

#include "host/security/Security.h"
#include "host/session/Session.h"
#include "platform/text/CString.h"
#include "platform/ui/ErrorManager.h"
#include "platform/ui/Ini.h"
#include "platform/ui/Seams.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace travo {

// A sibling library the module initialises and shuts down with itself.
struct SiblingLibrary {
    std::string name;
    std::function<void(ui::ErrorManager *, ui::Ini *)> init;
    std::function<void()> kill;
};

class Module {
public:
    // Loading: own error manager and INI manager (on iniFile), texts cleared.
    explicit Module(std::string iniFile = "TRAVO.INI");
    ~Module();
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    // TRAVO:INIT. The first call takes the non-null references and
    // initialises the siblings with the arguments as received; later calls
    // do nothing (false).
    bool init(ui::ErrorManager *errors, ui::Ini *ini);
    // TRAVO:KILL. The first call shuts the siblings down; later calls do
    // nothing (false).
    bool kill();
    bool initialised() const { return initialised_; }

    // The references in force.
    ui::ErrorManager &errors() { return *errors_; }
    ui::Ini &ini() { return *ini_; }
    ui::ErrorManager &ownErrors() { return ownErrors_; }
    ui::Ini &ownIni() { return ownIni_; }

    // Seams of the module's windows: QtSeams unless set (the host or a test
    // sets them before calling procedures). Not owned.
    ui::Seams &seams();
    void setSeams(ui::Seams *seams);

    // Sibling libraries in their order of initialisation. By default the six
    // host libraries (lookups of currencies/units/buyers/suppliers, data,
    // SQL, vias, payment forms/imputations, templates), which need nothing.
    std::vector<SiblingLibrary> &siblings() { return siblings_; }

    // The security the frame asks for a session: DbSecurity over the
    // session's database unless a factory is set.
    using SecurityFactory = std::function<std::unique_ptr<host::Security>(host::Session &, ui::Seams &)>;
    void setSecurityFactory(SecurityFactory f) { securityFactory_ = std::move(f); }
    std::unique_ptr<host::Security> security(host::Session &session);

    // Host lookups by name ("BRWVIA", "SLCIPFCT"; case-insensitive). The
    // host registers them; the argument is the optional text argument
    // ("P" for SLCFPF). An unregistered lookup answers Cancelled.
    using HostLookup = std::function<ui::LookupResult(host::Session &, const std::string &argument)>;
    void setHostLookup(const std::string &name, HostLookup lookup);
    const HostLookup *hostLookup(const std::string &name) const;

    // The user answered a stop message by ending the application: the
    // procedures run no further statement, write or message, and close.
    void setEnding() { ending_ = true; }
    bool ending() const { return ending_; }

    // Module-wide values.
    text::CString<21> STATUS;        // GLO:STATUS, the status selector
    text::CString<21> STATUS_SAVED;  // GLO:STATUS as the evaluation launcher left it for the report
    text::FString<20> MODOADJ;       // award mode "G" / "I"
    text::CString<17> NRO_D;         // GLO:NRO_D
    text::CString<17> NRO_H;         // GLO:NRO_H
    uint8_t TIPIMPR = 0;             // GLO:TIPIMPR, 1 = reprint
    text::FString<80> FILENAME;      // the file name the two reports work on
    // The window whose criteria winclaCTZ edits ("WinGenOCP"), set by that
    // window while it calls the list: the user's last criteria there are
    // offered and kept under its name. Empty: none offered or kept.
    std::string criteriaWindow;

    // The filled response sheet the responses browse chose for WinCTZimp,
    // set while that window is called. Empty: none chosen.
    std::string responseSheet;

private:
    ui::ErrorManager ownErrors_;
    ui::Ini ownIni_;
    ui::ErrorManager *errors_;
    ui::Ini *ini_;
    ui::Seams *seams_ = nullptr;
    std::unique_ptr<ui::Seams> ownSeams_;
    std::vector<SiblingLibrary> siblings_;
    SecurityFactory securityFactory_;
    std::map<std::string, HostLookup> lookups_;   // upper-case names
    bool initialised_ = false;
    bool shutDown_ = false;
    bool ending_ = false;
};

} // namespace travo
