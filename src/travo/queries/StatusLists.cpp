/*
 * Sets up the quotations, items and costs lists and composes the condition that decides which
 * quotations appear. The constructor adds columns and the item filter; the setters then adjust the
 * options, and open() turns them into one SQL filter or a row check before the lists are opened.
 * The same status rule exists twice, as SQL and as a walk over the items in the record buffers, so
 * a change to one must be made to the other.
 */
#include "travo/queries/StatusLists.h"

#include "platform/date/Date.h"
#include "platform/text/Text.h"
#include "travo/data/Overdue.h"

#include <QLineEdit>
#include <QTableView>

namespace travo {

namespace {

constexpr Qt::Alignment kNumber = Qt::AlignRight | Qt::AlignVCenter;

// The rule on a code column; empty when every code passes. Codes compare
// without their trailing blanks (a blank status may be stored as ' ').
std::string codeCondition(const StatusSelection &sel, const std::string &column, std::vector<db::Value> &params)
{
    if (sel.all())
        return {};
    // The comparison is textual: "2" passes, while "1" and a blank code, trimmed to an empty
    // string, do not.
    if (text::sameCode(sel.selector(), "All1")) {
        params.emplace_back(std::string("1"));
        return "RTRIM(" + column + ") > ?";
    }
    params.emplace_back(text::upper(sel.selector()));
    return "UPPER(RTRIM(" + column + ")) = ?";
}

} // namespace

StatusLists::StatusLists(host::Session &session, StatusSelection selection)
    : StatusLists(session, std::move(selection), Views{})
{
}

// today_ is taken once here, so the "Vencida" column and the overdue filter agree even if the
// window stays open past midnight. The callbacks below capture this, so the object must stay at
// its address while the lists live.
StatusLists::StatusLists(host::Session &session, StatusSelection selection, const Views &views)
    : s_(session), selection_(std::move(selection)),
      lists_(session, views), today_(date::today())
{
    ui::Browse &quotes = lists_.quotations();
    quotes.addColumn({"Cotizacion", "", 57, "@s16", "CTZ:NRO_CTZ"});
    quotes.addColumn({"Proveedor", "", 62, "@s20", "CTZ:IDTERCERO"});
    quotes.addColumn({"Emision", "Fecha", 40, "@d6.", "CTZ:F_EMISION"});
    quotes.addColumn({"Respuesta", "Fecha", 59, "@d6.", "CTZ:F_RESPUESTA"});
    quotes.addColumn({"Via", "", 17, "@s3", "CTZ:VIA"});
    ui::BrowseColumn code{"", "Estado", 10, "@s1", "CTZ:STATUS"};
    code.resizable = false;
    quotes.addColumn(code);
    quotes.addColumn({"", "Estado", 48, "@s12", "LOC:STATUS"});
    // "Vencida": printed, past its answer-by date, no response yet.
    quotes.addField("LOC:VENCIDA", [this] {
        return db::Value(std::string(answerOverdue(s_.rec.CTZ, today_) ? kOverdueText : ""));
    });
    quotes.addColumn({"Vencida", "", 30, "@s7", "LOC:VENCIDA"});

    ui::Browse &items = lists_.items();
    // With "All" no check is installed and item rows are not filtered here.
    if (!selection_.all())
        items.validateRecord = [this] {
            return itemListed(s_.rec.CTZI, selection_) ? ui::RecordAction::Ok : ui::RecordAction::Filtered;
        };
    items.addColumn({"Item C", "", 16, "@s4", "CTZI:ITEM_CTZ"});
    items.addColumn({"Articulo", "", 64, "@s16", "CTZI:ARTICULO"});
    items.addColumn({"A Cotizar", "Cantidades", 52, "@n12.2", "CTZI:Q_COTIZ", kNumber});
    items.addColumn({"Ofrecida", "Cantidades", 53, "@n12.2", "CTZI:Q_OFRECIDA", kNumber});
    items.addColumn({"Recibida", "Cantidades", 48, "@n12.2", "CTZI:Q_RECIBIDA", kNumber});
    items.addColumn({"Ofrecidas", "Unidades", 20, "@s4", "CTZI:UND_OFR"});
    items.addColumn({"Cial", "Unidades", 16, "@s4", "CTZI:UNDCIAL"});
    items.addColumn({"Precio", "", 53, "@n13.2", "CTZI:PCIO_UNT_OFR", kNumber});
    items.addColumn({"Moneda", "", 21, "@s3", "CTZI:MONEDA_OFR"});
    items.addColumn({"Dias Entr", "", 16, "@n4", "CTZI:DIAS_ENTR", kNumber});
    items.addColumn({"Adjudicado", "", 4, "@s1", "CTZI:ADJUDICADO"});

    ui::Browse &costs = lists_.costs();
    costs.addColumn({"Item C", "", 16, "@s4", "CTZC:ITEM_CTZC"});
    costs.addColumn({"Imputacion del Costo", "", 53, "@s16", "CTZC:IMPUTACION"});
    costs.addColumn({"Valor Costo", "", 48, "@n-12.2", "CTZC:COSTO", kNumber});
    costs.addColumn({"Naturaleza", "", 8, "@s2", "CTZC:DBCR"});
}

StatusLists::~StatusLists() = default;

void StatusLists::setExtraFilter(std::string sql, std::vector<db::Value> params)
{
    // The values must be in the order of the question marks in sql; open() appends them unchanged.
    extraSql_ = std::move(sql);
    extraParams_ = std::move(params);
}

bool StatusLists::itemListed(const host::CTZIRecord &item, const StatusSelection &selection)
{
    return selection.passes(item.ADJUDICADO.str());
}

// Checks the quotation's own status first, which spares the item walk when it fails. With selector
// "2", a quotation in state "2" whose item flags are "1" and "2" counts one item and is listed. A
// quotation without items is not listed, even with "All".
bool StatusLists::quotationListed(host::Session &s, const StatusSelection &selection)
{
    const host::CTZRecord &q = s.rec.CTZ;
    if (!selection.all() && !selection.passes(q.STATUS.str()))
        return false;
    // The walk reads into the shared CTZI buffer, so its contents are kept and put back before
    // returning.
    const host::CTZIRecord keep = s.rec.CTZI;
    host::CTZIRecord &item = s.rec.CTZI;
    // Clearing the other key fields makes the walk start at the quotation's first item.
    item.clear();
    item.CNSCTZ = q.CNSCTZ;
    file::FileManager &items = s.Access.CTZI;
    items.set("CTZILLAVE");
    int counted = 0;
    // Every item of the quotation is read, also after the first that counts.
    while (items.next()) {
        if (!(item.CNSCTZ == q.CNSCTZ))
            break;
        if (selection.all() || itemListed(item, selection))
            ++counted;
    }
    s.rec.CTZI = keep;
    return counted > 0;
}

// Selector "2" gives UPPER(RTRIM(CTZ.STATUS)) = ? AND EXISTS (... AND
// UPPER(RTRIM(CTZI.ADJUDICADO)) = ?) with the values "2", "2". The status condition is made first
// because values are matched to question marks by position. With "All" the bare EXISTS remains and
// still demands one item.
std::string StatusLists::quotationFilterSql(const StatusSelection &selection, std::vector<db::Value> &params)
{
    std::string sql;
    const std::string status = codeCondition(selection, "CTZ.STATUS", params);
    if (!status.empty())
        sql = status + " AND ";
    sql += "EXISTS (SELECT 1 FROM CTZI WHERE CTZI.CNSCTZ = CTZ.CNSCTZ";
    const std::string flag = codeCondition(selection, "CTZI.ADJUDICADO", params);
    if (!flag.empty())
        sql += " AND " + flag;
    return sql + ")";
}

void StatusLists::open(int order)
{
    std::vector<db::Value> params;
    std::string sql;
    if (filterInQuery_)
        sql = quotationFilterSql(selection_, params);
    else
        quotations().validateRecord = [this] {
            return quotationListed(s_, selection_) ? ui::RecordAction::Ok : ui::RecordAction::Filtered;
        };
    if (overdueOnly_) {
        // Collected apart and appended after the quotation rule's values, matching the place of
        // this condition in the text.
        std::vector<db::Value> overdueParams;
        const std::string overdue = overdueSql(today_, overdueParams);
        sql = sql.empty() ? overdue : sql + " AND " + overdue;
        params.insert(params.end(), overdueParams.begin(), overdueParams.end());
    }
    if (!extraSql_.empty()) {
        // The parentheses keep an OR inside the extra condition from escaping the conditions
        // before it.
        sql = sql.empty() ? extraSql_ : sql + " AND (" + extraSql_ + ")";
        params.insert(params.end(), extraParams_.begin(), extraParams_.end());
    }
    if (!sql.empty())
        quotations().setFilterSql(sql, params);
    lists_.open(order);
}

} // namespace travo
