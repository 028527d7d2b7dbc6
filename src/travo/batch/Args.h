#pragma once
// A command's arguments. Options are taken out as the command asks for
// them ("--x V" or "--x=V"); finish() then reports anything left that the
// command did not ask for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travo::batch {

class Args {
public:
    explicit Args(std::vector<std::string> args) : args_(std::move(args)) {}

    // True when the flag was given (then removed).
    bool flag(std::string_view name);
    // The option's value; nullopt when absent. A missing value is an error.
    std::optional<std::string> value(std::string_view name);
    // The option's value as a whole number; a non-number is an error.
    std::optional<long long> number(std::string_view name);
    // The remaining arguments that are not options, in order (removed).
    std::vector<std::string> positionals();

    // False with a message when an option was malformed or arguments remain.
    bool finish(std::string *error);
    const std::string &error() const { return error_; }

private:
    std::vector<std::string> args_;
    std::string error_;
};

} // namespace travo::batch
