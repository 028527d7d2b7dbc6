#pragma once
// What the batch tool asks of the operating system for a sign-on.

#include <optional>
#include <string>

namespace travo::batch {

// The name of the user running the program (the password database, else
// $USER or $LOGNAME); empty when none is known.
std::string osUserName();

// A secret typed at the terminal without echo, after the prompt (on
// stderr); nullopt when standard input is no terminal or reading failed.
std::optional<std::string> readSecret(const std::string &prompt);

} // namespace travo::batch
