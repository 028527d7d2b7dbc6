/*
 * Builds the table that sets suppliers' quotations side by side, then supports its texts and the
 * choice made on it. A selection becomes one WHERE text over CTZ, which the header, item,
 * catalogue, cost and purchase statements share. The headers fix the columns first, the items then
 * create rows and converted cells, and the last loops derive best offers, totals and the cheapest
 * and fastest columns from those cells. A failure on the way leaves a message in error_ and yields
 * no table. The choice keeps a reference to the finished table and one column index per row, so
 * the table has to outlive it and keep its rows.
 */
#include "travo/comparison/Comparison.h"

#include "host/session/Session.h"
#include "host/sql/SqlLibrary.h"
#include "platform/text/CString.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/criteria/CriteriaText.h"
#include "travo/evaluation/PriceFactor.h"
#include "travo/rates/RateBook.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace travo {

ComparisonRates ComparisonRates::of(const RateBook &book)
{
    // The lambda captures the book by value, so rateOn does not refer to the caller's object when
    // it is called later.
    return {book.companyCurrency(), [book](std::string_view currency, int32_t day) { return book.rateOn(currency, day); }};
}

ComparisonSelection ComparisonSelection::requisitionOf(std::string cnsctz)
{
    ComparisonSelection s;
    s.kind = Kind::Requisition;
    s.quotation = std::move(cnsctz);
    return s;
}

// Both bounds pass through quotationNumber() here, so "1" and "45" select from "00000001" to
// "00000045". The SQL compares NRO_CTZ with these texts, which is why short numbers need their
// zeros.
ComparisonSelection ComparisonSelection::range(std::string from, std::string to)
{
    ComparisonSelection s;
    s.kind = Kind::Range;
    s.from = quotationNumber(std::move(from));
    s.to = quotationNumber(std::move(to));
    return s;
}

// The test runs on a copy without surrounding blanks, so " 45" counts as digits. When the test
// fails, the text goes back exactly as typed, blanks included; that covers empty input, eight
// digits or more, and anything holding a letter.
std::string ComparisonSelection::quotationNumber(std::string typed)
{
    const std::string clipped = text::clip(typed);
    const std::size_t start = clipped.find_first_not_of(' ');
    // A blank input has no first non-blank character, and substr() with npos would throw, hence
    // the separate empty case.
    const std::string digits = start == std::string::npos ? std::string() : clipped.substr(start);
    // The lambda takes unsigned char because std::isdigit is undefined for negative values, which
    // a plain char can give for accented letters.
    const bool short8 = !digits.empty() && digits.size() < 8 &&
                        std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
    return short8 ? quotationNumberBound(digits) : typed;
}

ComparisonSelection ComparisonSelection::byCriteria(const CriteriaQueue &queue)
{
    ComparisonSelection s;
    s.kind = Kind::Criteria;
    s.criteria = queue;
    return s;
}

