/*
 * Finds the name of the user running the program and reads a password from the terminal with echo
 * turned off. Terminal settings are changed only around the one read and then put back.
 */
#include "travo/batch/Terminal.h"

#include <pwd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace travo::batch {

std::string osUserName()
{
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    for (const char *name : {"USER", "LOGNAME"})
        if (const char *v = std::getenv(name); v && *v)
            return v;
    return {};
}

std::optional<std::string> readSecret(const std::string &prompt)
{
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0)
        return std::nullopt;
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // ECHONL still echoes the Enter key, so the next message starts on its own line.
    quiet.c_lflag |= ECHONL;
    std::cerr << prompt << std::flush;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0)
        return std::nullopt;
    std::string line;
    // The result is kept and looked at only after the settings are restored, so a failed read does
    // not leave the terminal silent.
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!read)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace travo::batch
