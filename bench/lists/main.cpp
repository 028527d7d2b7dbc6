// bench-lists: the first page, the last page and one step down of the
// award browse's quotations list (BrwCTZadj) and of the review window's
// orders list (SlcOCPrev) over a database of 100,000 generated quotations,
// each against a baseline doing the same work by hand-written prepared
// queries (SameWork below), measured in turn in one process.
//
//   bench-lists --engine sqlite|postgres [--work DIR] [--pg-url URL]
//               [--scale 100000] [--ordered 20000] [--repeat 5] [--runs 5]
//
// Data: `travo-batch init --scale 100000` (its time is reported), then on a
// copy the real order generation over the quotations numbered up to
// --ordered, so that the review window has orders; one order in ten is
// then marked received, which the review list leaves out.
//
// The windows are the real ones, opened headless (Qt offscreen) through
// their frame with their own list configuration; their connection counts
// the statements sent and the rows read back, to show that a page reads a
// page's worth of rows and not the table.

#include "common/CountingConnection.h"
#include "common/Data.h"
#include "common/Databases.h"
#include "common/Harness.h"

#include "host/session/Session.h"
#include "platform/db/Dates.h"
#include "platform/ui/Browse.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/award/BrwCTZadj.h"
#include "travo/data/TraceFile.h"
#include "travo/frame/Module.h"
#include "travo/orders/OrderGeneration.h"
#include "travo/orders/SlcOCPrev.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>


