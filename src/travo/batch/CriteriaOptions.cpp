/*
 * Rebuilds the session's criteria queue from the standard rows and the --criteria options,
 * numbered 1, 2, 3 as typed, then sorts it by key. A criterion that cannot be applied stops the
 * reading.
 */
#include "travo/batch/CriteriaOptions.h"

#include "host/session/Session.h"
#include "travo/criteria/CriteriaQueue.h"

namespace travo::batch {

bool readCriteria(CommandContext &ctx, bool *given, std::string *error)
{
    CriteriaQueue &queue = ctx.session.GLO.QCL;
    queue.clear();
    fillStandardRows(queue);
    int32_t priority = 0;
    while (std::optional<std::string> spec = ctx.args.value("--criteria"))
        if (!applyCriterion(queue, *spec, ++priority, error))
            return false;
    sortByKey(queue);
    if (given)
        *given = priority > 0;
    return true;
}

} // namespace travo::batch
