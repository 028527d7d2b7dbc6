/*
 * Holds the state of one loaded module and decides which managers, seams, security and lookups its
 * procedures get. The module starts on its own error and INI managers; init() swaps in the host's
 * once, and seams() creates a default on first use when none was set.
 */
#include "travo/frame/Module.h"

#include "host/lookups/Lookups.h"
#include "platform/text/Text.h"
#include "platform/ui/QtSeams.h"

namespace travo {

Module::Module(std::string iniFile) : errors_(&ownErrors_), ini_(&ownIni_)
{
    ownIni_.init(std::move(iniFile));
    for (const char *name : {"lookups", "data", "sql", "vias", "payments", "templates"})
        siblings_.push_back({name, {}, {}});
    for (const auto &[name, fn] : host::hostLookups())
        setHostLookup(name, fn);
}

Module::~Module()
{
    ownIni_.kill();
    errors_ = nullptr;
    ini_ = nullptr;
}

bool Module::init(ui::ErrorManager *errors, ui::Ini *ini)
{
    if (initialised_)
        return false;
    initialised_ = true;
    if (errors)
        errors_ = errors;
    if (ini)
        ini_ = ini;
    // The siblings get the raw arguments, so a null reaches them as null, not as the module's own
    // manager.
    for (SiblingLibrary &s : siblings_)
        if (s.init)
            s.init(errors, ini);
    return true;
}

bool Module::kill()
{
    if (shutDown_)
        return false;
    shutDown_ = true;
    for (SiblingLibrary &s : siblings_)
        if (s.kill)
            s.kill();
    return true;
}

ui::Seams &Module::seams()
{
    if (seams_)
        return *seams_;
    if (!ownSeams_) {
        ownSeams_ = std::make_unique<ui::QtSeams>();
        // Seams already given to the error manager stay in place.
        if (!ownErrors_.seams())
            ownErrors_.setSeams(ownSeams_.get());
    }
    return *ownSeams_;
}

void Module::setSeams(ui::Seams *seams)
{
    seams_ = seams;
    // Null falls back to the default seams, or to none until seams() creates them.
    ownErrors_.setSeams(seams ? seams : ownSeams_.get());
}

std::unique_ptr<host::Security> Module::security(host::Session &session)
{
    if (securityFactory_)
        return securityFactory_(session, seams());
    return std::make_unique<host::DbSecurity>(session, seams());
}

void Module::setHostLookup(const std::string &name, HostLookup lookup)
{
    lookups_[text::upper(name)] = std::move(lookup);
}

const Module::HostLookup *Module::hostLookup(const std::string &name) const
{
    // The returned pointer refers to the map entry, so registering the same name again changes
    // what it points to.
    auto it = lookups_.find(text::upper(text::clip(name)));
    return it == lookups_.end() ? nullptr : &it->second;
}

} // namespace travo
