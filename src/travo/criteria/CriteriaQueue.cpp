#include "travo/criteria/CriteriaQueue.h"

#include "platform/text/Text.h"

#include <algorithm>

namespace travo {

const std::vector<StandardCriterion> &standardCriteria()
{
    static const std::vector<StandardCriterion> rows = {
        {"NroCotizacion", "CTZ.NRO_CTZ"},
        {"Via", "CTZ.VIA"},
        {"Fecha de Emision", "CTZ.F_EMISION"},
        {"Comprador", "CTZ.COMPRADOR"},
        {"Fecha de Cierre", "CTZ.F_CIERRE"},
        {"Proveedor", "CTZ.IDTERCERO"},
    };
    return rows;
}

Classification classificationOf(std::string_view name)
{
    static const Classification kinds[] = {
        Classification::NroCotizacion, Classification::Via,         Classification::FechaEmision,
        Classification::Comprador,     Classification::FechaCierre, Classification::Proveedor,
    };
    const auto &rows = standardCriteria();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (text::sameCode(name, rows[i].name))
            return kinds[i];
    return Classification::Other;
}

std::string_view standardColumn(std::string_view name)
{
    for (const auto &r : standardCriteria())
        if (text::sameCode(name, r.name))
            return r.column;
    return {};
}

host::QCLRow makeRow(std::string_view name, std::string_view column)
{
    host::QCLRow row;
    row.CLASIFICA = name;
    row.CAMPO = column;
    row.CLASIFORDEN = text::left(name, 20);
    return row;
}

bool fillStandardRows(CriteriaQueue &queue)
{
    if (!queue.empty())
        return false;
    for (const auto &r : standardCriteria())
        queue.push_back(makeRow(r.name, r.column));
    return true;
}

void sortByKey(CriteriaQueue &queue)
{
    std::stable_sort(queue.begin(), queue.end(),
                     [](const host::QCLRow &a, const host::QCLRow &b) { return a.CNSORDEN < b.CNSORDEN; });
}

void takeSortKey(host::QCLRow &row)
{
    row.CNSORDEN = row.CNS;
    row.CLASIFORDEN = text::left(row.CLASIFICA.str(), 20);
}

std::size_t putInKeyOrder(CriteriaQueue &queue, std::size_t index, const host::QCLRow &row)
{
    if (index >= queue.size()) {
        queue.push_back(row);
        index = queue.size() - 1;
    } else {
        queue[index] = row;
    }
    // Keyed put: the row goes after the rows of equal or lower key.
    host::QCLRow moved = queue[index];
    queue.erase(queue.begin() + std::ptrdiff_t(index));
    auto at = std::upper_bound(queue.begin(), queue.end(), moved.CNSORDEN,
                               [](int32_t key, const host::QCLRow &r) { return key < r.CNSORDEN; });
    return std::size_t(queue.insert(at, moved) - queue.begin());
}

bool anyUsed(const CriteriaQueue &queue)
{
    return std::any_of(queue.begin(), queue.end(), isUsed);
}

} // namespace travo
