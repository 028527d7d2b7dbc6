/*
 * Holds the list of commands and the table linking each to the windows whose rights it needs.
 * Command files add themselves to the registry through static objects; a command is then found by
 * name, and its windows by the same name in the table. Both sides must therefore use identical
 * spelling.
 */
#include "travo/batch/Command.h"

#include "host/security/Security.h"
#include "host/session/Session.h"

#include <algorithm>
#include <map>

namespace travo::batch {

namespace {

// The windows each command stands for, by security name. A new command that
// reads or writes module data adds its line here.
const std::map<std::string, std::vector<std::string>> kCommandProcedures = {
    {"answer", {"travo:BrwCTZrpt"}},
    {"assignments", {"Travo:SlcCTZasg"}},
    {"award", {"travo:BrwCTZadj", "travo:WinCTZadj"}},
    {"delete-order", {"Travo:SlcOCPrev"}},
    {"evaluate", {"travo:WinRptCTZev", "travo:RptCTZev"}},
    {"generate-orders", {"travo:WinGenOCP"}},
    {"print-requests", {"travo:WinRptCTZfmto", "travo:rptCTZ"}},
    {"quotations", {"travo:SlcCTZst"}},
    {"set-password", {}},
    {"status", {"travo:SlcCTZst"}},
};

} // namespace

const std::vector<std::string> *commandProcedures(const std::string &command)
{
    auto it = kCommandProcedures.find(command);
    return it == kCommandProcedures.end() ? nullptr : &it->second;
}

// Writes the procedure into the session's shared ZUL before asking, so PROCESO afterwards names
// the last procedure checked.
bool CommandContext::allowed(const std::string &procedure) const
{
    host::DbSecurity security(session, seams);
    host::SecurityGlobals &zul = session.ZUL;
    zul.PROCESO = procedure;
    return security.O_VERIFI(zul.USUARIO.clipped(), zul.APLICACION.clipped(), procedure);
}

int CommandContext::usage(const std::string &text) const
{
    err << "travo-batch: " << text << std::endl;
    return kUsage;
}

void CommandContext::say(const std::string &caption, const std::string &text) const
{
    err << caption << ": " << text << std::endl;
}

CommandRegistry &CommandRegistry::instance()
{
    // Built on the first call, so static RegisterCommand objects can add to it whatever order
    // their files are initialised in.
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::add(CommandInfo info)
{
    // Inserts in name order: evaluate lands between award and status. A repeated name goes before
    // the earlier one, so find() returns the later registration.
    auto at = std::lower_bound(commands_.begin(), commands_.end(), info.name,
                               [](const CommandInfo &c, const std::string &n) { return c.name < n; });
    commands_.insert(at, std::move(info));
}

const CommandInfo *CommandRegistry::find(const std::string &name) const
{
    for (const CommandInfo &c : commands_)
        if (c.name == name)
            return &c;
    return nullptr;
}

} // namespace travo::batch