namespace {

// Used on both sides of the comparison: openSession puts them into the session the window runs in,
// and SameWork::page binds the company and warehouse to its parent query. Changing them in one
// place only would make the two sides list different rows.
constexpr const char *kCompany = "01", *kWarehouse = "01", *kSite = "01", *kUser = "ADMIN";

// Drops trailing blanks only; leading and inner ones stay. An all-blank text becomes empty, so a
// blank-padded column and an unpadded one compare equal.
std::string clipped(std::string t)
{
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// Gives the text held in a value, without its padding. A value of another type, null included,
// gives an empty string, so the fields hashed through here (row key, supplier name) have to be
// text fields to count in the comparison.
std::string valueText(const db::Value &v)
{
    if (auto s = std::get_if<std::string>(&v))
        return clipped(*s);
    return {};
}

// What a child list's cell is compared by: texts trimmed, numbers to six
// decimals, dates as ISO days.
enum class Cell { Text, Number, Date };

// Brings a value from the window's list to the same spelling that the cursor overload below gives
// the baseline's column. The two must change together, since the hashes of both sides are compared
// as strings.
std::string cellOf(const db::Value &v, Cell kind)
{
    char b[48];
    switch (kind) {
    // An integer 3 and a real 3.0 both become "3.000000", so the type in which a side holds a
    // number does not matter. A null or a text counts as zero, which matches the cursor overload
    // turning a null number into 0.0.
    case Cell::Number:
        if (auto d = std::get_if<double>(&v))
            std::snprintf(b, sizeof b, "%.6f", *d);
        else if (auto n = std::get_if<int64_t>(&v))
            std::snprintf(b, sizeof b, "%.6f", double(*n));
        else
            std::snprintf(b, sizeof b, "%.6f", 0.0);
        return b;
    case Cell::Date:
        if (auto day = std::get_if<db::DayNumber>(&v))
            return db::isoFromDay(day->days);
        // A date field that holds text instead of a day number is compared as that text; a null
        // one gives an empty string.
        return clipped(valueText(v));
    case Cell::Text: break;
    }
    return valueText(v);
}

// The baseline's counterpart of the overload above, reading straight from a cursor. Numbers go
// through that overload, so both sides share one format and one rounding.
std::string cellOf(db::Cursor &c, int column, Cell kind)
{
    // Checked before the column is read: a null number must come out as "0.000000" and a null text
    // or date as empty, as they do for the window. The left joins of the review's references and
    // receipts can produce such nulls.
    if (c.isNull(column))
        return kind == Cell::Number ? cellOf(db::Value(0.0), kind) : std::string();
    if (kind == Cell::Number)
        return cellOf(db::Value(c.real(column)), kind);
    std::string t = clipped(c.text(column));
    // Ten characters are the length of an ISO day, so "2024-03-05 00:00:00" is cut to "2024-03-05"
    // and equals what isoFromDay gives for the window's day number.
    return kind == Cell::Date ? t.substr(0, 10) : t;
}

// A child list the window rereads on a move, compared with the baseline's
// statement for it: the window's fields, each with the column of the
// baseline's row that holds it.
struct ChildField {
    const char *field;
    // Counted from 0 in the select list of the matching statement in SameWork::select. Adding or
    // moving a column there means renumbering here.
    int column;
    Cell kind;
};
struct ChildList {
    // Becomes part of the figure names ("first_child_items_hash"), which the parent process
    // rebuilds from this same table to read the results.
    const char *name;
    std::vector<ChildField> fields;
};

// ---- the lists --------------------------------------------------------------

struct ListKind {
    const char *name;        // "award" / "review"
    const char *label;
    const char *keyField;    // the row's unique key in the list
    // The position is the link between three places: the child number passed to SameWork::rows,
    // the `children` vector filled in childWindow, and this list. A new child list needs the same
    // position in each.
    std::vector<ChildList> children;   // in the order the baseline reads them
};

// The column numbers skip what the statement reads but the comparison leaves out: in the items
// statement column 2 is DESCRIPCION, so Q_OFRECIDA is 3, and ADJUDICADO, the last of thirteen
// columns, is 12.
const ListKind kAward{"award",
                      "Award browse (BrwCTZadj), quotations list",
                      "CTZ:CNSCTZ",
                      {{"items",
                        {{"CTZI:ITEM_CTZ", 0, Cell::Text},
                         {"CTZI:ARTICULO", 1, Cell::Text},
                         {"CTZI:Q_OFRECIDA", 3, Cell::Number},
                         {"CTZI:Q_COTIZ", 4, Cell::Number},
                         {"CTZI:PCIO_UNT_OFR", 5, Cell::Number},
                         {"CTZI:MONEDA_OFR", 6, Cell::Text},
                         {"CTZI:DIAS_ENTR", 8, Cell::Number},
                         {"CTZI:ADJUDICADO", 12, Cell::Text}}},
                       {"costs",
                        {{"CTZC:ITEM_CTZC", 0, Cell::Text},
                         {"CTZC:IMPUTACION", 1, Cell::Text},
                         {"CTZC:COSTO", 2, Cell::Number}}}}};
// References and receipts come last because their statements depend on the first item row, which
// SameWork::select has to read before them.
const ListKind kReview{"review",
                       "Review window (SlcOCPrev), orders list",
                       "OCP:CNSOCP",
                       {{"items",
                         {{"OCPI:ITEM_OC", 0, Cell::Text},
                          {"OCPI:ARTICULO", 1, Cell::Text},
                          {"OCPI:Q_OC", 2, Cell::Number},
                          {"OCPI:Q_RECIBIDA", 3, Cell::Number},
                          {"OCPI:PCIO_UNT", 5, Cell::Number},
                          {"OCPI:CNSCTZ", 7, Cell::Text}}},
                        {"costs",
                         {{"OCPC:ITEM_OCPC", 0, Cell::Text},
                          {"OCPC:IMPUTACION", 1, Cell::Text},
                          {"OCPC:COSTO", 2, Cell::Number}}},
                        {"references",
                         {{"CTZ:NRO_CTZ", 0, Cell::Text},
                          {"CTZI:ITEM_CTZ", 1, Cell::Text},
                          {"CTZI:Q_OFRECIDA", 2, Cell::Number},
                          {"RQU:NRO_RQU", 3, Cell::Text},
                          {"RQUI:ITEM_RQU", 4, Cell::Text},
                          {"RQUI:UPG", 5, Cell::Text}}},
                        {"receipts",
                         {{"RMR:NRO_OC", 0, Cell::Text},
                          {"RMR:F_RMR", 1, Cell::Date},
                          {"RMRI:Q_RECIBIDA", 2, Cell::Number}}}}};

// Any name other than "award", a missing --list included, selects the review list. The reference
// is to a constant that lives as long as the process, so SameWork can keep it.
const ListKind &kindOf(const std::string &name) { return name == "award" ? kAward : kReview; }

// Key and supplier name of every listed row, hashed.
std::string browseRowsHash(ui::Browse &b, const char *keyField)
{
    // SameWork::hash must add the same two values per row in the same order, or equal pages would
    // give different hashes.
    bench::Fnv f;
    for (int r = 0; r < b.rowCount(); ++r) {
        f.add(valueText(b.value(r, keyField)));
        f.add(valueText(b.value(r, "PRO:RAZONSOCIAL")));
    }
    return f.hex();
}

// A child list's rows by the fields compared, hashed, with their count.
std::string childRowsHash(ui::Browse &b, const ChildList &child)
{
    bench::Fnv f;
    for (int r = 0; r < b.rowCount(); ++r)
        for (const ChildField &c : child.fields)
            f.add(cellOf(b.value(r, c.field), c.kind));
    // The row count is part of the compared string, and ChildHash::hex has to build exactly this
    // form. It also makes a mismatch readable: "(3 rows)" against "(2 rows)" shows at once that
    // rows are missing.
    return f.hex() + " (" + std::to_string(b.rowCount()) + " rows)";
}

// ---- children ---------------------------------------------------------------

std::unique_ptr<host::Session> openSession(const std::string &url, bench::CountingConnection **counting)
{
    std::string error;
    auto inner = db::Connection::open(url, &error);
    if (!inner) {
        std::cerr << "bench: " << error << "\n";
        return nullptr;
    }
    auto c = std::make_unique<bench::CountingConnection>(std::move(inner));
    // The caller gets a plain pointer to the wrapper for reading its counters. Ownership goes on
    // to the session in the next step, so the pointer must not be used after the session is gone.
    if (counting)
        *counting = c.get();
    auto s = std::make_unique<host::Session>(std::move(c));
    s->GLO.CIAUSR = kCompany;
    s->GLO.BODEGA = kWarehouse;
    s->GLO.IDSEDE = kSite;
    s->GLO.USUARIO = kUser;
    s->ZUL.USUARIO = kUser;
    return s;
}

// ---- the same-work baseline ------------------------------------------------
//
// What a move of the window reads, as hand-written prepared queries over a
// connection of its own: the parent page with the columns the list shows,
// the suppliers' names of the page in one statement, the selected row
// whole (the window's form holds it), and the child lists the window
// rereads for the selected row, with the columns they show (the review's
// references and receipts joined to the rows each line shows).

class SameWork {
public:
    // Keeps references to the connection and the list description, so both must outlive this
    // object; the prepared statements it caches belong to that connection too. The name is
    // compared as a string because `name` is a plain character pointer.
    SameWork(db::Connection &db, const ListKind &kind)
        : db_(db), kind_(kind), award_(kind.name == std::string("award"))
    {
    }

    // The page (first or last) with what follows it; false on a failure.
    bool page(bool last)
    {
        // The last page is read backwards: with descending order, LIMIT 50 picks the 50 highest
        // rows without an offset over the whole table. The rows are turned round further down.
        const std::string dir = last ? " DESC" : "";
        const bool lite = db_.engine() == db::Engine::Sqlite;
        std::string sql;
        if (award_) {
            // In SQLite a unary plus leaves the value as it is but keeps the term from being
            // matched to an index. The range on STATUS or ADJUDICADO then cannot draw the planner
            // away from other access paths, such as reading in the order of NRO_CTZ. PostgreSQL
            // gets the plain column.
            const std::string st = lite ? "+CTZ.STATUS" : "CTZ.STATUS", ad = lite ? "+CTZI.ADJUDICADO" : "CTZI.ADJUDICADO";
            sql = "SELECT CTZ.CNSCTZ, CTZ.NRO_CTZ, CTZ.IDTERCERO, CTZ.VIA, CTZ.COMPRADOR, CTZ.F_EMISION, "
                  "CTZ.F_RESPUESTA, CTZ.STATUS FROM CTZ WHERE CTZ.COMPANIA = ? AND CTZ.BODEGA = ? AND " +
                  st + " >= '3' AND " + st + " < '5' AND EXISTS (SELECT 1 FROM CTZI WHERE CTZI.CNSCTZ = CTZ.CNSCTZ AND " +
                  ad + " >= '3' AND " + ad + " < '5') ORDER BY CTZ.NRO_CTZ" + dir + ", CTZ.CNSCTZ" + dir + " LIMIT 50";
        } else {
            // Both parent statements keep the key in column 0 and the supplier in column 2, which
            // the loop below relies on. The key also follows the number in ORDER BY, so rows with
            // equal numbers have a fixed order.
            sql = "SELECT OCP.CNSOCP, OCP.NRO_OC, OCP.IDTERCERO, OCP.F_EMISION, OCP.COMPRADOR, OCP.FORMAPAGO, "
                  "OCP.TRAMITE, OCP.TIPO_REQ, OCP.QT_OC, OCP.QT_RECIBIDA FROM OCP WHERE OCP.COMPANIA = ? AND "
                  "OCP.BODEGA = ? AND OCP.QT_RECIBIDA <= 0 ORDER BY OCP.NRO_OC" + dir + ", OCP.CNSOCP" + dir + " LIMIT 50";
        }
        auto c = stmt(sql)->query({std::string(kCompany), std::string(kWarehouse)});
        if (!c)
            return fail(sql);
        // Cleared only once the query has succeeded; after a failed one the previous page is still
        // held.
        keys_.clear();
        suppliers_.clear();
        while (c->next()) {
            keys_.push_back(c->text(0));
            suppliers_.push_back(c->text(2));
            // Every shown column is fetched as text and its length added up, so that the baseline
            // does the work of reading the values and not just of stepping over rows. Column 0 was
            // read above.
            for (int k = 1; k < c->columnCount(); ++k)
                sink_ += c->text(k).size();
        }
        // Back to ascending order, as the window shows its last page. Keys and suppliers are
        // parallel vectors, so both have to be reversed; turning only one would pair keys with the
        // wrong names.
        if (last) {
            std::reverse(keys_.begin(), keys_.end());
            std::reverse(suppliers_.begin(), suppliers_.end());
        }
        // One statement for the page's suppliers.
        std::vector<db::Value> ids;
        // Sorted on a copy, because suppliers_ must stay in row order for hash(). A page of 50
        // rows from 12 suppliers asks for 12 names; std::unique drops only neighbouring
        // duplicates, hence the sort first.
        std::vector<std::string> distinct = suppliers_;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        std::string marks;
        for (const std::string &d : distinct) {
            ids.push_back(d);
            // One marker per id: three suppliers give "?, ?, ?". The statement text thus varies
            // with the number of distinct suppliers, and each such number gets its own entry among
            // the prepared statements.
            marks += marks.empty() ? "?" : ", ?";
        }
        names_.clear();
        // An empty page has no ids, and "IN ()" is not valid standard SQL, so the lookup is left
        // out.
        if (!ids.empty()) {
            const std::string lookup = "SELECT IDTERCERO, RAZONSOCIAL FROM PRO WHERE IDTERCERO IN (" + marks + ")";
            auto p = stmt(lookup)->query(ids);
            if (!p)
                return fail(lookup);
            while (p->next())
                names_[p->text(0)] = p->text(1);
        }
        // As a page move in the window does, the page ends with a selected row: the first row of
        // the first page, or the bottom row of the last page (index 49 of 50). An empty page
        // selects nothing and counts as a success.
        return keys_.empty() || select(last ? int(keys_.size()) - 1 : 0);
    }

    // The row becomes the selected one: read whole, its child lists read.
    bool select(int row)
    {
        // `row` is an index into the page read last and is not checked here, so page() has to come
        // first and the row has to be below rowCount().
        const db::Value key = keys_[std::size_t(row)];
        // Starts all child hashes afresh, so they describe this row alone. A list that is then not
        // read keeps the hash of zero rows.
        children_.assign(kind_.children.size(), ChildHash{});
        if (award_) {
            // The && chain stops at the first failing statement, whose text and message are then
            // in error(). The final number of each rows call is the position of the list in
            // kAward.children.
            return whole("SELECT * FROM CTZ WHERE CNSCTZ = ?", {key}) &&
                   rows("SELECT ITEM_CTZ, ARTICULO, DESCRIPCION, Q_OFRECIDA, Q_COTIZ, PCIO_UNT_OFR, MONEDA_OFR, "
                        "UND_OFR, DIAS_ENTR, N_BULTOS, KG_NETOS, KG_BRUTOS, ADJUDICADO FROM CTZI WHERE CNSCTZ = ? AND "
                        "ADJUDICADO IN ('3', '4') ORDER BY ITEM_CTZ LIMIT 50",
                        {key}, 0) &&
                   rows("SELECT ITEM_CTZC, IMPUTACION, COSTO FROM CTZC WHERE CNSCTZ = ? ORDER BY ITEM_CTZC LIMIT 50",
                        {key}, 1);
        }
        if (!whole("SELECT * FROM OCP WHERE CNSOCP = ?", {key}))
            return false;
        const std::string items = "SELECT ITEM_OC, ARTICULO, Q_OC, Q_RECIBIDA, UNDCIAL, PCIO_UNT, MONEDA, CNSCTZ, "
                                  "ITEM_CTZ FROM OCPI WHERE CNSOCP = ? ORDER BY ITEM_OC LIMIT 50";
        // Read here and not through rows(), because the first item's key columns are needed
        // afterwards for the references and the receipts.
        auto c = stmt(items)->query({key});
        if (!c)
            return fail(items);
        std::string firstItem, cnsctz, itemCtz;
        for (bool first = true; c->next(); first = false) {
            for (int k = 0; k < c->columnCount(); ++k)
                sink_ += c->text(k).size();
            // The current cursor row is hashed before next() moves on; the columns compared are
            // those named in kReview.children[0].
            children_[0].add(*c, kind_.children[0]);
            if (first) {
                // Columns 7 and 8 name the quotation line the order line came from. Only the first
                // line's values are kept, since the two dependent lists show what belongs to that
                // line.
                firstItem = c->text(0);
                cnsctz = c->text(7);
                itemCtz = c->text(8);
            }
        }
        if (!rows("SELECT ITEM_OCPC, IMPUTACION, COSTO FROM OCPC WHERE CNSOCP = ? ORDER BY ITEM_OCPC LIMIT 50", {key},
                  1))
            return false;
        // An order without items has no line to follow, so references and receipts stay at the
        // zero-row hash set above, to match empty lists in the window.
        if (firstItem.empty())
            return true;
        // The left joins keep the quotation line even when its quotation or its request is not
        // found; the columns missing then arrive as nulls, which cellOf turns into empty texts.
        return rows("SELECT CTZ.NRO_CTZ, CTZI.ITEM_CTZ, CTZI.Q_OFRECIDA, RQU.NRO_RQU, RQUI.ITEM_RQU, RQUI.UPG FROM CTZI"
                    " LEFT JOIN CTZ ON CTZ.CNSCTZ = CTZI.CNSCTZ LEFT JOIN RQU ON RQU.CNSRQU = CTZI.CNSRQU"
                    " LEFT JOIN RQUI ON RQUI.CNSRQU = CTZI.CNSRQU AND RQUI.ITEM_RQU = CTZI.ITEM_RQU"
                    " WHERE CTZI.CNSCTZ = ? AND CTZI.ITEM_CTZ = ? ORDER BY CTZI.ITEM_CTZ LIMIT 50",
                    {cnsctz, itemCtz}, 2) &&
               rows("SELECT RMR.NRO_OC, RMR.F_RMR, RMRI.Q_RECIBIDA FROM RMRI LEFT JOIN RMR ON RMR.CNSRMR = RMRI.CNSRMR"
                    " WHERE RMRI.CNSOCP = ? AND RMRI.ITEM_OC = ? ORDER BY RMRI.CNSRMR, RMRI.ITEM_RMR LIMIT 50",
                    {key, firstItem}, 3);
    }

    int rowCount() const { return int(keys_.size()); }
    // Key and supplier name of every row, hashed as the window's list is.
    std::string hash() const
    {
        bench::Fnv f;
        for (std::size_t r = 0; r < keys_.size(); ++r) {
            f.add(valueText(keys_[r]));
            auto n = names_.find(suppliers_[r]);
            // A supplier not found in PRO adds an empty string in place of a name. Leaving it out
            // would shift the sequence of values against the window's, which adds an empty text
            // for a null name.
            f.add(n == names_.end() ? std::string() : valueText(n->second));
        }
        return f.hex();
    }
    // The child lists of the last selected row, as childRowsHash gives the window's.
    std::string childHash(std::size_t i) const
    {
        // Before the first select there are no child hashes, and a new ChildHash gives the form of
        // an empty list, "(0 rows)" included.
        return i < children_.size() ? children_[i].hex() : ChildHash{}.hex();
    }
    const std::string &error() const { return error_; }

private:
    struct ChildHash {
        bench::Fnv f;
        int rows = 0;
        void add(db::Cursor &c, const ChildList &child)
        {
            // The fields are added in the order of ChildList::fields, row after row, which is the
            // order childRowsHash uses for the window.
            for (const ChildField &field : child.fields)
                f.add(cellOf(c, field.column, field.kind));
            ++rows;
        }
        std::string hex() const { return f.hex() + " (" + std::to_string(rows) + " rows)"; }
    };

    db::Statement *stmt(const std::string &sql)
    {
        // Statements are cached by their full SQL text, so repeated moves pay for preparing once.
        // Looking up a new text creates an empty entry; if preparing yields nothing, the entry
        // stays empty and the next call tries again.
        auto &s = prepared_[sql];
        if (!s)
            s = db_.prepare(sql);
        return s.get();
    }
    bool fail(const std::string &sql)
    {
        // Takes the message from the connection, so it has to be called before anything else runs
        // on it.
        error_ = sql + ": " + db_.error().message;
        return false;
    }
    // The rows of a statement read; of child list `child` (when not -1)
    // hashed for the comparison.
    bool rows(const std::string &sql, const std::vector<db::Value> &params, int child = -1)
    {
        db::Statement *st = stmt(sql);
        auto c = st ? st->query(params) : nullptr;
        if (!c)
            return fail(sql);
        while (c->next()) {
            for (int k = 0; k < c->columnCount(); ++k)
                sink_ += c->text(k).size();
            // With child at -1, as whole() leaves it, the rows are read and added to sink_ but not
            // hashed.
            if (child >= 0)
                children_[std::size_t(child)].add(*c, kind_.children[std::size_t(child)]);
        }
        return true;
    }
    bool whole(const std::string &sql, const std::vector<db::Value> &params) { return rows(sql, params); }

    db::Connection &db_;
    const ListKind &kind_;
    bool award_;
    std::vector<ChildHash> children_;
    // Holds one statement per SQL text, so a cursor still open in page() or select() is not
    // disturbed by the other statements run meanwhile.
    std::map<std::string, std::unique_ptr<db::Statement>> prepared_;
    std::vector<std::string> keys_, suppliers_;
    std::map<std::string, std::string> names_;
    std::string error_;
    // A running total of the text lengths read. Its value is not reported; it gives the fetched
    // columns a use.
    std::size_t sink_ = 0;
};

struct Spread {
    double median = 0, p10 = 0, p90 = 0;
};
// Takes its argument by value because it sorts it. No samples give three zeros.
Spread spreadOf(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    // Nearest rank, without interpolation, on the sorted samples. With five of them p10 is index
    // lround(0.4) = 0 and p90 is lround(3.6) = 4, so at the default repeat the spread is simply
    // the fastest and the slowest move.
    auto at = [&](double q) { return v[std::size_t(std::lround(q * double(v.size() - 1)))]; };
    s.median = bench::median(v);
    s.p10 = at(0.1);
    s.p90 = at(0.9);
    return s;
}

void figureSpread(const std::string &name, const std::vector<double> &t)
{
    const Spread s = spreadOf(t);
    // The median goes out under the bare name and the others with a suffix; `span` in parent()
    // puts the same three names together again.
    bench::figure(name, s.median);
    bench::figure(name + "_p10", s.p10);
    bench::figure(name + "_p90", s.p90);
}

// Opens the real window, then moves its list (first page, last page, one
// step down the first page) `repeat` times each, every window move followed
// or preceded (turn about) by the baseline's same move, in this process.
int childWindow(const bench::Options &o)
{
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin. QApplication also keeps referring to argc and argv, so these are locals that last
    // for the whole function.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench-lists";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);

    const ListKind &kind = kindOf(o.get("list"));
    const int repeat = std::max(1, o.getInt("repeat", 5));
    bench::CountingConnection *counting = nullptr;
    auto session = openSession(o.get("url"), &counting);
    if (!session)
        return 2;
    std::string error;
    // A second connection, without the counting wrapper, so the baseline's statements do not enter
    // the window's counts. Declared before `baseline`, it is closed after the statements prepared
    // on it are released.
    auto baseDb = db::Connection::open(o.get("url"), &error);
    if (!baseDb) {
        std::cerr << "bench: " << error << "\n";
        return 2;
    }
    SameWork baseline(*baseDb, kind);
    travo::Module module("TRAVO-bench.INI");
    ui::ScriptedSeams seams;
    module.setSeams(&seams);

    // Declared after the session, the module and the seams, so it is destroyed before them; the
    // window was built on the first two.
    std::unique_ptr<travo::Procedure> window;
    ui::Browse *list = nullptr;
    std::vector<ui::Browse *> children;   // as kind.children
    // Started before the window is constructed, so "open" covers both its construction and open().
    bench::Stopwatch openClock;
    if (kind.name == std::string("award")) {
        auto w = std::make_unique<travo::BrwCTZadj>(*session, module);
        if (w->open()) {
            list = w->quotations();
            // Same order as kind.children, because the loop in `measure` pairs the two by
            // position.
            children = {w->items(), w->costs()};
        }
        window = std::move(w);
    } else {
        auto w = std::make_unique<travo::SlcOCPrev>(*session, module);
        if (w->open()) {
            list = &w->list(travo::SlcOCPrev::Orders);
            children = {&w->list(travo::SlcOCPrev::Items), &w->list(travo::SlcOCPrev::Costs),
                        &w->list(travo::SlcOCPrev::References), &w->list(travo::SlcOCPrev::Receipts)};
        }
        window = std::move(w);
    }
    const double openSeconds = openClock.seconds();
    // `list` stays null when open() returned false. The texts caught by the scripted seams are
    // printed, since headless there is no message box to show the reason.
    if (!list) {
        std::cerr << "bench: the window did not open";
        for (const auto &m : seams.messages)
            std::cerr << " [" << m.caption << ": " << m.text << "]";
        std::cerr << "\n";
        return 1;
    }
    bench::figure("open", openSeconds);
    // The counters run from the creation of the connection, so these are totals up to this point,
    // not differences as for the moves below.
    bench::figure("open_rows", double(counting->counts.rows));
    bench::figure("open_statements", double(counting->counts.statements));

    std::vector<std::string> log;
    bool failed = false;
    // Times one kind of move on both sides and prints its figures; `what` prefixes their names.
    // Timing comes first and hashing after the loop, so reading the rows back for comparison does
    // not enter the times.
    auto measure = [&](const std::string &what, auto move, auto base) {
        std::vector<double> tw, tb;
        bench::Counts before{}, after{};
        for (int i = 0; i < repeat && !failed; ++i) {
            for (int k = 0; k < 2; ++k) {
                // True for the window's turn. With i = 0 the window goes first and the baseline
                // second; with i = 1 the baseline goes first. Swapping the turns spreads the
                // advantage of pages already cached by the other side over both.
                if ((k == 0) == (i % 2 == 0)) {
                    before = counting->counts;
                    // The log is attached for the first window move only and taken off again
                    // below, so --show-sql prints the statements of one move rather than of all
                    // repeats.
                    if (i == 0)
                        counting->log = &log;
                    bench::Stopwatch sw;
                    move(i);
                    tw.push_back(sw.seconds());
                    counting->log = nullptr;
                    // `before` and `after` are overwritten on each round, so the rows and
                    // statements reported are those of the last window move.
                    after = counting->counts;
                } else {
                    bench::Stopwatch sw;
                    // A failure ends the loop over i, and since `failed` is shared, later measures
                    // make no further moves. Their figures are still printed, but the process
                    // returns 1 and parent() then stops.
                    failed = !base(i);
                    tb.push_back(sw.seconds());
                }
            }
        }
        if (failed)
            std::cerr << "bench: baseline " << what << ": " << baseline.error() << "\n";
        figureSpread(what, tw);
        figureSpread(what + "_base", tb);
        bench::figure(what + "_rows", double(after.rows - before.rows));
        bench::figure(what + "_statements", double(after.statements - before.statements));
        bench::figure(what + "_count", list->rowCount());
        bench::figure(what + "_hash", browseRowsHash(*list, kind.keyField));
        bench::figure(what + "_base_hash", baseline.hash());
        bench::figure(what + "_base_count", baseline.rowCount());
        // The child lists as the last move left them, against the
        // baseline's last same move.
        for (std::size_t k = 0; k < children.size() && k < kind.children.size(); ++k) {
            const std::string name = what + "_child_" + kind.children[k].name;
            bench::figure(name + "_hash", childRowsHash(*children[k], kind.children[k]));
            bench::figure(name + "_base_hash", baseline.childHash(k));
        }
        bench::figure(what + "_sql", list->lastSql());
        if (o.has("show-sql")) {
            std::cerr << "-- " << kind.name << " " << what << "\n";
            for (const std::string &l : log)
                std::cerr << l << "\n";
        }
        log.clear();
    };
    measure("first", [&](int) { list->first(); }, [&](int) { return baseline.page(false); });
    measure("last", [&](int) { list->last(); }, [&](int) { return baseline.page(true); });
    // One step down the first page: a new selected row, its child lists reread.
    list->first();
    // The measure before this left both sides on their last page. They are brought back to the
    // first page outside the timing, so that "step" measures the selection alone.
    baseline.page(false);
    // At least 2, so that the divisor rows - 1 below is not zero.
    const int rows = std::max(2, std::min(list->rowCount(), baseline.rowCount()));
    // Row 0 is left out because it is already selected after first(). With 50 rows the moves
    // select rows 1, 2, 3 and so on up to 49, then 1 again; both sides get the same i and so the
    // same row.
    measure("step", [&](int i) { list->select(1 + i % (rows - 1)); },
            [&](int i) { return baseline.select(1 + i % (rows - 1)); });
    // Ends the window while the session and the module it works with still exist.
    window->finish();
    return failed ? 1 : 0;
}

// Orders for the review list: the real generation over the quotations up to
// a number, then one order in ten marked received.
int childOrders(const bench::Options &o)
{
    auto session = openSession(o.get("url"), nullptr);
    if (!session)
        return 2;
    host::QCLRow row;
    row.CNS = 1;
    row.CLASIFICA = "NroCotizacion";
    row.CAMPO = "CTZ.NRO_CTZ";
    // The bounds are texts of eight digits with leading zeros, so comparing them as text agrees
    // with comparing them as numbers. parent() formats --to the same way.
    row.DESDE = "00000001";
    row.HASTA = o.get("to");
    session->GLO.QCL.push_back(row);
    ui::ScriptedSeams seams;
    // The generation's trace goes to a folder of this run, removed with it.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::cerr << "bench: no temporary folder: " << folder.errorString().toStdString() << "\n";
        return 1;
    }
    // Declared after `folder`, so the trace is destroyed before the folder is removed from disk.
    travo::TraceFile trace(std::filesystem::path(folder.filePath("RRU.txt").toStdString()));
    travo::OrderGeneration generation(*session, seams, trace);
    bench::Stopwatch sw;
    travo::OrderGenerationResult r = generation.run();
    if (!r.committed()) {
        std::cerr << "bench: order generation failed: " << r.message << "\n";
        return 1;
    }
    // The clock is read before the update below, so "seconds" is the generation alone.
    bench::figure("seconds", sw.seconds());
    bench::figure("orders", r.orders);
    bench::figure("items", r.items);
    // Order numbers ending in 7 are one in ten of a consecutive run. Setting the received quantity
    // to the ordered one takes an order with a positive quantity out of the filter QT_RECIBIDA <=
    // 0.
    if (!session->db().exec("UPDATE OCP SET QT_RECIBIDA = QT_OC WHERE substr(NRO_OC, length(NRO_OC), 1) = '7'")) {
        std::cerr << "bench: " << session->db().error().message << "\n";
        return 1;
    }
    return 0;
}

// ---- parent -----------------------------------------------------------------

int parent(const bench::Options &o)
{
    // The measuring itself runs in child processes; this function prepares the data, starts them,
    // and turns the figures they print into the report.
    auto dbs = bench::openDatabases(o, "bench-lists");
    if (!dbs)
        return 2;
    const int scale = o.getInt("scale", 100000);
    const int ordered = o.getInt("ordered", 20000);
    const int repeat = std::max(1, o.getInt("repeat", 5));

    std::cout << "## Lists, " << dbs->engineName() << "\n\nMachine: " << bench::machineLine() << "\n\n";

    // The scale is part of the name, so databases of different sizes can exist side by side and
    // one of the right size can be reused.
    const std::string big = "big_q" + std::to_string(scale);
    bench::LoadResult load = bench::prepareScaled(*dbs, big, scale);
    if (!load.ok) {
        std::cerr << "bench-lists: " << load.error << "\n";
        return 1;
    }
    const long long quotations = bench::countRows(*dbs, big, "SELECT COUNT(*) FROM CTZ");
    const long long items = bench::countRows(*dbs, big, "SELECT COUNT(*) FROM CTZI");
    // A reused database was not loaded in this run, so there is no load time to report.
    if (!load.reused)
        std::cout << "`travo-batch init --scale " << scale << "`: " << bench::fmtSeconds(load.seconds)
                  << " (peak RSS " << bench::fmtMiB(load.maxRssKb) << "), " << bench::fmtCount(quotations)
                  << " quotations, " << bench::fmtCount(items) << " items, database "
                  << bench::fmtMiB(dbs->size(big) / 1024) << "\n\n";

    const std::string listsDb = "lists_q" + std::to_string(scale);
    // The orders are written to a copy, which leaves the generated database as it was for a later
    // run to reuse.
    if (!dbs->copy(big, listsDb)) {
        std::cerr << "bench-lists: " << dbs->error() << "\n";
        return 1;
    }
    char to[16];
    // Eight digits with leading zeros, the form in which the generation's range compares quotation
    // numbers: 20000 becomes "00020000".
    std::snprintf(to, sizeof to, "%08d", ordered);
    bench::ChildResult gen = bench::runSelf({"--child", "orders", "--url", dbs->url(listsDb), "--to", to});
    if (!gen.ok()) {
        std::cerr << "bench-lists: could not make the orders\n" << gen.output;
        return 1;
    }
    const long long orders = bench::countRows(*dbs, listsDb, "SELECT COUNT(*) FROM OCP");
    const long long open = bench::countRows(*dbs, listsDb, "SELECT COUNT(*) FROM OCP WHERE QT_RECIBIDA <= 0");
    // For one-character codes, IN ('3', '4') selects the same rows as the range from '3' up to but
    // not including '5' in SameWork::page.
    const long long listed = bench::countRows(
        *dbs, listsDb,
        "SELECT COUNT(*) FROM CTZ WHERE STATUS IN ('3', '4') AND EXISTS (SELECT 1 FROM CTZI WHERE CTZI.CNSCTZ = "
        "CTZ.CNSCTZ AND CTZI.ADJUDICADO IN ('3', '4'))");
    std::cout << "Orders made by the real generation over quotations 1.." << ordered << ": "
              << bench::fmtCount(orders) << " orders of " << bench::fmtCount((long long)gen.number("items"))
              << " items in " << bench::fmtSeconds(gen.number("seconds")) << "; " << bench::fmtCount(open)
              << " not received (the review list's rows); " << bench::fmtCount(listed)
              << " quotations pass the award filter.\n\n";

    const int runs = std::max(1, o.getInt("runs", 5));
    bench::Table table({"list", "move", "window (p10-p90)", "same-work baseline (p10-p90)",
                        "ratio min / median / max", "rows shown", "rows read / statements", "peak RSS window",
                        "same rows", "same child lists"});
    bool allSame = true;
    // Each list's window process `runs` times, the lists' order reversed
    // every other run.
    std::map<std::string, std::vector<bench::ChildResult>> results;
    for (int run = 0; run < runs; ++run) {
        std::vector<const ListKind *> order = {&kAward, &kReview};
        // Runs 0, 2, 4 start with the award list and runs 1, 3 with the review list, so neither
        // always profits from what the other left in the caches.
        if (run % 2)
            std::reverse(order.begin(), order.end());
        for (const ListKind *kind : order) {
            std::vector<std::string> args = {"--child", "window", "--list", kind->name, "--url", dbs->url(listsDb),
                                             "--repeat", std::to_string(repeat)};
            if (o.has("show-sql") && run == 0)
                args.push_back("--show-sql");
            bench::ChildResult w = bench::runSelf(args);
            if (!w.ok()) {
                std::cerr << "bench-lists: " << kind->name << " window failed (exit " << w.exitCode << ")\n"
                          << w.output;
                // One failed process ends the whole benchmark, so every entry in `results` holds
                // exactly `runs` good results when the table is built.
                return 1;
            }
            results[kind->name].push_back(std::move(w));
        }
    }
    // A figure over the runs: the median of the runs' figures.
    auto over = [](const std::vector<bench::ChildResult> &rs, const std::string &k) {
        std::vector<double> v;
        for (const bench::ChildResult &r : rs)
            v.push_back(r.number(k));
        return bench::median(v);
    };
    auto span = [&](const std::vector<bench::ChildResult> &rs, const std::string &k) {
        // The limits are medians too: the p10 shown is the middle one of the runs' p10 values, not
        // the p10 of all samples together.
        return bench::fmtSeconds(over(rs, k)) + " (" + bench::fmtSeconds(over(rs, k + "_p10")) + "-" +
               bench::fmtSeconds(over(rs, k + "_p90")) + ")";
    };
    for (const ListKind *kind : {&kAward, &kReview}) {
        const std::vector<bench::ChildResult> &rs = results[kind->name];
        // Counts, row numbers and the page query are shown from the first run; times, ratios and
        // the comparisons use all runs.
        const bench::ChildResult &w = rs.front();
        long rss = 0;
        // The highest peak over the runs. It belongs to the whole child process, baseline
        // included, and is therefore shown once per list and not per move.
        for (const bench::ChildResult &r : rs)
            rss = std::max(rss, r.maxRssKb);
        table.add({kind->label, "window opened (Init)", bench::fmtSeconds(over(rs, "open")), "", "", "",
                   bench::fmtCount((long long)w.number("open_rows")) + " / " +
                       bench::fmtCount((long long)w.number("open_statements")),
                   bench::fmtMiB(rss), "", ""});
        for (const char *move : {"first", "last", "step"}) {
            const std::string p = move;
            const int count = int(w.number(p + "_count"));
            bool same = true;
            std::vector<std::string> differing;
            std::vector<double> ratios;
            for (const bench::ChildResult &r : rs) {
                // Compared within one process: the window's hash against the baseline's from the
                // same run. A single differing run is enough for "NO".
                same = same && r.value(p + "_base_hash") == r.value(p + "_hash") &&
                       int(r.number(p + "_base_count")) == int(r.number(p + "_count"));
                for (const ChildList &c : kind->children) {
                    const std::string k = p + "_child_" + c.name;
                    // A child list is named once however many runs differ, and the hashes printed
                    // are those of the first run in which it did.
                    if (r.value(k + "_hash") != r.value(k + "_base_hash") &&
                        std::find(differing.begin(), differing.end(), c.name) == differing.end()) {
                        differing.push_back(c.name);
                        std::cerr << "bench-lists: " << kind->name << " " << p << ": the " << c.name
                                  << " list differs from the baseline's\n  window:   " << r.value(k + "_hash")
                                  << "\n  baseline: " << r.value(k + "_base_hash") << "\n";
                    }
                }
                // Guards the division: a baseline too quick for the clock gives no ratio for that
                // run. A window median of 6 ms over a baseline of 4 ms gives 1.5.
                if (r.number(p + "_base") > 0)
                    ratios.push_back(r.number(p) / r.number(p + "_base"));
            }
            allSame = allSame && same && differing.empty();
            if (!same)
                std::cerr << "bench-lists: " << kind->name << " " << p << " page differs from the baseline\n  list: "
                          << w.value(p + "_sql") << "\n";
            std::string children;
            for (const ChildList &c : kind->children)
                children += (children.empty() ? "" : ", ") + std::string(c.name);
            std::string differ;
            for (const std::string &d : differing)
                differ += (differ.empty() ? "" : ", ") + d;
            table.add({kind->label, p == "step" ? "one step down" : p + " page", span(rs, p), span(rs, p + "_base"),
                       bench::fmtRatios(ratios), std::to_string(count),
                       bench::fmtCount((long long)w.number(p + "_rows")) + " / " +
                           bench::fmtCount((long long)w.number(p + "_statements")),
                       "", same ? "yes" : "NO", differing.empty() ? "yes (" + children + ")" : "NO: " + differ});
        }
        std::cout << "- " << kind->name << " list page query: `" << w.value("first_sql") << "`\n";
    }
    std::cout << "\n" << table.str() << "\n"
              << "- " << runs << " runs (a process each, the two lists' order reversed every other run) of " << repeat
              << " moves of each kind, window and baseline in turn in the process (A B, B A, ...); times are the "
                 "median over the runs of each run's median (p10-p90: the median of the runs' p10 and p90); the "
                 "ratio is min / median / max over the runs of each run's median window / median baseline\n"
              << "- window move: Browse::first / Browse::last / select(next row) on the window's list, its child "
                 "lists following as the window rereads them\n"
              << "- same-work baseline: hand-written prepared queries over a connection of its own: the parent page "
                 "with the shown columns, the page's supplier names in one statement, the selected row whole, the "
                 "child lists the window rereads (award: items, costs; review: items, costs, the first item's "
                 "references joined to CTZ/RQU/RQUI, its receipts joined to RMR) with their shown columns\n"
              << "- rows read / statements: what went through the window's connection for one move (rows "
                 "fetched from all statements)\n"
              << "- same rows: the parent page's keys and supplier names equal to the baseline's after every "
                 "run's last move; same child lists: every child list the window rereads (its rows by their shown "
                 "columns: texts, numbers to 6 decimals, dates) equal to the baseline's statement for it\n\n";
    dbs->drop(listsDb);
    // The exit code reflects only whether the rows matched; a slow window does not fail the
    // benchmark.
    return allSame ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Without --child the program runs parent(), which starts this same executable again through
    // runSelf with "window" or "orders". These names must match the ones passed there.
    return bench::dispatch(argc, argv, "bench-lists", {{"window", childWindow}, {"orders", childOrders}}, parent);
}