namespace {

// Returns an owning copy, so the result stays valid after the viewed text is gone.
std::string clip(std::string_view s) { return std::string(text::clipView(s)); }

// Prices compare equal within this relative distance (sums of converted
// figures are not exact).
bool samePrice(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// The catalogues of the unit conversions, read whole once.
class ReadUnits final : public UnitCatalogue {
public:
    // The transparent comparator std::less<> lets a string_view be looked up without building a
    // string first.
    std::map<std::string, std::string, std::less<>> articles;   // article -> unit
    std::set<std::string, std::less<>> units;
    // Keyed by (from, to) in that direction: a factor stored for UND to CJA is not found under CJA
    // to UND.
    std::map<std::pair<std::string, std::string>, double> factors;

    // An article that was not read gives nullopt, which differs from an article whose unit is
    // blank.
    std::optional<std::string> articleUnit(std::string_view article) override
    {
        auto it = articles.find(text::clipView(article));
        if (it == articles.end())
            return std::nullopt;
        return it->second;
    }
    bool unitExists(std::string_view unit) override { return units.count(text::clipView(unit)) > 0; }
    // The pair key has no transparent comparison, so both codes are copied into strings for the
    // lookup.
    std::optional<double> storedFactor(std::string_view from, std::string_view to) override
    {
        auto it = factors.find({clip(from), clip(to)});
        if (it == factors.end())
            return std::nullopt;
        return it->second;
    }
};

// The WHERE text over CTZ that selects the quotations, and its parameters.
struct Where {
    // The ? marks in the text and the entries of params must agree in number and order, because
    // several statements embed the text and bind the same values.
    std::string text;
    std::vector<db::Value> params;
};

} // namespace

// The session is held by reference and must outlive the reader; the rates are moved in and belong
// to it.
ComparisonReader::ComparisonReader(host::Session &session, ComparisonRates rates)
    : s_(session), rates_(std::move(rates))
{
}

// The order of the steps matters: columns must exist before items can be placed, items before the
// cost currencies are known, and best offers before the cheapest column can be judged. The
// statements run one after another through the same helper, and the first failure ends the read.
std::optional<ComparisonTable> ComparisonReader::read(const ComparisonSelection &selection)
{
    // Cleared first because the failure branches below test error_.empty() to tell a refused
    // statement from an error met while fetching; an old message would hide the new one.
    error_.clear();
    db::Connection &db = s_.db();
    const std::string company = s_.GLO.CIAUSR.clipped(), warehouse = s_.GLO.BODEGA.clipped();
    ComparisonTable table;
    table.companyCurrency = clip(rates_.companyCurrency);

    // For a statement that gave no cursor: the reason is then in the connection's last error, so
    // this has to be called before another statement runs.
    auto refused = [&](const std::string &sql) -> std::optional<ComparisonTable> {
        error_ = clip(db.error().message) + " " + sql;
        return std::nullopt;
    };
    // Set when the table would pass kMaxCells: the read stops there.
    bool tooLarge = false;
    // Runs one statement and hands its records to the callback. It returns false in two ways: with
    // error_ untouched when there is no cursor, or with error_ filled when fetching fails. The
    // callers use that difference to decide whether refused() must write the message.
    auto run = [&](const std::string &sql, const std::vector<db::Value> &params,
                   const std::function<void(db::Cursor &)> &each) {
        std::unique_ptr<db::Cursor> c = db.query(sql, params);
        if (!c)
            return false;
        // tooLarge is tested before next(), so no further record is fetched once the limit is hit.
        // Stopping this way is not a failure here; the caller checks the flag afterwards.
        while (!tooLarge && c->next())
            each(*c);
        if (c->error()) {
            error_ = clip(c->error().message) + " " + sql;
            return false;
        }
        return true;
    };

    // ---- The selection -----------------------------------------------------
    Where where;
    where.text = "CTZ.COMPANIA = ? AND CTZ.BODEGA = ?";
    where.params = {company, warehouse};
    // The text so far holds company and warehouse with two parameters. Range and requisition
    // append to both; criteria replaces the text and empties the parameters.
    switch (selection.kind) {
    case ComparisonSelection::Kind::Range:
        where.text += " AND CTZ.NRO_CTZ >= ? AND CTZ.NRO_CTZ <= ?";
        where.params.push_back(clip(selection.from));
        where.params.push_back(clip(selection.to));
        break;
    case ComparisonSelection::Kind::Requisition: {
        // The requisitions are fetched first and then listed as parameters. Blank codes are
        // dropped, since they stand for items without a requisition.
        std::vector<std::string> requisitions;
        const std::string sql = "SELECT DISTINCT CNSRQU FROM CTZI WHERE CNSCTZ = ? ORDER BY CNSRQU";
        if (!run(sql, {clip(selection.quotation)}, [&](db::Cursor &c) {
                if (!text::clip(c.text(0)).empty())
                    requisitions.push_back(text::clip(c.text(0)));
            }))
            return error_.empty() ? refused(sql) : std::nullopt;
        // Without requisitions the list below would become IN (), which is not valid SQL, so the
        // condition falls back to the quotation itself.
        if (requisitions.empty()) {
            where.text += " AND CTZ.CNSCTZ = ?";
            where.params.push_back(clip(selection.quotation));
            break;
        }
        where.text += " AND CTZ.CNSCTZ IN (SELECT CTZI.CNSCTZ FROM CTZI WHERE CTZI.CNSRQU IN (";
        // Writes one mark per requisition and pushes its value in the same pass: three
        // requisitions give "?, ?, ?" and three parameters.
        for (std::size_t i = 0; i < requisitions.size(); ++i) {
            where.text += i ? ", ?" : "?";
            where.params.push_back(requisitions[i]);
        }
        where.text += "))";
        break;
    }
    case ComparisonSelection::Kind::Criteria: {
        // CTZ is the one table offered to the criteria, because it is the table that every
        // statement embedding this WHERE text has in its FROM clause.
        const std::vector<const file::TableDef *> tables{&host::CTZRecord::table()};
        // Checked before any text is built, so a refused criterion ends the read with its own
        // message and no SQL is sent.
        if (std::optional<std::string> refusal = checkCriteriaColumns(selection.criteria, tables)) {
            error_ = *refusal;
            return std::nullopt;
        }
        // The criteria's literals come through FNSQLFMT: the whole text is
        // then written out, the sign-on's values too.
        where.text = "CTZ.COMPANIA = " + host::FNSQLFMT(db.engine(), company) +
                     " AND CTZ.BODEGA = " + host::FNSQLFMT(db.engine(), warehouse);
        where.text = appendSqlConditions(db.engine(), where.text, selection.criteria, tables);
        where.params.clear();
        break;
    }
    }

    // ---- Headers -----------------------------------------------------------
    std::unordered_map<std::string, std::size_t> columnOf;
    {
        // The left joins keep a quotation whose supplier or payment form has no record; an inner
        // join would drop its column. The ORDER BY sets the column order, and with it which column
        // wins a full tie later.
        const std::string sql =
            "SELECT CTZ.CNSCTZ, CTZ.NRO_CTZ, CTZ.STATUS, CTZ.IDTERCERO, PRO.RAZONSOCIAL, CTZ.FORMAPAGO, "
            "FPF.DESCRIPCION, CTZ.F_RESPUESTA, CTZ.DIAS_DSCTO, CTZ.PORC_DSCTO, CTZ.TIPO_REQ FROM CTZ "
            "LEFT JOIN PRO ON PRO.IDTERCERO = CTZ.IDTERCERO LEFT JOIN FPF ON FPF.FORMAPAGO = CTZ.FORMAPAGO WHERE " +
            where.text + " ORDER BY CTZ.NRO_CTZ, CTZ.CNSCTZ";
        if (!run(sql, where.params, [&](db::Cursor &c) {
                ComparisonColumn col;
                col.cnsctz = text::clip(c.text(0));
                col.number = text::clip(c.text(1));
                col.status = text::clip(c.text(2));
                col.supplier = text::clip(c.text(3));
                col.supplierName = text::clip(c.text(4));
                col.payment = text::clip(c.text(5));
                col.paymentName = text::clip(c.text(6));
                col.responseDate = c.day(7);
                col.discountDays = int32_t(c.integer(8));
                col.discountPercent = c.real(9);
                col.requisitionType = text::clip(c.text(10));
                // Must come before the push and the move: the current size is the index the column
                // is about to get, and col.cnsctz is still filled.
                columnOf.emplace(col.cnsctz, table.columns.size());
                table.columns.push_back(std::move(col));
            }))
            return error_.empty() ? refused(sql) : std::nullopt;
    }
    const std::size_t ncol = table.columns.size();
    // An empty selection is a valid result, not an error, and the remaining statements would have
    // nothing to add.
    if (ncol == 0)
        return table;

    // ---- Catalogues --------------------------------------------------------
    ReadUnits units;
    {
        // Factors and units are read for the whole company and warehouse, the articles just for
        // those quoted in the selection. Conversions below are then answered from memory instead
        // of by a query per cell.
        std::string sql = "SELECT UNIDAD_DE, UNIDAD_A, FACTOR FROM UNC WHERE COMPANIA = ? AND BODEGA = ?";
        if (!run(sql, {company, warehouse}, [&](db::Cursor &c) {
                units.factors[{text::clip(c.text(0)), text::clip(c.text(1))}] = c.real(2);
            }))
            return error_.empty() ? refused(sql) : std::nullopt;
        sql = "SELECT UNIDAD FROM UNI WHERE COMPANIA = ? AND BODEGA = ?";
        if (!run(sql, {company, warehouse}, [&](db::Cursor &c) { units.units.insert(text::clip(c.text(0))); }))
            return error_.empty() ? refused(sql) : std::nullopt;
        sql = "SELECT ART.ARTICULO, ART.UNIDAD FROM ART WHERE ART.COMPANIA = ? AND ART.BODEGA = ? AND ART.ARTICULO IN "
              "(SELECT CTZI.ARTICULO FROM CTZI JOIN CTZ ON CTZ.CNSCTZ = CTZI.CNSCTZ WHERE " +
              where.text + ")";
        std::vector<db::Value> params{company, warehouse};
        // The statement's own two marks stand before those in the subquery, so company and
        // warehouse must lead the parameters.
        params.insert(params.end(), where.params.begin(), where.params.end());
        if (!run(sql, params, [&](db::Cursor &c) { units.articles[text::clip(c.text(0))] = text::clip(c.text(1)); }))
            return error_.empty() ? refused(sql) : std::nullopt;
    }

    // A blank currency or the company's own converts at 1 without asking the rate source. Nullopt
    // means no rate is known, and callers must not treat it as 1.
    auto rateOf = [&](std::string_view currency, int32_t day) -> std::optional<double> {
        const std::string cur = clip(currency);
        if (cur.empty() || text::sameCode(cur, table.companyCurrency))
            return 1.0;
        if (!rates_.rateOn)
            return std::nullopt;
        return rates_.rateOn(cur, day);
    };

    // ---- Items -------------------------------------------------------------
    // Rows by requisition item, or by article and unit for an item without one.
    std::map<std::tuple<std::string, std::string, std::string, std::string>, std::size_t> rowOf;
    // Collects the currencies of each column's offers while the items are read; the cost lines
    // carry no currency of their own and take it from here.
    std::vector<std::set<std::string>> currencies(ncol);
    {
        const std::string sql =
            "SELECT CTZI.CNSCTZ, CTZI.ITEM_CTZ, CTZI.CNSRQU, CTZI.ITEM_RQU, CTZI.ARTICULO, CTZI.DESCRIPCION, "
            "CTZI.UNDCIAL, CTZI.Q_COTIZ, CTZI.Q_OFRECIDA, CTZI.ADJUDICADO, CTZI.UND_OFR, CTZI.PCIO_UNT_OFR, "
            "CTZI.MONEDA_OFR, CTZI.DIAS_ENTR FROM CTZI JOIN CTZ ON CTZ.CNSCTZ = CTZI.CNSCTZ WHERE " +
            where.text + " ORDER BY CTZI.CNSCTZ, CTZI.ITEM_CTZ";
        if (!run(sql, where.params, [&](db::Cursor &c) {
                // An item whose quotation has no column is skipped, so k is a valid index into
                // both the columns and a row's cells.
                auto col = columnOf.find(text::clip(c.text(0)));
                if (col == columnOf.end())
                    return;
                const std::size_t k = col->second;
                const ComparisonColumn &column = table.columns[k];
                const std::string requisition = text::clip(c.text(2)), reqItem = text::clip(c.text(3));
                const std::string article = text::clip(c.text(4)), unit = text::clip(c.text(6));
                // With a requisition the unit stays out of the key, so quotations naming different
                // units for the same requisition item still share a row. Without one, article and
                // unit identify the row, and the same article in UND and in CJA gives two rows.
                auto key = requisition.empty() ? std::tuple{article, std::string(), std::string(), unit}
                                               : std::tuple{article, requisition, reqItem, std::string()};
                // Tests the size the table would have with one more row, before adding it. With
                // 400 quotations, 500 rows make exactly 200000 cells and fit; the 501st stops the
                // read. Items of existing rows are not affected.
                if (!rowOf.count(key) && (table.rows.size() + 1) * ncol > ComparisonReader::kMaxCells) {
                    tooLarge = true;
                    return;
                }
                auto [at, added] = rowOf.emplace(key, table.rows.size());
                // Description, unit and requested quantity come from the first item that opens the
                // row. Later quotations are converted to and measured against those values, not
                // their own.
                if (added) {
                    ComparisonRow row;
                    row.requisition = requisition;
                    row.requisitionItem = reqItem;
                    row.article = article;
                    row.description = text::clip(c.text(5));
                    row.unit = unit;
                    row.requested = c.real(7);
                    // Gives the row an empty cell for each quotation, so indexing by column works
                    // even where nothing is quoted.
                    row.cells.resize(ncol);
                    table.rows.push_back(std::move(row));
                }
                // This reference stays valid because rows are added above it and not again within
                // the same record.
                ComparisonCell &cell = table.rows[at->second].cells[k];
                // Two items of one quotation for one row: the later one counts.
                cell = ComparisonCell{};
                cell.item = text::clip(c.text(1));
                cell.flag = text::clip(c.text(9));
                cell.offeredQuantity = c.real(8);
                cell.unit = text::clip(c.text(10));
                cell.offeredPrice = c.real(11);
                cell.currency = text::clip(c.text(12));
                cell.days = int32_t(c.integer(13));
                cell.offered = cell.offeredQuantity > 0;
                // A withdrawn offer leaves here with its item filled but nothing converted.
                // originalText() relies on that item to tell it from an article that was not
                // quoted.
                if (!cell.offered)
                    return;
                cell.quantity = cell.offeredQuantity;
                cell.unitPrice = cell.offeredPrice;
                const std::string &requestedUnit = table.rows[at->second].unit;
                // An offer without a unit is taken to be in the row's unit.
                const std::string offeredUnit = cell.unit.empty() ? requestedUnit : cell.unit;
                // The factor says how many requested units make one offered unit. An offer of 2
                // CJA at 60 with factor 12 becomes 24 UND at 5, and the total stays 120.
                if (std::optional<double> f = conversionFactor(units, requestedUnit, offeredUnit)) {
                    cell.unitFactor = *f;
                    cell.quantity = cell.offeredQuantity * *f;
                    cell.unitPrice = cell.offeredPrice / *f;
                } else {
                    cell.marks |= MarkNoUnit;
                }
                // The rate multiplies the price after the unit division: 5 USD at a rate of 4000
                // gives 20000. Without a unit conversion the price is left alone, though the rate
                // is still looked up so that both marks can appear together.
                if (std::optional<double> r = rateOf(cell.currency, column.responseDate)) {
                    cell.rate = *r;
                    if (!cell.has(MarkNoUnit))
                        cell.unitPrice *= *r;
                } else {
                    cell.marks |= MarkNoRate;
                }
                // The small allowance keeps rounding in the conversion from marking a full
                // quantity as partial: 9.9999999999 against 10 is not short.
                if (cell.quantity + 1e-9 < table.rows[at->second].requested)
                    cell.marks |= MarkPartial;
                // Not comparable: as offered.
                if (!cell.comparable()) {
                    // Undoes a half-done conversion, such as 2 CJA turned into 24 UND for an offer
                    // that then has no rate. It has to follow the partial test, which works on the
                    // converted quantity.
                    cell.quantity = cell.offeredQuantity;
                    cell.unitPrice = cell.offeredPrice;
                }
                // For an offer that is not comparable this product is in its own currency and
                // unit, so the totals below must keep skipping it.
                cell.total = cell.quantity * cell.unitPrice;
                currencies[k].insert(cell.currency);
            }))
            return error_.empty() ? refused(sql) : std::nullopt;
        // Checked apart from the run() result, because a read stopped by the limit returns
        // normally with an incomplete table.
        if (tooLarge) {
            const std::string limit = text::format(double(ComparisonReader::kMaxCells), "@n9");
            error_ = "La selección es demasiado grande para compararla: " + std::to_string(ncol) +
                     " cotizaciones por más de " + std::to_string(table.rows.size()) + " artículos pasan de las " +
                     limit.substr(limit.find_first_not_of(' ')) + " casillas que se comparan a la vez; acote la selección";
            return std::nullopt;
        }
    }

    // Rows in article order, then by requisition item.
    std::stable_sort(table.rows.begin(), table.rows.end(), [](const ComparisonRow &a, const ComparisonRow &b) {
        // Sorting moves the rows, so the indexes in rowOf are no longer valid from here on. Cells
        // move with their row and keep their column order.
        return std::tie(a.article, a.requisition, a.requisitionItem, a.unit) <
               std::tie(b.article, b.requisition, b.requisitionItem, b.unit);
    });

    // ---- Cost lines --------------------------------------------------------
    for (std::size_t k = 0; k < ncol; ++k) {
        ComparisonColumn &col = table.columns[k];
        // The cost lines are in the currency of the quotation's offers; with
        // offers in several currencies they cannot be told.
        std::set<std::string> cur;
        // Blank and company currency both collapse to an empty entry, and other codes are put in
        // upper case, so "usd" and "USD" count as one. An empty set, from a quotation with no live
        // offers, falls back to the company currency.
        for (const std::string &c : currencies[k])
            cur.insert(text::sameCode(c, table.companyCurrency) ? std::string() : text::upper(c));
        col.costCurrency = cur.size() == 1 ? (cur.begin()->empty() ? table.companyCurrency : *cur.begin())
                                           : table.companyCurrency;
        // An empty costCurrency signals mixed currencies; the totals below read it as having no
        // rate.
        if (cur.size() > 1)
            col.costCurrency.clear();
    }
    {
        const std::string sql = "SELECT CTZC.CNSCTZ, CTZC.ITEM_CTZC, CTZC.IMPUTACION, CTZC.COSTO, CTZC.DBCR FROM CTZC "
                                "JOIN CTZ ON CTZ.CNSCTZ = CTZC.CNSCTZ WHERE " +
                                where.text + " ORDER BY CTZC.CNSCTZ, CTZC.ITEM_CTZC";
        if (!run(sql, where.params, [&](db::Cursor &c) {
                auto col = columnOf.find(text::clip(c.text(0)));
                if (col == columnOf.end())
                    return;
                ComparisonCost cost;
                cost.line = text::clip(c.text(1));
                cost.imputation = text::clip(c.text(2));
                cost.amount = c.real(3);
                cost.dbcr = text::clip(c.text(4));
                table.columns[col->second].costs.push_back(std::move(cost));
            }))
            return error_.empty() ? refused(sql) : std::nullopt;
    }

    // ---- Last purchases ----------------------------------------------------
    {
        // The requisition type the evaluation's price factor looks at: that
        // of the first quotation quoting the article.
        std::map<std::string, std::string, std::less<>> typeOf;
        for (const ComparisonRow &row : table.rows)
            for (std::size_t k = 0; k < ncol; ++k)
                if (!row.cells[k].item.empty()) {
                    // Withdrawn offers count here too, as the test looks at the item and not at
                    // offered. emplace() ignores further rows of an article already entered.
                    typeOf.emplace(row.article, table.columns[k].requisitionType);
                    break;
                }
        struct Purchase {
            std::string order, supplier, unit, currency;
            int32_t date = 0;
            double price = 0;
        };
        std::map<std::string, Purchase, std::less<>> lastOf;
        const std::string sql =
            "SELECT OCPI.ARTICULO, OCP.NRO_OC, OCP.IDTERCERO, OCP.F_EMISION, OCPI.UNDCIAL, OCPI.PCIO_UNT, OCPI.MONEDA "
            "FROM OCPI JOIN OCP ON OCP.CNSOCP = OCPI.CNSOCP WHERE OCP.COMPANIA = ? AND OCP.BODEGA = ? AND "
            "OCPI.ARTICULO IN (SELECT CTZI.ARTICULO FROM CTZI JOIN CTZ ON CTZ.CNSCTZ = CTZI.CNSCTZ WHERE " +
            where.text + ")";
        std::vector<db::Value> params{company, warehouse};
        params.insert(params.end(), where.params.begin(), where.params.end());
        if (!run(sql, params, [&](db::Cursor &c) {
                Purchase p;
                p.order = text::clip(c.text(1));
                p.supplier = text::clip(c.text(2));
                p.date = c.day(3);
                p.unit = text::clip(c.text(4));
                p.price = c.real(5);
                p.currency = text::clip(c.text(6));
                // One pass keeps the greatest (date, order) pair per article, so the statement
                // needs no ORDER BY. On the same date, order "00000009" replaces "00000007"; lines
                // equal in both keep the one read first.
                auto [it, added] = lastOf.emplace(text::clip(c.text(0)), p);
                // The latest order (by date, then number) is the last purchase.
                if (!added && std::tie(p.date, p.order) > std::tie(it->second.date, it->second.order))
                    it->second = p;
            }))
            return error_.empty() ? refused(sql) : std::nullopt;
        for (ComparisonRow &row : table.rows) {
            auto it = lastOf.find(row.article);
            if (it == lastOf.end())
                continue;
            const Purchase &p = it->second;
            ComparisonLastPurchase &l = row.last;
            l.found = true;
            l.order = p.order;
            l.supplier = p.supplier;
            l.date = p.date;
            l.currency = p.currency;
            auto type = typeOf.find(row.article);
            // The price is brought to the evaluation's unit first and stays in the purchase
            // currency; the exchange rate is applied separately below.
            l.price = p.price / lastPurchaseFactor(units, type == typeOf.end() ? "" : type->second, row.article, p.unit);
            // Uses the rate of the order's own issue date, not that of a quotation's response, so
            // the figure reflects the money at the time of purchase.
            std::optional<double> r = rateOf(p.currency, p.date);
            l.noRate = !r;
            // Without a rate the unconverted price is stored, so noRate must be read before this
            // figure is compared with converted ones.
            l.converted = r ? l.price * *r : l.price;
        }
    }

    // ---- Best offers, totals and marks -------------------------------------
    for (ComparisonRow &row : table.rows) {
        for (std::size_t k = 0; k < ncol; ++k) {
            const ComparisonCell &cell = row.cells[k];
            if (!cell.comparable())
                continue;
            if (row.best < 0) {
                row.best = int(k);
                continue;
            }
            const ComparisonCell &best = row.cells[std::size_t(row.best)];
            // Prices within tolerance are decided by delivery days. Around 20000 the tolerance is
            // 0.00002, so 20000 and 20000.00001 tie and 5 days beat 8. Both comparisons are
            // strict, which leaves the earlier column in place when price and days tie.
            if (samePrice(cell.unitPrice, best.unitPrice) ? cell.days < best.days : cell.unitPrice < best.unitPrice)
                row.best = int(k);
        }
        // Marked after the loop, because the leader can change until the last column has been
        // seen.
        if (row.best >= 0)
            row.cells[std::size_t(row.best)].marks |= MarkBest;
    }
    for (std::size_t k = 0; k < ncol; ++k) {
        ComparisonColumn &col = table.columns[k];
        for (const ComparisonRow &row : table.rows) {
            const ComparisonCell &cell = row.cells[k];
            if (!cell.offered)
                continue;
            ++col.offers;
            // Taken before the comparable test, so an offer without a rate or unit conversion
            // still counts towards delivery time, though not towards money.
            col.slowest = std::max(col.slowest, cell.days);
            if (!cell.comparable())
                continue;
            ++col.comparable;
            col.offersTotal += cell.total;
        }
        if (col.discountPercent > 0)
            col.discount = col.offersTotal * (col.discountPercent / 100);
        // Mixed cost currencies give no rate. A column without cost lines still counts as
        // converted, since there is nothing to convert.
        std::optional<double> r = col.costCurrency.empty() ? std::nullopt : rateOf(col.costCurrency, col.responseDate);
        col.costsConverted = r.has_value() || col.costs.empty();
        for (ComparisonCost &cost : col.costs) {
            // Any code other than CR adds to the costs.
            const double sign = text::sameCode(cost.dbcr, "CR") ? -1.0 : 1.0;
            // Without a rate the signed amount is kept at 1 for the line, but it is not added to
            // costsTotal.
            cost.converted = sign * cost.amount * (r ? *r : 1.0);
            if (r)
                col.costsTotal += cost.converted;
        }
        // Offers of 1000 with a 5 per cent discount, a cost of 30 and a credit of 10 give 1000 -
        // 50 + 20 = 970.
        col.grandTotal = col.offersTotal - col.discount + col.costsTotal;
    }
    // The cheapest column among those that can take every row someone can.
    std::vector<bool> needed(table.rows.size());
    // A row without any comparable offer has no best and is not required of a column; otherwise
    // one such row would rule out all columns.
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        needed[r] = table.rows[r].best >= 0;
    for (std::size_t k = 0; k < ncol; ++k) {
        const ComparisonColumn &col = table.columns[k];
        // A column with unconverted costs is left out because its grand total lacks them and would
        // look too low.
        if (col.comparable == 0 || !col.costsConverted)
            continue;
        bool whole = true;
        // With three rows of which two have a best offer, a column needs comparable offers in
        // those two. One gap rules it out, so a low total cannot come from quoting fewer articles.
        for (std::size_t r = 0; r < table.rows.size() && whole; ++r)
            whole = !needed[r] || table.rows[r].cells[k].comparable();
        if (!whole)
            continue;
        if (table.cheapest < 0) {
            table.cheapest = int(k);
            continue;
        }
        const ComparisonColumn &best = table.columns[std::size_t(table.cheapest)];
        if (samePrice(col.grandTotal, best.grandTotal) ? col.slowest < best.slowest : col.grandTotal < best.grandTotal)
            table.cheapest = int(k);
    }
    for (std::size_t k = 0; k < ncol; ++k) {
        const ComparisonColumn &col = table.columns[k];
        if (col.offers == 0)
            continue;
        // Needs just one offer, comparable or not, so this column may cover fewer rows than the
        // cheapest one. The strict comparison keeps the first on a tie.
        if (table.fastest < 0 || col.slowest < table.columns[std::size_t(table.fastest)].slowest)
            table.fastest = int(k);
    }
    return table;
}

// ---- Texts -----------------------------------------------------------------

namespace {

// Removes blanks at both ends; the pictures used below pad their result to a fixed width.
std::string trimmed(std::string s)
{
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : text::clip(s.substr(b));
}

std::string amount(double v) { return trimmed(text::format(v, "@n-15.2")); }

// Day 0 means no date and is given as words instead of being formatted.
std::string dateText(int32_t day) { return day ? trimmed(text::format(double(day), "@d6.")) : std::string("sin fecha"); }

} // namespace

std::string ComparisonTable::markText(std::size_t row, std::size_t column) const
{
    const ComparisonCell &c = cell(row, column);
    const ComparisonColumn &col = columns[column];
    std::vector<std::string> parts;
    if (c.has(MarkBest))
        parts.push_back("mejor oferta");
    if (c.has(MarkPartial))
        parts.push_back("parcial: " + (amount(c.quantity)) + " de " + (amount(rows[row].requested)) +
                        " " + rows[row].unit);
    if (c.has(MarkNoUnit))
        parts.push_back("sin conversión de " + rows[row].unit + " a " + c.unit +
                        ": no se convierte ni entra en la mejor oferta ni en los totales");
    // Two wordings, because a missing response date is itself a reason why no rate was found; each
    // brings its own punctuation before the shared ending.
    if (c.has(MarkNoRate))
        parts.push_back("sin tasa de cambio de " + c.currency +
                        (col.responseDate ? " al " + dateText(col.responseDate) + ":"
                                          : std::string(": la cotización no tiene fecha de respuesta;")) +
                        " no se convierte ni entra en la mejor oferta ni en los totales");
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : "; ") + p;
    return out;
}

