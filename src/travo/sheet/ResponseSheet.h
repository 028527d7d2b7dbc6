#pragma once
// The response sheet of one quotation: an .xlsx workbook the supplier fills
// in and sends back, read again by the answer import.
//
// Sheet "Items": the quotation's number (B2), the supplier's code and name
// (B3, C3) and the date to answer by (B4, the quotation's closing date) at
// the top; from row 7 one row per item still to answer: item, article,
// description, requested quantity and unit given, then the offer to fill
// (offered quantity, unit, unit price, currency, days, packages, gross and
// net kilograms). Sheet "Costos": the number again (B2) and, from row 5,
// imputation and amount to fill. A hidden sheet "Listas" holds the codes
// the unit, currency and imputation cells offer.
//
// The sheets are protected without a password: the protection only guides
// the supplier to the cells to fill, it secures nothing (anyone may lift
// it). The import checks every given cell against the database anyway.

#include <QString>

#include <map>
#include <string>

namespace db { class Connection; }

namespace travo {

struct ItemOffer;

namespace sheet {

inline constexpr const char *kItems = "Items";
inline constexpr const char *kCosts = "Costos";
inline constexpr const char *kLists = "Listas";

// Cells of the head, rows and columns counted from 0 (B2 is row 1, column 1).
inline constexpr int kNumberRow = 1, kSupplierRow = 2, kAnswerByRow = 3, kValueCol = 1, kNameCol = 2;
inline constexpr int kItemHeadingRow = 5, kFirstItemRow = 6;
inline constexpr int kCostHeadingRow = 3, kFirstCostRow = 4, kCostRows = 20;

// Columns of an item row.
enum ItemCol {
    Item, Article, Description, Requested, RequestedUnit,       // given
    Offered, Unit, Price, Currency, Days, Packages, GrossKg, NetKg, // to fill
    ItemCols
};
// Columns of a cost row.
enum CostCol { Imputation, Amount, CostCols };

} // namespace sheet

// Writes the response sheet of the quotation whose key (CTZ:CNSCTZ) is
// `quotationKey` to `path`, through a temporary file: a failed write leaves
// no file of that name. False with a Spanish reason in `error`. `filled`,
// when given, puts offers into the cells to fill, by item number (the
// values an offer leaves unset stay blank).
bool writeResponseSheet(db::Connection &db, const std::string &quotationKey, const QString &path, std::string *error,
                        const std::map<std::string, ItemOffer> *filled = nullptr);

} // namespace travo
