#include "travo/queries/AssignmentLists.h"

#include "travo/data/StateCodes.h"

#include <QLineEdit>
#include <QTableView>

namespace travo {

namespace {

constexpr Qt::Alignment kNumber = Qt::AlignRight | Qt::AlignVCenter;

// A text of a buffer shown as a computed field of a list.
template <std::size_t W>
void textField(ui::Browse &b, std::string name, text::BasicField<W> &field)
{
    b.addField(
        std::move(name), [&field] { return db::Value(field.str()); },
        [&field](const db::Value &v) {
            field = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
        });
}

} // namespace

AssignmentLists::AssignmentLists(host::Session &session) : AssignmentLists(session, Views{}) {}

AssignmentLists::AssignmentLists(host::Session &session, const Views &views) : s_(session)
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
    textField(*quotes_, "PRO:RAZONSOCIAL", rec.PRO.RAZONSOCIAL);
    quotes_->addField("LOC:STATUS", [this] { return db::Value(LOC_STATUS_); });
    quotes_->setQueueRecord = [this] { LOC_STATUS_ = std::string(quotationStatusText(s_.rec.CTZ.STATUS.str())); };
    quotes_->addColumn({"Cotizacion", "", 68, "@s16", "CTZ:NRO_CTZ"});
    quotes_->addColumn({"Proveedor", "", 63, "@s20", "CTZ:IDTERCERO"});
    quotes_->addColumn({"Respuesta", "Fecha", 59, "@d6.", "CTZ:F_RESPUESTA"});
    quotes_->addColumn({"", "Estado", 10, "@s1", "CTZ:STATUS"});
    quotes_->addColumn({"", "Estado", 48, "@s12", "LOC:STATUS"});
    quotes_->addColumn({"Comprador", "", 80, "@s20", "CTZ:COMPRADOR"});

    items_ = std::make_unique<ui::Browse>(db, rec.CTZI, views.items);
    items_->addSortOrder(*rec.CTZI.def().key("CTZILLAVE"), std::make_unique<ui::StepLocator>("CTZI:ITEM_CTZ"));
    items_->followParent(*quotes_, {{"CTZI:CNSCTZ", "CTZ:CNSCTZ"}});
    items_->addLookup(rec.RQU, *rec.RQU.def().key("RQULLAVE0"), "CTZI:CNSRQU", {"RQU:NRO_RQU"});
    textField(*items_, "RQU:NRO_RQU", rec.RQU.NRO_RQU);
    items_->addColumn({"Item C", "", 16, "@s4", "CTZI:ITEM_CTZ"});
    items_->addColumn({"Articulo", "", 59, "@s16", "CTZI:ARTICULO"});
    items_->addColumn({"Precio Ofrecido", "", 50, "@n13.2", "CTZI:PCIO_UNT_OFR", kNumber});
    items_->addColumn({"Und Ofr", "", 14, "@s3", "CTZI:UND_OFR"});
    items_->addColumn({"Cotizada", "Cantidades", 47, "@n12.2", "CTZI:Q_COTIZ", kNumber});
    items_->addColumn({"Ofrecida", "Cantidades", 45, "@n12.2", "CTZI:Q_OFRECIDA", kNumber});
    items_->addColumn({"Recibida", "Cantidades", 48, "@n12.2", "CTZI:Q_RECIBIDA", kNumber});
    items_->addColumn({"Nro", "Requisicion", 56, "@s16", "RQU:NRO_RQU"});
    items_->addColumn({"Item", "Requisicion", 16, "@s4", "CTZI:ITEM_RQU"});
    items_->addColumn({"Dias Entr", "", 16, "@n4", "CTZI:DIAS_ENTR", kNumber});
    items_->addColumn({"Adjudicado", "", 4, "@s1", "CTZI:ADJUDICADO"});

