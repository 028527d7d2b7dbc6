/*
 * Sets up the columns, lookups and links of four connected lists. Three come from QuotationLists
 * and get their columns here; the order lines are built here and follow the items list. For each
 * order line a hook reads its goods receipt into the RMR and RMRI buffers, which feed the receipt
 * columns. open() hands the order lines to the shared lists, so that all of them open in one
 * sequence.
 */
#include "travo/queries/AssignmentLists.h"

#include <QLineEdit>
#include <QTableView>

namespace travo {

namespace {

constexpr Qt::Alignment kNumber = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

AssignmentLists::AssignmentLists(host::Session &session) : AssignmentLists(session, Views{}) {}

AssignmentLists::AssignmentLists(host::Session &session, const Views &views)
    : s_(session), lists_(session, views)
{
    host::Records &rec = s_.rec;

    ui::Browse &quotes = lists_.quotations();
    quotes.addColumn({"Cotizacion", "", 68, "@s16", "CTZ:NRO_CTZ"});
    quotes.addColumn({"Proveedor", "", 63, "@s20", "CTZ:IDTERCERO"});
    quotes.addColumn({"Respuesta", "Fecha", 59, "@d6.", "CTZ:F_RESPUESTA"});
    quotes.addColumn({"Codigo", "Estado", 10, "@s1", "CTZ:STATUS"});
    quotes.addColumn({"", "Estado", 48, "@s12", "LOC:STATUS"});
    quotes.addColumn({"Comprador", "", 80, "@s20", "CTZ:COMPRADOR"});

    ui::Browse &items = lists_.items();
    // Fetches the requisition through the item's CNSRQU; the field added next makes its number
    // available to the column below.
    items.addLookup(rec.RQU, *rec.RQU.def().key("RQULLAVE0"), "CTZI:CNSRQU", {"RQU:NRO_RQU"});
    items.addField("RQU:NRO_RQU", ui::Field::of(rec.RQU, "NRO_RQU"));
    items.addColumn({"Item C", "", 16, "@s4", "CTZI:ITEM_CTZ"});
    items.addColumn({"Articulo", "", 59, "@s16", "CTZI:ARTICULO"});
    items.addColumn({"Precio Ofrecido", "", 50, "@n13.2", "CTZI:PCIO_UNT_OFR", kNumber});
    items.addColumn({"Und Ofr", "", 14, "@s3", "CTZI:UND_OFR"});
    items.addColumn({"Cotizada", "Cantidades", 47, "@n12.2", "CTZI:Q_COTIZ", kNumber});
    items.addColumn({"Ofrecida", "Cantidades", 45, "@n12.2", "CTZI:Q_OFRECIDA", kNumber});
    items.addColumn({"Recibida", "Cantidades", 48, "@n12.2", "CTZI:Q_RECIBIDA", kNumber});
    items.addColumn({"Nro", "Requisicion", 56, "@s16", "RQU:NRO_RQU"});
    items.addColumn({"Item", "Requisicion", 16, "@s4", "CTZI:ITEM_RQU"});
    items.addColumn({"Dias Entr", "", 16, "@n4", "CTZI:DIAS_ENTR", kNumber});
    items.addColumn({"Adjudicado", "", 4, "@s1", "CTZI:ADJUDICADO"});

    lines_ = std::make_unique<ui::Browse>(s_.db(), rec.OCPI, views.orderLines);
    lines_->addSortOrder(*rec.OCPI.def().key("OCPILLAVE1"), std::make_unique<ui::StepLocator>("OCPI:CNSOCP"));
    // Each pair names the field of the order line, then that of the selected item. Both must
    // match, as an item number alone does not say which quotation it belongs to.
    lines_->followParent(items, {{"OCPI:CNSCTZ", "CTZI:CNSCTZ"}, {"OCPI:ITEM_CTZ", "CTZI:ITEM_CTZ"}});
    lines_->addLookup(rec.OCP, *rec.OCP.def().key("OCPLLAVE0"), "OCPI:CNSOCP", {"OCP:NRO_OC"});
    lines_->addField("OCP:NRO_OC", ui::Field::of(rec.OCP, "NRO_OC"));
    // The two receipt fields have no lookup behind them. They show what readReceipt() leaves in
    // the buffers for the row, so they depend on the setQueueRecord hook below.
    lines_->addField("RMR:RMR", ui::Field::of(rec.RMR, "RMR"));
    lines_->addField("RMRI:ITEM_RMR", ui::Field::of(rec.RMRI, "ITEM_RMR"));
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

    ui::Browse &costs = lists_.costs();
    costs.addColumn({"Item C", "", 16, "@s4", "CTZC:ITEM_CTZC"});
    costs.addColumn({"Imputacion del Costo", "", 64, "@s16", "CTZC:IMPUTACION"});
    costs.addColumn({"Valor Costo", "", 48, "@n-12.2", "CTZC:COSTO", kNumber});
}

AssignmentLists::~AssignmentLists() = default;

void AssignmentLists::readReceipt()
{
    host::Records &rec = s_.rec;
    rec.RMR.clear();
    rec.RMRI.clear();
    // With no order in the OCP buffer the receipt is not sought, and its columns stay blank.
    if (rec.OCP.CNSOCP.clipped().empty())
        return;
    rec.RMRI.CNSOCP = rec.OCPI.CNSOCP;
    rec.RMRI.ITEM_OC = rec.OCPI.ITEM_OC;
    file::FileManager &receiptItems = s_.Access.RMRI;
    receiptItems.set("RMRILLAVE1");
    // set() positions on the key values in the buffer and next() reads the first row from there,
    // which may belong to another line. If an order has receipts for items 1 and 3 only, a search
    // for item 2 reads item 3; comparing both fields rejects it.
    if (!receiptItems.next() || !(rec.RMRI.CNSOCP == rec.OCPI.CNSOCP) || !(rec.RMRI.ITEM_OC == rec.OCPI.ITEM_OC)) {
        rec.RMRI.clear();
        return;
    }
    rec.RMR.CNSRMR = rec.RMRI.CNSRMR;
    // A missing receipt header blanks only the receipt number; the item number found in RMRI still
    // shows.
    if (!s_.Access.RMR.tryFetch(*rec.RMR.def().key("RMRLLAVE0")))
        rec.RMR.clear();
}

void AssignmentLists::open(int order)
{
    // Passed as a follower because the order lines depend on the items and have to be open before
    // them.
    lists_.open(order, {lines_.get()});
}

} // namespace travo
