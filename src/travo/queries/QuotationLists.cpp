/*
 * Builds the quotation browse with its two orders, and the item and cost browses that follow its
 * selected row. The company and warehouse ranges read the session's values through callbacks,
 * while a row hook turns the status code into the text that LOC:STATUS returns. The lists share
 * the session's record buffers, and open() brings them up with the quotations last.
 */
#include "travo/queries/QuotationLists.h"

#include "travo/data/StateCodes.h"

#include <QLineEdit>
#include <QTableView>

namespace travo {

QuotationLists::QuotationLists(host::Session &session, const Views &views) : s_(session)
{
    host::Records &rec = s_.rec;
    db::Connection &db = s_.db();

    quotes_ = std::make_unique<ui::Browse>(db, rec.CTZ, views.quotations);
    // The order numbers come from the sequence of these calls: supplier is added first and is 1,
    // number is 2. Swapping them would break the numbers that callers pass to open().
    quotes_->addSortOrder(*rec.CTZ.def().key("CTZLLAVE4"),
                          std::make_unique<ui::EntryLocator>("CTZ:IDTERCERO", views.supplier));
    quotes_->addSortOrder(*rec.CTZ.def().key("CTZLLAVE"),
                          std::make_unique<ui::EntryLocator>("CTZ:NRO_CTZ", views.number));
    quotes_->addRange("CTZ:COMPANIA", [this] { return db::Value(s_.GLO.CIAUSR.clipped()); });
    quotes_->addRange("CTZ:BODEGA", [this] { return db::Value(s_.GLO.BODEGA.clipped()); });
    quotes_->addLookup(rec.PRO, *rec.PRO.def().key("PROLLAVE"), "CTZ:IDTERCERO", {"PRO:RAZONSOCIAL"});
    quotes_->addField("PRO:RAZONSOCIAL", ui::Field::of(rec.PRO, "RAZONSOCIAL"));
    quotes_->addField("LOC:STATUS", [this] { return db::Value(LOC_STATUS_); });
    // The field above returns whatever LOC_STATUS_ holds, so it must be refreshed for each row.
    quotes_->setQueueRecord = [this] { LOC_STATUS_ = std::string(quotationStatusText(s_.rec.CTZ.STATUS.str())); };

    items_ = std::make_unique<ui::Browse>(db, rec.CTZI, views.items);
    items_->addSortOrder(*rec.CTZI.def().key("CTZILLAVE"), std::make_unique<ui::StepLocator>("CTZI:ITEM_CTZ"));
    items_->followParent(*quotes_, {{"CTZI:CNSCTZ", "CTZ:CNSCTZ"}});

    costs_ = std::make_unique<ui::Browse>(db, rec.CTZC, views.costs);
    costs_->addSortOrder(*rec.CTZC.def().key("CTZCLLAVE"), std::make_unique<ui::StepLocator>("CTZC:ITEM_CTZC"));
    costs_->followParent(*quotes_, {{"CTZC:CNSCTZ", "CTZ:CNSCTZ"}});
}

QuotationLists::~QuotationLists() = default;

void QuotationLists::open(int order, std::initializer_list<ui::Browse *> followers)
{
    s_.rec.CTZ.COMPANIA = s_.GLO.CIAUSR;
    s_.rec.CTZ.BODEGA = s_.GLO.BODEGA;
    quotes_->setSort(order);
    costs_->open();
    // Followers open before the items because they may depend on the item selection.
    for (ui::Browse *b : followers)
        b->open();
    items_->open();
    quotes_->open();
}

} // namespace travo
