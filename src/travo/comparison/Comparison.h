#pragma once
// The comparison a buyer decides on: for a selection of quotations, the
// articles asked for (rows) against the suppliers' quotations (columns),
// every offer converted to the requested unit and to the company currency,
// with the marks that point at the best offers. No screen: the window, the
// batch tool and the tests read the same table.
//
//   ComparisonReader reader(session, rates);
//   std::optional<ComparisonTable> t = reader.read(ComparisonSelection::range("00000001", "00000009"));
//   ComparisonChoice choice(*t);
//   choice.chooseBest();                    // then ComparisonAward (ComparisonAward.h)
//
// Rows are the requisition items the quotations ask for (CTZI:CNSRQU and
// CTZI:ITEM_RQU; an item without requisition is a row of its article and
// requested unit), in article order. Columns are the quotations, in
// quotation-number order, every one of them. A cell is the offer of one
// quotation for one row; a withdrawn offer (quantity 0 or less) or an
// article the quotation does not quote is an empty cell.
//
// Conversions of an offer (CTZI):
//  - unit: the offered unit (UND_OFR) to the requested unit (UNDCIAL), by the
//    conversion from the requested to the offered unit (UNC), as the
//    evaluation converts its purchases (travo/evaluation/PriceFactor.h):
//    unit price / factor, quantity * factor. No conversion stored (or a
//    factor 0): the offer stays as offered and is marked NoUnit;
//  - currency: to the company currency at the rate in force on the
//    quotation's response date (CTZ:F_RESPUESTA). An offer in a currency
//    without a rate then is marked NoRate: never converted at 1. An offer
//    without a currency is in the company currency.
// A NoUnit or NoRate offer keeps its original figures, is left out of the
// best offer and of every total, and its mark says why (markText()).
//
// Per column: the total of its comparable offers (quantity * price,
// converted), the discount of the quotation (CTZ:PORC_DSCTO per cent of
// that total, none when 0 or less, as the evaluation takes it), its cost
// lines (CTZC, in the currency of the quotation's offers; credits "CR"
// subtract) and the grand total (offers - discount + costs).
//
// Marks: the best offer of each row (lowest converted unit price; on a tie
// fewer delivery days, then the first column); an offer for less than the
// requested quantity (in the requested unit) is Partial; the cheapest
// column (lowest grand total among the columns that have a comparable
// offer in every row that has one, their costs converted; on a tie the
// faster, then the first); the fastest column (the shortest longest
// delivery among the columns with offers; on a tie the first).
//
// The table is read in a few statements over the whole selection (headers,
// items, cost lines, catalogues, last purchases), never one per cell.

#include "travo/criteria/CriteriaQueue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host { class Session; }

namespace travo {

class RateBook;

// The exchange rates a comparison converts with: the company currency and
// the rate of a currency on a day (a day number), in company currency per
// unit of that currency; nullopt when there is none in force.
struct ComparisonRates {
    std::string companyCurrency;
    std::function<std::optional<double>(std::string_view currency, int32_t day)> rateOn;

    // The rates of a book (a copy of it is kept).
    static ComparisonRates of(const RateBook &book);
};

// Which quotations are compared.
struct ComparisonSelection {
    enum class Kind { Requisition, Range, Criteria };
    Kind kind = Kind::Range;
    std::string quotation;          // Requisition: CTZ:CNSCTZ of the quotation whose requisitions are compared
    std::string from, to;           // Range: CTZ:NRO_CTZ bounds, inclusive
    CriteriaQueue criteria;         // Criteria: the used rows, as the criteria window leaves them

    // Every quotation of the company and warehouse with an item of one of
    // the requisitions of the quotation `cnsctz` (that quotation alone when
    // its items name none): the award browse's selected quotation.
    static ComparisonSelection requisitionOf(std::string cnsctz);
    // Bounds as quotationNumber() reads them.
    static ComparisonSelection range(std::string from, std::string to);
    // A number of digits only typed short is the quotation's number, as the
    // criteria take it: zero-filled to 8 digits ("45" -> "00000045");
    // anything else as typed.
    static std::string quotationNumber(std::string typed);
    static ComparisonSelection byCriteria(const CriteriaQueue &queue);
};

enum ComparisonMark : unsigned {
    MarkNone = 0,
    MarkBest = 1u << 0,      // best offer of its row
    MarkPartial = 1u << 1,   // less than the requested quantity
    MarkNoRate = 1u << 2,    // its currency has no rate on the response date: not converted
    MarkNoUnit = 1u << 3,    // no conversion from the requested to the offered unit: not converted
};

struct ComparisonCell {
    bool offered = false;          // false: empty cell (withdrawn, or not quoted)
    std::string item;              // CTZI:ITEM_CTZ (also for a withdrawn offer)
    std::string flag;              // CTZI:ADJUDICADO
    // As offered.
    double offeredQuantity = 0;    // CTZI:Q_OFRECIDA
    double offeredPrice = 0;       // CTZI:PCIO_UNT_OFR
    std::string currency;          // CTZI:MONEDA_OFR
    std::string unit;              // CTZI:UND_OFR
    int32_t days = 0;              // CTZI:DIAS_ENTR
    // Converted (the offered figures when not comparable()).
    double quantity = 0;           // in the requested unit
    double unitPrice = 0;          // per requested unit, in company currency
    double total = 0;              // quantity * unitPrice
    double unitFactor = 1;         // the UNC factor used
    double rate = 1;               // the exchange rate used
    unsigned marks = MarkNone;

