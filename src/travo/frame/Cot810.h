#pragma once

namespace travo {

// Builds and frees an empty queue of system-variable rows; touches nothing
// else.
void COT810();

} // namespace travo