    lines_ = std::make_unique<ui::Browse>(db, rec.OCPI, views.orderLines);
    lines_->addSortOrder(*rec.OCPI.def().key("OCPILLAVE1"), std::make_unique<ui::StepLocator>("OCPI:CNSOCP"));
    lines_->followParent(*items_, {{"OCPI:CNSCTZ", "CTZI:CNSCTZ"}, {"OCPI:ITEM_CTZ", "CTZI:ITEM_CTZ"}});
    lines_->addLookup(rec.OCP, *rec.OCP.def().key("OCPLLAVE0"), "OCPI:CNSOCP", {"OCP:NRO_OC"});
    textField(*lines_, "OCP:NRO_OC", rec.OCP.NRO_OC);
    textField(*lines_, "RMR:RMR", rec.RMR.RMR);
    textField(*lines_, "RMRI:ITEM_RMR", rec.RMRI.ITEM_RMR);
    lines_->setQueueRecord = [this] { readReceipt(); };
    lines_->addColumn({"Nro", "Orden de Compra", 64, "@s16", "OCP:NRO_OC"});
    lines_->addColumn({"Item", "Orden de Compra", 16, "@s4", "OCPI:ITEM_OC"});
    lines_->addColumn({"Ordenada", "Cantidades", 48, "@n12.2", "OCPI:Q_OC", kNumber});
    lines_->addColumn({"Q Recibida", "Cantidades", 48, "@n12.2", "OCPI:Q_RECIBIDA", kNumber});
    lines_->addColumn({"Precio", "", 52, "@n13.2", "OCPI:PCIO_UNT", kNumber});
    lines_->addColumn({"Und Cial", "", 17, "@s4", "OCPI:UNDCIAL"});
    lines_->addColumn({"Moneda", "", 17, "@s3", "OCPI:MONEDA"});
    lines_->addColumn({"Nro", "Recibo de Material", 64, "@s16", "RMR:RMR"});
    lines_->addColumn({"Item Rmr", "Recibo de Material", 16, "@s4", "RMRI:ITEM_RMR"});
    lines_->addColumn({"Dias Entr", "", 16, "@n4", "OCPI:DIAS_ENTR", kNumber});

    costs_ = std::make_unique<ui::Browse>(db, rec.CTZC, views.costs);
    costs_->addSortOrder(*rec.CTZC.def().key("CTZCLLAVE"), std::make_unique<ui::StepLocator>("CTZC:ITEM_CTZC"));
    costs_->followParent(*quotes_, {{"CTZC:CNSCTZ", "CTZ:CNSCTZ"}});
    costs_->addColumn({"Item C", "", 16, "@s4", "CTZC:ITEM_CTZC"});
    costs_->addColumn({"Imputacion del Costo", "", 64, "@s16", "CTZC:IMPUTACION"});
    costs_->addColumn({"Valor Costo", "", 48, "@n-12.2", "CTZC:COSTO", kNumber});
}

AssignmentLists::~AssignmentLists() = default;

void AssignmentLists::readReceipt()
{
    host::Records &rec = s_.rec;
    rec.RMR.clear();
    rec.RMRI.clear();
    if (rec.OCP.CNSOCP.clipped().empty())
        return;
    rec.RMRI.CNSOCP = rec.OCPI.CNSOCP;
    rec.RMRI.ITEM_OC = rec.OCPI.ITEM_OC;
    file::FileManager &receiptItems = s_.Access.RMRI;
    receiptItems.set("RMRILLAVE1");
    if (!receiptItems.next() || !(rec.RMRI.CNSOCP == rec.OCPI.CNSOCP) || !(rec.RMRI.ITEM_OC == rec.OCPI.ITEM_OC)) {
        rec.RMRI.clear();
        return;
    }
    rec.RMR.CNSRMR = rec.RMRI.CNSRMR;
    if (!s_.Access.RMR.tryFetch(*rec.RMR.def().key("RMRLLAVE0")))
        rec.RMR.clear();
}

void AssignmentLists::open(int order)
{
    s_.rec.CTZ.COMPANIA = s_.GLO.CIAUSR;
    s_.rec.CTZ.BODEGA = s_.GLO.BODEGA;
    quotes_->setSort(order);
    costs_->open();
    lines_->open();
    items_->open();
    quotes_->open();
}

} // namespace travo
