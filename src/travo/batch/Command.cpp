#include "travo/batch/Command.h"

#include <algorithm>

namespace travo::batch {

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
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::add(CommandInfo info)
{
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
