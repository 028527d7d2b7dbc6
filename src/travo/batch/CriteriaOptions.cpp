/*
 * Fills the session's GLO.QCL with the criteria a command was given and takes those options out of
 * its arguments. The queue is rebuilt from the standard rows, then changed either by each
 * --criteria in turn or by one saved set, and sorted last. A failure returns before the sort and
 * leaves *given untouched.
 */
#include "travo/batch/CriteriaOptions.h"

#include "host/session/Session.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/criteria/CriteriaStore.h"

namespace travo::batch {

bool readCriteria(CommandContext &ctx, bool *given, std::string *error)
{
    CriteriaQueue &queue = ctx.session.GLO.QCL;
    queue.clear();
    fillStandardRows(queue);
    auto fail = [&](std::string m) {
        if (error)
            *error = std::move(m);
        return false;
    };
    const std::optional<std::string> set = ctx.args.value("--criteria-set");
    // A second value here means the option was repeated, as each call takes the next one.
    if (set && ctx.args.value("--criteria-set"))
        return fail("--criteria-set se da una sola vez");
    int32_t priority = 0;
    while (std::optional<std::string> spec = ctx.args.value("--criteria")) {
        if (set)
            return fail("--criteria y --criteria-set no van juntos: use uno de los dos");
        if (!applyCriterion(queue, *spec, ++priority, error))
            return false;
    }
    if (set) {
        const CriteriaStore store(ctx.session.userSettings);
        if (!store.load(*set, queue)) {
            std::string known;
            for (const std::string &name : store.names())
                known += (known.empty() ? "" : ", ") + ("\"" + name + "\"");
            return fail("no hay criterios guardados con el nombre \"" + *set + "\" para el usuario " +
                        ctx.session.ZUL.USUARIO.clipped() +
                        (known.empty() ? " (no tiene ninguno en " + store.file() + ")" : " (tiene " + known + ")"));
        }
        // No --criteria was applied on this path, so priority only carries the answer for *given:
        // a saved set with no row in use counts as none given.
        priority = anyUsed(queue) ? 1 : 0;
    }
    sortByKey(queue);
    if (given)
        *given = priority > 0;
    return true;
}

} // namespace travo::batch
