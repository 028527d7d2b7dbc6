/*
 * Turns a fixed list of six buyer steps into one COUNT query each. The step's position ties the
 * pieces together: count() walks steps() and reads kStatus at the same index, so the two tables
 * must keep the same length and order. groups() is derived from steps() and follows any change
 * there.
 */
#include "host/app/WorkQueue.h"

namespace host {

namespace {

// The quotation status each step counts; null for the orders to review.
const char *const kStatus[] = {"", "1", "2", "3", "4", nullptr};

const char *const kQuotations = "SELECT COUNT(*) FROM CTZ WHERE COMPANIA = ? AND BODEGA = ? AND STATUS = ?";
// An order may be reviewed (and deleted) while nothing of it is received.
const char *const kOrders =
    "SELECT COUNT(*) FROM OCP WHERE COMPANIA = ? AND BODEGA = ? AND (QT_RECIBIDA IS NULL OR QT_RECIBIDA <= 0)";

} // namespace

const std::vector<WorkStep> &WorkQueue::steps()
{
    static const std::vector<WorkStep> all = {
        {"Por imprimir", "Imprimir"},  {"Por responder", "Responder"},          {"Por evaluar", "Evaluar"},
        {"Por adjudicar", "Adjudicar"}, {"Por generar orden de compra", "Generar"}, {"Ordenes por revisar", "Revisar"},
    };
    return all;
}

const std::vector<std::string> &WorkQueue::groups()
{
    static const std::vector<std::string> all = [] {
        std::vector<std::string> g;
        for (const WorkStep &s : steps())
            g.emplace_back(s.group);
        g.emplace_back("Consultar");
        return g;
    }();
    return all;
}

std::vector<std::optional<long long>> WorkQueue::count(db::Connection &db, const std::string &company,
                                                       const std::string &warehouse)
{
    std::vector<std::optional<long long>> out;
    for (std::size_t i = 0; i < steps().size(); ++i) {
        std::vector<db::Value> params{db::Value(company), db::Value(warehouse)};
        // Only the null entry selects kOrders, which has two placeholders, so the third parameter
        // must be left out for it.
        if (kStatus[i])
            params.emplace_back(std::string(kStatus[i]));
        std::unique_ptr<db::Cursor> c = db.query(kStatus[i] ? kQuotations : kOrders, params);
        // A failed step adds nullopt and the loop goes on, so the result stays aligned with
        // steps().
        if (c && c->next() && !c->error())
            out.emplace_back(c->integer(0));
        else
            out.emplace_back(std::nullopt);
    }
    return out;
}

} // namespace host
