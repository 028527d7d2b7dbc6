/*
 * Works by elimination on one list of arguments: what a command asks for is removed, and finish()
 * reports the first thing left over. Options must be taken before positionals(), since only
 * value() knows that the word after an option belongs to it. The first error is kept and makes
 * finish() fail.
 */
#include "travo/batch/Args.h"

#include <charconv>

namespace travo::batch {

bool Args::flag(std::string_view name)
{
    for (auto it = args_.begin(); it != args_.end(); ++it)
        if (*it == name) {
            args_.erase(it);
            return true;
        }
    return false;
}

std::optional<std::string> Args::value(std::string_view name)
{
    for (auto it = args_.begin(); it != args_.end(); ++it) {
        if (*it == name) {
            if (it + 1 == args_.end()) {
                if (error_.empty())
                    error_ = "falta el valor de " + std::string(name);
                args_.erase(it);
                return std::nullopt;
            }
            std::string v = *(it + 1);
            args_.erase(it, it + 2);
            return v;
        }
        // The character after the name must be "=", so --items=3 is not taken for --item.
        // "--item=" gives an empty value, not an absent one.
        if (it->size() > name.size() && it->compare(0, name.size(), name) == 0 && (*it)[name.size()] == '=') {
            std::string v = it->substr(name.size() + 1);
            args_.erase(it);
            return v;
        }
    }
    return std::nullopt;
}

std::optional<long long> Args::number(std::string_view name)
{
    std::optional<std::string> v = value(name);
    if (!v)
        return std::nullopt;
    long long n = 0;
    // The whole text must be used up: "12x" stops at x and is an error, as is a number too large
    // for long long.
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec != std::errc() || end != v->data() + v->size()) {
        if (error_.empty())
            error_ = std::string(name) + " espera un número: " + *v;
        return std::nullopt;
    }
    return n;
}

std::vector<std::string> Args::positionals()
{
    std::vector<std::string> out, rest;
    for (std::string &a : args_) {
        // A dash followed by a digit is a negative number, so -5 is positional while -x stays
        // behind for finish() to report. A lone dash is positional too.
        if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9'))
            rest.push_back(std::move(a));
        else
            out.push_back(std::move(a));
    }
    args_ = std::move(rest);
    return out;
}

bool Args::finish(std::string *error)
{
    if (error_.empty() && !args_.empty())
        error_ = (args_.front().size() > 1 && args_.front()[0] == '-' ? "opción desconocida: " : "argumento de más: ") +
                 args_.front();
    if (error)
        *error = error_;
    return error_.empty();
}

} // namespace travo::batch