    bool has(ComparisonMark m) const { return (marks & m) != 0; }
    // Converted in unit and currency: it takes part in the best offer and the totals.
    bool comparable() const { return offered && !has(MarkNoRate) && !has(MarkNoUnit); }
};

struct ComparisonCost {
    std::string line;              // CTZC:ITEM_CTZC
    std::string imputation;        // CTZC:IMPUTACION
    std::string dbcr;              // CTZC:DBCR
    double amount = 0;             // CTZC:COSTO, as quoted
    double converted = 0;          // signed (credits negative), in company currency
};

struct ComparisonColumn {
    std::string cnsctz, number, status;     // CTZ:CNSCTZ, NRO_CTZ, STATUS
    std::string supplier, supplierName;     // CTZ:IDTERCERO, PRO:RAZONSOCIAL
    std::string payment, paymentName;       // CTZ:FORMAPAGO, FPF:DESCRIPCION
    int32_t responseDate = 0;               // CTZ:F_RESPUESTA (the rates' day)
    int32_t discountDays = 0;               // CTZ:DIAS_DSCTO
    double discountPercent = 0;             // CTZ:PORC_DSCTO
    std::string requisitionType;            // CTZ:TIPO_REQ
    std::vector<ComparisonCost> costs;
    std::string costCurrency;               // the currency of its cost lines
    bool costsConverted = true;             // false: the costs' currency has no rate (left out of the totals)
    // Totals in company currency, of its comparable offers.
    double offersTotal = 0;
    double discount = 0;
    double costsTotal = 0;
    double grandTotal = 0;
    int offers = 0;                         // offered cells
    int comparable = 0;                     // of them, comparable
    int32_t slowest = 0;                    // longest delivery of its offers
};

struct ComparisonLastPurchase {
    bool found = false;
    std::string order, supplier, currency;  // OCP:NRO_OC, OCP:IDTERCERO, OCPI:MONEDA
    int32_t date = 0;                       // OCP:F_EMISION
    double price = 0;                       // OCPI:PCIO_UNT / the evaluation's price factor, as bought
    double converted = 0;                   // in company currency (price when noRate)
    bool noRate = false;
};

struct ComparisonRow {
    std::string requisition, requisitionItem;   // CTZI:CNSRQU, ITEM_RQU (empty: a row of its article)
    std::string article, description, unit;     // CTZI:ARTICULO, DESCRIPCION, UNDCIAL
    double requested = 0;                       // CTZI:Q_COTIZ
    ComparisonLastPurchase last;
    std::vector<ComparisonCell> cells;          // one per column
    int best = -1;                              // column of the best offer; -1 none
};

struct ComparisonTable {
    std::string companyCurrency;
    std::vector<ComparisonColumn> columns;
    std::vector<ComparisonRow> rows;
    int cheapest = -1;                          // column; -1 none
    int fastest = -1;

    const ComparisonCell &cell(std::size_t row, std::size_t column) const { return rows[row].cells[column]; }
    // Why a cell is marked, in the user's words: "mejor oferta", "parcial:
    // 8 de 10", "sin tasa de cambio de USD al 03.01.2027: no se convierte ni
    // entra en los totales", ...; the marks joined by "; ".
    std::string markText(std::size_t row, std::size_t column) const;
    // The offer as offered, for a tooltip: "12,50 USD por CJA (12 CJA)".
    std::string originalText(std::size_t row, std::size_t column) const;
};

class ComparisonReader {
public:
    ComparisonReader(host::Session &session, ComparisonRates rates);

    // A table holds at most this many cells (quotations x articles): a
    // larger selection is refused before it is held whole.
    static constexpr std::size_t kMaxCells = 200000;

    // The table of the selection in the company and warehouse of the
    // sign-on; nullopt with error() when a statement was refused, the
    // criteria name a column that is not of CTZ or the table would pass
    // kMaxCells. An empty selection gives an empty table.
    std::optional<ComparisonTable> read(const ComparisonSelection &selection);
    const std::string &error() const { return error_; }

private:
    host::Session &s_;
    ComparisonRates rates_;
    std::string error_;
};

// The offers chosen for the award: at most one column per row.
class ComparisonChoice {
public:
    explicit ComparisonChoice(const ComparisonTable &table);

    // Chooses the offer of `column` for the row (replacing the row's
    // choice); false, choosing nothing, for an empty cell.
    bool choose(std::size_t row, std::size_t column);
    void clear(std::size_t row);
    // The best offer of every row that has one; rows without stay unchosen.
    void chooseBest();

    // The chosen column of the row; -1 none.
    int chosen(std::size_t row) const { return chosen_[row]; }
    int count() const;
    const ComparisonTable &table() const { return table_; }

private:
    const ComparisonTable &table_;
    std::vector<int> chosen_;
};

} // namespace travo
