/*
 * Fills, keys and sorts the rows of the criteria queue, and turns a typed criterion into a checked
 * row. The row's name gives the kind of its bounds; each bound is tested against that kind,
 * normalised and then written with the priority. Sorting reads a key copied from the priority, so
 * code that changes a priority has to refresh the key and then sort or move the row. The current
 * row is remembered apart from the queue, per session, behind a mutex.
 */
#include "travo/criteria/CriteriaQueue.h"

#include "platform/date/Date.h"
#include "platform/text/CString.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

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
    // Runs parallel to standardCriteria(): kinds[i] belongs to rows[i], so a row added, removed or
    // moved there needs the same change here.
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
    // One row of whatever kind is enough to stop the filling, so a partly filled queue is not
    // completed and no row is doubled.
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
    // upper_bound needs the remaining rows already sorted. With keys 1, 2, 2, 3, giving row 0 the
    // key 2 leaves 2, 2, 3 after the erase, and the row goes in at index 2.
    auto at = std::upper_bound(queue.begin(), queue.end(), moved.CNSORDEN,
                               [](int32_t key, const host::QCLRow &r) { return key < r.CNSORDEN; });
    return std::size_t(queue.insert(at, moved) - queue.begin());
}

std::string quotationNumberBound(std::string_view typed)
{
    return text::format(text::deformat(typed, "@n08"), "@n08");
}

namespace {

// Why a typed bound does not fit its classification; empty when it does. A
// quotation number is up to 8 digits (zero-filled then); a date dd.mm.yyyy;
// a code no longer than its quotation column. No control characters.
std::string boundRefusal(Classification kind, const std::string &column, const std::string &bound)
{
    // Bytes are read unsigned so that those of accented UTF-8 letters, 0x80 and up, do not turn
    // negative and pass for control characters.
    for (unsigned char c : bound)
        if (c < 0x20 || c == 0x7f)
            return "el valor lleva caracteres de control";
    const std::string shown = "\"" + bound + "\"";
    if (isDate(kind))
        return date::parseDmy(bound) ? std::string() : shown + " no es una fecha (dd.mm.aaaa)";
    if (kind == Classification::NroCotizacion) {
        const std::string clipped = text::clip(bound);
        // A blank bound has no non-space character; min turns the npos into the length, so substr
        // yields an empty text, refused below, instead of throwing.
        const std::string digits = clipped.substr(std::min(clipped.find_first_not_of(' '), clipped.size()));
        const bool number = !digits.empty() && digits.size() <= 8 &&
                            std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
        return number ? std::string() : shown + " no es un número de cotización (hasta 8 dígitos)";
    }
    const std::size_t dot = column.find('.');
    const file::TableDef &ctz = host::CTZRecord::table();
    const int col = dot == std::string::npos ? -1 : ctz.column(column.substr(dot + 1));
    // No dot, or a column CTZ does not have: there is no width to check against, so the bound is
    // accepted.
    if (col < 0)
        return {};
    const std::size_t width = std::size_t(ctz.columns.at(col).width);
    if (text::utf8Prefix(text::clip(bound), width) != text::clip(bound).size())
        return shown + " tiene más de " + std::to_string(width) + " caracteres";
    return {};
}

} // namespace

bool applyCriterion(CriteriaQueue &queue, std::string_view spec, int32_t priority, std::string *error)
{
    auto fail = [&](std::string m) {
        if (error)
            *error = std::move(m);
        return false;
    };
    const std::size_t eq = spec.find('=');
    if (eq == std::string_view::npos)
        return fail("criterio sin '=': " + std::string(spec));
    const std::string name = text::clip(spec.substr(0, eq));
    std::string_view range = spec.substr(eq + 1);
    std::string from, to;
    // The first ".." splits, so the single dots of a date are no obstacle: 01.02.2024..05.02.2024
    // parts at position 10.
    if (std::size_t dots = range.find(".."); dots != std::string_view::npos) {
        from = std::string(range.substr(0, dots));
        to = std::string(range.substr(dots + 2));
    } else {
        from = to = std::string(range);
    }
    host::QCLRow *row = nullptr;
    for (host::QCLRow &r : queue)
        if (text::sameCode(r.CLASIFICA.str(), name))
            row = &r;
    if (!row || classificationOf(name) == Classification::Other)
        return fail("clasificacion desconocida: " + name +
                    " (NroCotizacion, Via, Fecha de Emision, Comprador, Fecha de Cierre, Proveedor)");
    const Classification kind = classificationOf(name);
    // A bound is taken as given or refused, never made into another value.
    for (std::string *bound : {&from, &to}) {
        // Both bounds are checked before the row is touched, so a refusal leaves the queue as it
        // was.
        std::string refused = boundRefusal(kind, row->CAMPO.str(), *bound);
        if (!refused.empty())
            return fail(row->CLASIFICA.str() + ": " + refused);
    }
    if (isDate(kind)) {
        // parseDmy cannot come back empty here, since boundRefusal has already refused a text it
        // does not parse.
        from = date::formatDmy(*date::parseDmy(from));
        to = date::formatDmy(*date::parseDmy(to));
    } else if (kind == Classification::NroCotizacion) {
        from = quotationNumberBound(from);
        to = quotationNumberBound(to);
    }
    row->CNS = priority;
    row->DESDE = from;
    row->HASTA = to;
    // Only the key is refreshed; the row stays where it is, so the caller has to sort the queue
    // afterwards.
    takeSortKey(*row);
    return true;
}

namespace {
std::mutex currentMutex;
std::map<const host::Session *, std::size_t> currentRows;
} // namespace

std::size_t currentCriteriaRow(const host::Session &session)
{
    std::lock_guard lock(currentMutex);
    auto it = currentRows.find(&session);
    const std::size_t n = session.GLO.QCL.size();
    // Without an entry the last row counts as current: 6 rows give 5. A stored index past the end,
    // say 5 when the queue has shrunk to 3 rows, gives 2. For an empty queue the result points at
    // no row.
    std::size_t i = it == currentRows.end() ? (n ? n - 1 : 0) : it->second;
    return n && i >= n ? n - 1 : i;
}

void setCurrentCriteriaRow(const host::Session &session, std::size_t index)
{
    std::lock_guard lock(currentMutex);
    currentRows[&session] = index;
}

bool anyUsed(const CriteriaQueue &queue)
{
    return std::any_of(queue.begin(), queue.end(), isUsed);
}

} // namespace travo
