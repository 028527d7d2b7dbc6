/*
 * Creates a local queue, clears it and lets it go.
 */
#include "travo/frame/Cot810.h"

#include "host/dictionary/Records.h"

#include <vector>

namespace travo {

void COT810()
{
    std::vector<host::VSVRecord> queue;
    queue.clear();
}

} // namespace travo
