#pragma once
// The --criteria "NAME=FROM..TO" options of a command, in GLO:QCL: the six
// standard rows, the named ones given priorities in the order given; or
// --criteria-set NAME, the criteria the user saved under that name in the
// criteria window (CriteriaStore), never both.

#include "travo/batch/Command.h"

namespace travo::batch {

// False with a message for the user when a criterion is malformed; *given
// tells whether any was given.
bool readCriteria(CommandContext &ctx, bool *given, std::string *error);

} // namespace travo::batch
