#include "travo/queries/StatusLists.h"

#include "platform/text/Text.h"
#include "travo/data/StateCodes.h"

#include <QLineEdit>
#include <QTableView>

namespace travo {

namespace {

constexpr Qt::Alignment kNumber = Qt::AlignRight | Qt::AlignVCenter;

// The rule on a code column; empty when every code passes.
std::string codeCondition(const StatusSelection &sel, const std::string &column, std::vector<db::Value> &params)
{
    if (sel.all())
        return {};
    if (text::sameCode(sel.selector(), "All1")) {
        params.emplace_back(std::string("1"));
        return column + " > ?";
    }
    params.emplace_back(text::upper(sel.selector()));
    return "UPPER(" + column + ") = ?";
}

} // namespace

StatusLists::StatusLists(host::Session &session, StatusSelection selection)
    : StatusLists(session, std::move(selection), Views{})
{
}

StatusLists::StatusLists(host::Session &session, StatusSelection selection, const Views &views)
    : s_(session), selection_(std::move(selection))
{
    host::Records &rec = s_.rec;
    db::Connection &db = s_.db();

    quotes_ = std::make_unique<ui::Browse>(db, rec.CTZ, views.quotations);
    quotes_->addSortOrder(*rec.CTZ.def().key("CTZLLAVE4"),
                          std::make_unique<ui::EntryLocator>("CTZ:IDTERCERO", views.supplier));
    quotes_->addSortOrder(*rec.CTZ.def().key("CTZLLAVE"),
                          std::make_unique<ui::EntryLocator>("CTZ:NRO_CTZ", views.number));
    quotes_->addRange("CTZ:COMPANIA", [this] { return db::Value(s_.GLO.CIAUSR.clipped()); });
    quotes_->addRange("CTZ:BODEGA", [this] { return db::Value(s_.GLO.BODEGA.clipped()); });
    quotes_->addLookup(rec.PRO, *rec.PRO.def().key("PROLLAVE"), "CTZ:IDTERCERO", {"PRO:RAZONSOCIAL"});
    quotes_->addField("PRO:RAZONSOCIAL", ui::Field::of(rec.PRO, "RAZONSOCIAL"));
    quotes_->addField("LOC:STATUS", [this] { return db::Value(LOC_STATUS_); });
    quotes_->setQueueRecord = [this] { LOC_STATUS_ = std::string(quotationStatusText(s_.rec.CTZ.STATUS.str())); };
    quotes_->addColumn({"Cotizacion", "", 57, "@s16", "CTZ:NRO_CTZ"});
    quotes_->addColumn({"Proveedor", "", 62, "@s20", "CTZ:IDTERCERO"});
    quotes_->addColumn({"Emision", "Fecha", 40, "@d6.", "CTZ:F_EMISION"});
    quotes_->addColumn({"Respuesta", "Fecha", 59, "@d6.", "CTZ:F_RESPUESTA"});
    quotes_->addColumn({"Via", "", 17, "@s3", "CTZ:VIA"});
    ui::BrowseColumn code{"", "Estado", 10, "@s1", "CTZ:STATUS"};
    code.resizable = false;
    quotes_->addColumn(code);
    quotes_->addColumn({"", "Estado", 48, "@s12", "LOC:STATUS"});

    items_ = std::make_unique<ui::Browse>(db, rec.CTZI, views.items);
    items_->addSortOrder(*rec.CTZI.def().key("CTZILLAVE"), std::make_unique<ui::StepLocator>("CTZI:ITEM_CTZ"));
    items_->followParent(*quotes_, {{"CTZI:CNSCTZ", "CTZ:CNSCTZ"}});
    if (!selection_.all())
        items_->validateRecord = [this] {
            return itemListed(s_.rec.CTZI, selection_) ? ui::RecordAction::Ok : ui::RecordAction::Filtered;
        };
    items_->addColumn({"Item C", "", 16, "@s4", "CTZI:ITEM_CTZ"});
    items_->addColumn({"Articulo", "", 64, "@s16", "CTZI:ARTICULO"});
    items_->addColumn({"A Cotizar", "Cantidades", 52, "@n12.2", "CTZI:Q_COTIZ", kNumber});
    items_->addColumn({"Ofrecida", "Cantidades", 53, "@n12.2", "CTZI:Q_OFRECIDA", kNumber});
    items_->addColumn({"Recibida", "Cantidades", 48, "@n12.2", "CTZI:Q_RECIBIDA", kNumber});
    items_->addColumn({"Ofrecidas", "Unidades", 20, "@s4", "CTZI:UND_OFR"});
    items_->addColumn({"Cial", "Unidades", 16, "@s4", "CTZI:UNDCIAL"});
    items_->addColumn({"Precio", "", 53, "@n13.2", "CTZI:PCIO_UNT_OFR", kNumber});
    items_->addColumn({"Moneda", "", 21, "@s3", "CTZI:MONEDA_OFR"});
    items_->addColumn({"Dias Entr", "", 16, "@n4", "CTZI:DIAS_ENTR", kNumber});
    items_->addColumn({"Adjudicado", "", 4, "@s1", "CTZI:ADJUDICADO"});

    costs_ = std::make_unique<ui::Browse>(db, rec.CTZC, views.costs);
    costs_->addSortOrder(*rec.CTZC.def().key("CTZCLLAVE"), std::make_unique<ui::StepLocator>("CTZC:ITEM_CTZC"));
    costs_->followParent(*quotes_, {{"CTZC:CNSCTZ", "CTZ:CNSCTZ"}});
    costs_->addColumn({"Item C", "", 16, "@s4", "CTZC:ITEM_CTZC"});
    costs_->addColumn({"Imputacion del Costo", "", 53, "@s16", "CTZC:IMPUTACION"});
    costs_->addColumn({"Valor Costo", "", 48, "@n-12.2", "CTZC:COSTO", kNumber});
    costs_->addColumn({"Naturaleza", "", 8, "@s2", "CTZC:DBCR"});
}

StatusLists::~StatusLists() = default;

void StatusLists::setExtraFilter(std::string sql, std::vector<db::Value> params)
{
    extraSql_ = std::move(sql);
    extraParams_ = std::move(params);
}

bool StatusLists::itemListed(const host::CTZIRecord &item, const StatusSelection &selection)
{
    return selection.passes(item.ADJUDICADO.str());
}

bool StatusLists::quotationListed(host::Session &s, const StatusSelection &selection)
{
    const host::CTZRecord &q = s.rec.CTZ;
    if (!selection.all() && !selection.passes(q.STATUS.str()))
        return false;
    const host::CTZIRecord keep = s.rec.CTZI;
    host::CTZIRecord &item = s.rec.CTZI;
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
    s_.rec.CTZ.COMPANIA = s_.GLO.CIAUSR;
    s_.rec.CTZ.BODEGA = s_.GLO.BODEGA;
    std::vector<db::Value> params;
    std::string sql;
    if (filterInQuery_)
        sql = quotationFilterSql(selection_, params);
    else
        quotes_->validateRecord = [this] {
            return quotationListed(s_, selection_) ? ui::RecordAction::Ok : ui::RecordAction::Filtered;
        };
    if (!extraSql_.empty()) {
        sql = sql.empty() ? extraSql_ : sql + " AND (" + extraSql_ + ")";
        params.insert(params.end(), extraParams_.begin(), extraParams_.end());
    }
    if (!sql.empty())
        quotes_->setFilterSql(sql, params);
    quotes_->setSort(order);
    costs_->open();
    items_->open();
    quotes_->open();
}

} // namespace travo