// Works from the figures as offered and not the converted ones. A blank unit or currency is filled
// with the row's unit or the company currency, the same defaults the reader converts with.
std::string ComparisonTable::originalText(std::size_t row, std::size_t column) const
{
    const ComparisonCell &c = cell(row, column);
    if (!c.offered)
        return c.item.empty() ? std::string() : "oferta retirada";
    const std::string unit = c.unit.empty() ? rows[row].unit : c.unit;
    const std::string currency = c.currency.empty() ? companyCurrency : c.currency;
    return (amount(c.offeredPrice)) + " " + currency + " por " + unit + " (" +
           (amount(c.offeredQuantity)) + " " + unit + ")";
}

// ---- Choice ----------------------------------------------------------------

ComparisonChoice::ComparisonChoice(const ComparisonTable &table) : table_(table), chosen_(table.rows.size(), -1) {}

// The bounds are tested first because cell() does not check them. Being offered is enough, so an
// offer without a rate or conversion can be chosen here although chooseBest() does not pick it.
bool ComparisonChoice::choose(std::size_t row, std::size_t column)
{
    if (row >= chosen_.size() || column >= table_.columns.size() || !table_.cell(row, column).offered)
        return false;
    chosen_[row] = int(column);
    return true;
}

void ComparisonChoice::clear(std::size_t row)
{
    if (row < chosen_.size())
        chosen_[row] = -1;
}

// Replaces earlier choices in every row. best already uses -1 for none, so a row without a best
// offer loses a choice made by hand.
void ComparisonChoice::chooseBest()
{
    for (std::size_t r = 0; r < chosen_.size(); ++r)
        chosen_[r] = table_.rows[r].best;
}

int ComparisonChoice::count() const
{
    return int(std::count_if(chosen_.begin(), chosen_.end(), [](int c) { return c >= 0; }));
}

} // namespace travo
