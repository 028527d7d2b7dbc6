#pragma once
// How long a writer of the module waits for the locks another buyer holds
// before it gives up and tells the user the rows are in use.

namespace travo {

inline constexpr int kLockWaitMs = 10000;

} // namespace travo
