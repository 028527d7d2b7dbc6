#pragma once
// The --criteria "NAME=FROM..TO" options of a command, in GLO:QCL: the six
// standard rows, the named ones given priorities in the order given.

#include "travo/batch/Command.h"

namespace travo::batch {

// False with a message for the user when a criterion is malformed; *given
// tells whether any was given.
bool readCriteria(CommandContext &ctx, bool *given, std::string *error);

} // namespace travo::batch
