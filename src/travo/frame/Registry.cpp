#include "travo/frame/Registry.h"

#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "platform/ui/WindowManager.h"
#include "travo/frame/Exports.h"
#include "travo/frame/Module.h"
#include "travo/frame/Procedure.h"

namespace travo {

ProcedureRegistry &ProcedureRegistry::global()
{
    static ProcedureRegistry registry;
    return registry;
}

std::string ProcedureRegistry::key(std::string_view name)
{
    std::string k = text::upper(text::clip(name));
    if (k.rfind("TRAVO:", 0) == 0)
        k.erase(0, 6);
    return k;
}

bool ProcedureRegistry::add(std::string name, std::type_index type, Factory factory)
{
    std::string k = key(name);
    const Export *row = nullptr;
    for (std::size_t i = 0; i < exportCount(); ++i)
        if (name == exports()[i].procedure && exports()[i].security[0] != '\0')
            row = &exports()[i];
    for (Entry &e : entries_)
        if (e.key == k) {
            e = {k, std::move(name), type, row, std::move(factory)};
            return true;
        }
    entries_.push_back({k, std::move(name), type, row, std::move(factory)});
    return true;
}

const Export *ProcedureRegistry::exportOf(std::type_index type) const
{
    for (const Entry &e : entries_)
        if (e.type == type)
            return e.row;
    return nullptr;
}

const ProcedureRegistry::Factory *ProcedureRegistry::find(std::string_view name) const
{
    std::string k = key(name);
    for (const Entry &e : entries_)
        if (e.key == k)
            return &e.factory;
    return nullptr;
}

std::vector<std::string> ProcedureRegistry::names() const
{
    std::vector<std::string> out;
    for (const Entry &e : entries_)
        out.push_back(e.name);
    return out;
}

int runProcedure(std::string_view name, host::Session &session, Module &module)
{
    const ProcedureRegistry::Factory *factory = ProcedureRegistry::global().find(name);
    if (!factory) {
        module.seams().message("Procedimiento no disponible todavía: " + std::string(name), "TRAVO",
                               ui::Icon::Information, ui::Ok);
        session.GlobalResponse = ui::RequestCancelled;
        return session.GlobalResponse;
    }
    if (module.initialised())
        session.setErrorSink(&module.errors());
    // No exception leaves a procedure: one raised while its window is built
    // or by an event handler while it runs is shown here, once the window
    // has closed through its kill path (its tables closed, the handler's
    // transaction rolled back by the unwinding).
    auto shown = [&](const std::exception &e) {
        module.seams().message("Error interno en " + std::string(name) + ":|" + e.what(), "TRAVO", ui::Icon::Hand,
                               ui::Ok);
    };
    std::unique_ptr<Procedure> procedure;
    bool failed = false;
    try {
        procedure = (*factory)(session, module);
        procedure->Run();
    } catch (const std::exception &e) {
        shown(e);
        failed = true;
    }
    // A handler that failed again while the window closed left its failure
    // behind: finish() rethrows each in turn.
    while (procedure) {
        try {
            procedure->finish();
            break;
        } catch (const std::exception &again) {
            shown(again);
            failed = true;
        }
    }
    if (failed)
        session.GlobalResponse = ui::RequestCancelled;
    return session.GlobalResponse;
}

} // namespace travo
