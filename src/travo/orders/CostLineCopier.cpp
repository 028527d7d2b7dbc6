#include "travo/orders/CostLineCopier.h"

#include "host/sql/SqlLibrary.h"
#include "platform/text/Text.h"
#include "travo/data/TraceFile.h"

#include <algorithm>
#include <charconv>

namespace travo {

namespace {

constexpr const char *kSelectOne = " SELECT * FROM CTZC  WHERE  CTZC.CNSCTZ =  ? ORDER BY CTZC.CNSCTZ";

} // namespace

CostLineCopier::CostLineCopier(host::Session &session, OrderWriter &writer, RunFailures &failures)
    : s_(session), db_(session.db()), writer_(writer), failures_(failures)
{
}

CostLineCopier::~CostLineCopier() = default;

bool CostLineCopier::prepare(std::string &refused)
{
    select_ = db_.prepare(kSelectOne);
    if (!select_)
        refused = kSelectOne;
    return bool(select_);
}

// One CTZC row as the table's columns; columns the cursor lacks as a
// cleared buffer holds them.
file::ValueRow CostLineCopier::rowOf(const db::Cursor &c) const
{
    const file::TableDef &def = s_.rec.CTZC.def();
    const int n = std::min<int>(int(def.columns.size()), c.columnCount());
    file::ValueRow row;
    row.reserve(def.columns.size());
    for (std::size_t col = 0; col < def.columns.size(); ++col)
        row.push_back(int(col) < n ? file::View::readValue(c, int(col), def.columns[col].type)
                                   : file::View::cleared(def.columns[col].type));
    return row;
}

// The lines of the quotations in one statement, by quotation key, each
// quotation's lines in line order (what its own read by key returns).
// Where a failure aborts the transaction a savepoint keeps a refusal of
// it from spoiling the run.
void CostLineCopier::readAhead(const std::vector<std::string> &quotations)
{
    ahead_.clear();
    aheadRead_ = false;
    if (aheadFailed_)
        return;
    std::string sql = " SELECT * FROM CTZC WHERE CTZC.CNSCTZ IN (";
    std::vector<db::Value> keys;
    for (std::size_t i = 0; i < quotations.size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        keys.push_back(quotations[i]);
    }
    sql += ") ORDER BY CTZC.CNSCTZ, CTZC.ITEM_CTZC";
    const bool savepoint = db_.failureAbortsTransaction();
    if (savepoint && !db_.exec("SAVEPOINT ctzc_lines")) {
        aheadFailed_ = true;
        return;
    }
    bool ok = false;
    if (db::Statement *st = db_.prepareCached(sql)) {
        if (auto cur = st->query(keys)) {
            while (cur->next())
                ahead_[cur->text(0)].push_back(rowOf(*cur));
            ok = !cur->error();
        }
    }
    if (savepoint)
        db_.exec(ok ? "RELEASE SAVEPOINT ctzc_lines" : "ROLLBACK TO SAVEPOINT ctzc_lines");
    if (!ok) {
        ahead_.clear();
        aheadFailed_ = true;
    }
    aheadRead_ = ok;
}

void CostLineCopier::copy(const std::string &cnsctz, std::size_t order, const std::string &orderKey)
{
    if (!aheadRead_) {
        // The next quotation's read answers this one's queued writes
        // first, so their failures are traced before it.
        readOne(cnsctz, order, orderKey);
        return;
    }
    auto found = ahead_.find(cnsctz);
    if (found != ahead_.end())
        for (const file::ValueRow &row : found->second)
            store(cnsctz, order, orderKey, row);
}

void CostLineCopier::readOne(const std::string &cnsctz, std::size_t order, const std::string &orderKey)
{
    auto statement = [&] {
        return " SELECT * FROM CTZC  WHERE  CTZC.CNSCTZ =  " + host::FNSQLFMT(db_.engine(), cnsctz) +
               " ORDER BY CTZC.CNSCTZ";
    };
    auto cur = select_->query({cnsctz});
    if (!cur) {
        writer_.sync();
        failures_.traceSqlError("ERROR EN SENTENCIA SQL CTZC", select_->error(), statement());
        return;
    }
    while (cur->next())
        store(cnsctz, order, orderKey, rowOf(*cur));
    if (cur->error()) {
        writer_.sync();
        failures_.traceSqlError("ERROR EN SENTENCIA SQL CTZC", cur->error(), statement());
    }
}

// One cost line of the quotation into OCPC, under the order that took the
// quotation's items.
void CostLineCopier::store(const std::string &cnsctz, std::size_t order, const std::string &orderKey,
                           const file::ValueRow &row)
{
    auto &ctzc = s_.rec.CTZC;
    auto &ocpc = s_.rec.OCPC;
    file::View::toRecord(row, ctzc);
    ocpc.clear();
    ocpc.set(0, orderKey);
    const int copy = std::min<int>(int(ocpc.def().columns.size()), int(row.size()));
    for (int col = 1; col < copy; ++col)
        ocpc.set(col, ctzc.get(col));
    ocpc.ITEM_OCPC = lineNumber(order, orderKey, cnsctz, ctzc.ITEM_CTZC.clipped());
    ++copied_;
    writer_.insertCostLine(ocpc.def().insertValues(ocpc));
}

// The line number an OCPC line of the order takes: its own unless another
// quotation of the same order brought that number already, then the next
// free one of that order (the trace says so).
std::string CostLineCopier::lineNumber(std::size_t order, const std::string &orderKey, const std::string &cnsctz,
                                       const std::string &item)
{
    std::unordered_set<std::string> &used = linesOfOrder_[order];
    if (used.insert(item).second)
        return item;
    const std::size_t width = std::max<std::size_t>(std::min<std::size_t>(item.size(), 4), 1);
    int64_t n = 0;
    if (std::from_chars(item.data(), item.data() + item.size(), n).ec != std::errc())
        n = 0;
    std::string next;
    do {
        next = std::to_string(++n);
        if (next.size() < width)
            next.insert(0, width - next.size(), '0');
    } while (used.count(next) && next.size() <= 4);
    used.insert(next);
    failures_.trace().add("LINEA DE COSTO " + item + " DE LA COTIZACION " + cnsctz + " YA EXISTE EN LA ORDEN " +
                          text::clip(orderKey) + ": SE GUARDA COMO LINEA " + next);
    return next;
}

} // namespace travo
