/*
 * Builds the workbook a supplier fills in to answer a quotation. writeResponseSheet() reads the
 * head, the supplier's name, the open items and three code catalogues through Reading, and hands
 * them to write(), which touches no database and lays out the item, cost and hidden list sheets.
 * The cell positions come from the constants in namespace sheet, which the import uses too, so
 * both sides move together when one is changed. The list sheet feeds the drop-down validations, so
 * its column order must agree with the column numbers given to listRange().
 */
#include "travo/sheet/ResponseSheet.h"

#include "host/output/XlsxOutput.h"
#include "platform/date/Date.h"
#include "platform/db/Connection.h"
#include "platform/text/Text.h"
#include "travo/data/StateCodes.h"
#include "travo/responses/ResponseAnswer.h"


#include <xlsxwriter.h>

#include <functional>
#include <utility>
#include <vector>

namespace travo {

namespace {

using namespace sheet;

struct SheetItem {
    std::string item, article, description, unit;
    double requested = 0;
};

struct Head {
    std::string number, supplier, supplierName, company, warehouse;
    int32_t answerBy = 0;
};

// A catalogue's codes and descriptions, in code order.
using Codes = std::vector<std::pair<std::string, std::string>>;

// Runs the queries of one sheet over a borrowed connection and keeps the message of the last
// refusal, so that the caller can put its own words around it. A query that finds no rows is a
// success here; a caller that needs a row must notice that itself.
class Reading {
public:
    explicit Reading(db::Connection &db) : db_(db) {}

    // Each row of `sql` handed to `row`; false with error() on a refusal.
    bool rows(const std::string &sql, const std::vector<db::Value> &params,
              const std::function<void(const db::Cursor &)> &row)
    {
        // A refusal can come at two points: when the query is opened, told by the connection, or
        // while rows are fetched. The second ends the loop just as the last row does, so the
        // cursor's error has to be asked for afterwards.
        auto c = db_.query(sql, params);
        if (!c)
            return fail(db_.error().message);
        while (c->next())
            row(*c);
        if (c->error())
            return fail(c->error().message);
        return true;
    }

    // The query must select the code first and the description second; rows are appended to `into`
    // in the order the query gives them.
    bool codes(const std::string &sql, const std::vector<db::Value> &params, Codes &into)
    {
        return rows(sql, params, [&](const db::Cursor &c) { into.emplace_back(text::clip(c.text(0)), text::clip(c.text(1))); });
    }

    const std::string &error() const { return error_; }

private:
    bool fail(const std::string &message)
    {
        error_ = text::clip(message);
        return false;
    }

    db::Connection &db_;
    std::string error_;
};

// Column counts from 0 and must stay below 26, as one letter is made of it: listRange(2, 5) gives
// =Listas!$C$1:$C$5. A count of 0 would name row 0, which does not exist, so callers test for an
// empty catalogue first.
std::string listRange(int column, std::size_t count)
{
    const char letter = char('A' + column);
    return std::string("=") + kLists + "!$" + letter + "$1:$" + letter + "$" + std::to_string(count);
}

// Validation kept alive until the workbook is closed (the library copies
// it, but the texts it points at must outlive the call).
struct Validation {
    lxw_data_validation v{};
    std::string formula, title, message;

    // A criterion with one bound reads value_number, BETWEEN reads the minimum and maximum.
    // Setting all three lets the same constructor serve "at least 0" and "0 to 9999"; in the first
    // case the maximum is not used.
    Validation(uint8_t type, uint8_t criteria, double min, double max, std::string errorMessage)
        : message(std::move(errorMessage))
    {
        v.validate = type;
        v.criteria = criteria;
        v.ignore_blank = LXW_VALIDATION_ON;
        v.minimum_number = min;
        v.value_number = min;
        v.maximum_number = max;
        title = "Valor no válido";
    }
    Validation(const std::string &listFormula, std::string errorMessage) : formula(listFormula), message(std::move(errorMessage))
    {
        v.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
        v.ignore_blank = LXW_VALIDATION_ON;
        title = "Código no válido";
    }
    // The text pointers are set here and not in the constructors, because a Validation is moved
    // into a vector before use. Moving a short std::string copies its characters to a new place,
    // so pointers taken earlier would still point into the object moved from.
    lxw_data_validation *get()
    {
        if (!formula.empty())
            v.value_formula = formula.data();
        v.error_title = title.data();
        v.error_message = message.data();
        return &v;
    }
};

// `filled` may be null, which leaves the offer cells blank; otherwise its keys must be item
// numbers clipped in the same way as SheetItem::item.
bool write(const std::string &path, const Head &head, const std::vector<SheetItem> &items, const Codes &units,
           const Codes &currencies, const Codes &imputations, const std::map<std::string, ItemOffer> *filled,
           std::string *error)
{
    host::output::XlsxOutput output(path, "la hoja");
    lxw_workbook *book = output.open(error);
    if (!book)
        return false;
    // Worksheets appear as tabs in the order they are added.
    lxw_worksheet *itemSheet = workbook_add_worksheet(book, kItems);
    lxw_worksheet *costSheet = workbook_add_worksheet(book, kCosts);
    lxw_worksheet *listSheet = workbook_add_worksheet(book, kLists);

    lxw_format *title = workbook_add_format(book);
    format_set_bold(title);
    format_set_font_size(title, 14);
    lxw_format *label = workbook_add_format(book);
    format_set_bold(label);
    lxw_format *heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_bg_color(heading, 0xDDDDDD);
    format_set_border(heading, LXW_BORDER_THIN);
    format_set_text_wrap(heading);
    lxw_format *day = workbook_add_format(book);
    format_set_num_format(day, "dd.mm.yyyy");
    format_set_align(day, LXW_ALIGN_LEFT);
    lxw_format *given = workbook_add_format(book);
    format_set_border(given, LXW_BORDER_THIN);
    lxw_format *givenNumber = workbook_add_format(book);
    format_set_border(givenNumber, LXW_BORDER_THIN);
    format_set_num_format(givenNumber, "#,##0.00");
    // The cells to fill: unlocked, on a pale yellow.
    auto fillable = [&](const char *numFormat) {
        // A cell is locked unless its format says otherwise, and the lock takes effect only when
        // the sheet is protected. This format is therefore what keeps a cell writable after
        // worksheet_protect() further down.
        lxw_format *f = workbook_add_format(book);
        format_set_unlocked(f);
        format_set_bg_color(f, 0xFFF7D6);
        format_set_border(f, LXW_BORDER_THIN);
        if (numFormat)
            format_set_num_format(f, numFormat);
        return f;
    };
    // "@" is Excel's text format: a code typed as 007 stays 007 instead of becoming the number 7.
    lxw_format *fillText = fillable("@");
    lxw_format *fillNumber = fillable("#,##0.00");
    lxw_format *fillWhole = fillable("0");

    // Items.
    worksheet_write_string(itemSheet, 0, 0, "Respuesta a la solicitud de cotización", title);
    worksheet_write_string(itemSheet, kNumberRow, 0, "Cotización", label);
    worksheet_write_string(itemSheet, kNumberRow, kValueCol, head.number.c_str(), nullptr);
    worksheet_write_string(itemSheet, kSupplierRow, 0, "Proveedor", label);
    worksheet_write_string(itemSheet, kSupplierRow, kValueCol, head.supplier.c_str(), nullptr);
    worksheet_write_string(itemSheet, kSupplierRow, kNameCol, head.supplierName.c_str(), nullptr);
    worksheet_write_string(itemSheet, kAnswerByRow, 0, "Responder antes del", label);
    // A closing day that gives no calendar date leaves the cell empty, with only its label beside
    // it.
    if (auto ymd = date::toYmd(head.answerBy)) {
        lxw_datetime when{ymd->year, ymd->month, ymd->day, 0, 0, 0};
        worksheet_write_datetime(itemSheet, kAnswerByRow, kValueCol, &when, day);
    }
    worksheet_write_string(itemSheet, kAnswerByRow + 1, 0,
                           "Llene las celdas amarillas; una fila sin cantidad ofrecida no responde su item, "
                           "una cantidad de 0 retira la oferta.",
                           nullptr);
    const char *const itemHeadings[ItemCols] = {"Item", "Articulo", "Descripcion", "Cantidad Solicitada", "Unidad",
                                                "Cantidad Ofrecida", "Unidad Ofrecida", "Precio Unitario", "Moneda",
                                                "Dias de Entrega", "Nro Bultos", "Kg Brutos", "Kg Netos"};
    const double itemWidths[ItemCols] = {7, 16, 40, 12, 8, 12, 10, 14, 9, 10, 10, 10, 10};
    for (int c = 0; c < ItemCols; ++c) {
        worksheet_write_string(itemSheet, kItemHeadingRow, lxw_col_t(c), itemHeadings[c], heading);
        worksheet_set_column(itemSheet, lxw_col_t(c), lxw_col_t(c), itemWidths[c], nullptr);
    }
    lxw_row_t row = kFirstItemRow;
    for (const SheetItem &i : items) {
        worksheet_write_string(itemSheet, row, Item, i.item.c_str(), given);
        worksheet_write_string(itemSheet, row, Article, i.article.c_str(), given);
        worksheet_write_string(itemSheet, row, Description, i.description.c_str(), given);
        worksheet_write_number(itemSheet, row, Requested, i.requested, givenNumber);
        worksheet_write_string(itemSheet, row, RequestedUnit, i.unit.c_str(), given);
        // The blanks carry the format: a cell that was not written would keep the locked default
        // and refuse typing. A value written later to the same cell takes the blank's place.
        for (int c : {Offered, Price, Packages, GrossKg, NetKg})
            worksheet_write_blank(itemSheet, row, lxw_col_t(c), fillNumber);
        for (int c : {Unit, Currency})
            worksheet_write_blank(itemSheet, row, lxw_col_t(c), fillText);
        worksheet_write_blank(itemSheet, row, Days, fillWhole);
        // Without `filled` the iterator is only a placeholder; the test below looks at `filled`
        // first, so it is not compared with anything.
        const auto offer = filled ? filled->find(i.item) : std::map<std::string, ItemOffer>::const_iterator();
        if (filled && offer != filled->end()) {
            const ItemOffer &o = offer->second;
            // Written for every offer found, 0 included: an empty quantity would read back as "not
            // answered", while 0 withdraws the offer.
            worksheet_write_number(itemSheet, row, Offered, o.qty, fillNumber);
            auto number = [&](int col, const std::optional<double> &v, lxw_format *f) {
                if (v)
                    worksheet_write_number(itemSheet, row, lxw_col_t(col), *v, f);
            };
            number(Price, o.price, fillNumber);
            number(Packages, o.packages, fillNumber);
            number(GrossKg, o.grossKg, fillNumber);
            number(NetKg, o.netKg, fillNumber);
            if (o.days)
                worksheet_write_number(itemSheet, row, Days, *o.days, fillWhole);
            if (o.unit)
                worksheet_write_string(itemSheet, row, Unit, o.unit->c_str(), fillText);
            if (o.currency)
                worksheet_write_string(itemSheet, row, Currency, o.currency->c_str(), fillText);
        }
        ++row;
    }
    std::vector<Validation> validations;
    validations.reserve(8);
    if (!items.empty()) {
        // `row` stands one past the last item here. With no items it would still be kFirstItemRow,
        // and the range would end above its start (5 against 6), hence the test for empty items
        // around this block.
        const lxw_row_t last = row - 1;
        auto validate = [&](lxw_worksheet *ws, lxw_row_t first, lxw_row_t to, int col, Validation v) {
            // Stored first and asked for its pointers afterwards, so that they point into the
            // element in the vector and not into the parameter.
            validations.push_back(std::move(v));
            worksheet_data_validation_range(ws, first, lxw_col_t(col), to, lxw_col_t(col), validations.back().get());
        };
        for (int c : {Offered, Price, Packages, GrossKg, NetKg})
            validate(itemSheet, kFirstItemRow, last, c,
                     Validation(LXW_VALIDATION_TYPE_DECIMAL, LXW_VALIDATION_CRITERIA_GREATER_THAN_OR_EQUAL_TO, 0, 0,
                                "Escriba un número mayor o igual a 0."));
        validate(itemSheet, kFirstItemRow, last, Days,
                 Validation(LXW_VALIDATION_TYPE_INTEGER, LXW_VALIDATION_CRITERIA_BETWEEN, 0, 9999,
                            "Escriba los días de entrega: un número entero de 0 a 9999."));
        // An empty catalogue gets no drop-down: the cells stay free to type in, and the import
        // looks the code up.
        if (!units.empty())
            validate(itemSheet, kFirstItemRow, last, Unit,
                     Validation(listRange(0, units.size()), "Escoja una unidad de la lista."));
        // Column 2 because the list sheet gives two columns to each catalogue: units in A and B,
        // currencies in C and D, imputations in E and F.
        if (!currencies.empty())
            validate(itemSheet, kFirstItemRow, last, Currency,
                     Validation(listRange(2, currencies.size()), "Escoja una moneda de la lista."));
    }
    // Keeps the six rows above the first item, headings included, in view while the supplier
    // scrolls.
    worksheet_freeze_panes(itemSheet, kFirstItemRow, 0);

    // Costs.
    worksheet_write_string(costSheet, 0, 0, "Costos adicionales de la oferta", title);
    worksheet_write_string(costSheet, kNumberRow, 0, "Cotización", label);
    worksheet_write_string(costSheet, kNumberRow, kValueCol, head.number.c_str(), nullptr);
    worksheet_write_string(costSheet, kCostHeadingRow, Imputation, "Imputacion del Costo", heading);
    worksheet_write_string(costSheet, kCostHeadingRow, Amount, "Valor Costo", heading);
    worksheet_set_column(costSheet, 0, 0, 24, nullptr);
    worksheet_set_column(costSheet, 1, 1, 16, nullptr);
    for (int r = 0; r < kCostRows; ++r) {
        worksheet_write_blank(costSheet, lxw_row_t(kFirstCostRow + r), Imputation, fillText);
        worksheet_write_blank(costSheet, lxw_row_t(kFirstCostRow + r), Amount, fillNumber);
    }
    if (!imputations.empty()) {
        validations.push_back(Validation(listRange(4, imputations.size()), "Escoja una imputación de la lista."));
        // The range ends on the last prepared row: 4 + 20 - 1 = 23 counted from 0, which is row 24
        // in the sheet.
        worksheet_data_validation_range(costSheet, kFirstCostRow, Imputation, kFirstCostRow + kCostRows - 1, Imputation,
                                        validations.back().get());
    }
    // Unlike the figures of an item, a cost may be negative, so the limits lie on both sides of 0
    // and serve mainly to insist on a number.
    validations.push_back(Validation(LXW_VALIDATION_TYPE_DECIMAL, LXW_VALIDATION_CRITERIA_BETWEEN, -1e9, 1e9,
                                     "Escriba el valor del costo."));
    worksheet_data_validation_range(costSheet, kFirstCostRow, Amount, kFirstCostRow + kCostRows - 1, Amount,
                                    validations.back().get());

    // The lists the code cells offer: units, currencies, imputations, each
    // code beside its description.
    int col = 0;
    for (const Codes *codes : {&units, &currencies, &imputations}) {
        lxw_row_t r = 0;
        for (const auto &[code, description] : *codes) {
            worksheet_write_string(listSheet, r, lxw_col_t(col), code.c_str(), nullptr);
            worksheet_write_string(listSheet, r, lxw_col_t(col + 1), description.c_str(), nullptr);
            ++r;
        }
        // Advances by a pair even after an empty catalogue, so the later ones keep the columns
        // their validations name.
        col += 2;
    }
    worksheet_hide(listSheet);

    // A guide, not a security: no password, and the import re-checks every
    // given cell.
    lxw_protection options{};
    options.format_columns = 1;
    options.format_rows = 1;
    worksheet_protect(itemSheet, nullptr, &options);
    worksheet_protect(costSheet, nullptr, &options);
    worksheet_activate(itemSheet);

    return output.close(error);
}

} // namespace

// All reading comes before write(), so a refused query or an unknown quotation ends the call
// before the workbook is opened. `error` may be null; the result alone then tells of the failure.
bool writeResponseSheet(db::Connection &db, const std::string &quotationKey, const QString &path, std::string *error,
                        const std::map<std::string, ItemOffer> *filled)
{
    const std::string file = path.toStdString();
    Reading read(db);
    Head head;
    bool found = false;
    // To be called right after a refused read, as it quotes the message Reading holds at that
    // moment.
    auto failed = [&](const std::string &what) {
        if (error)
            *error = "No se pudo leer " + what + " para la hoja " + file + ": " + read.error();
        return false;
    };
    if (!read.rows("SELECT NRO_CTZ, IDTERCERO, F_CIERRE, COMPANIA, BODEGA FROM CTZ WHERE CNSCTZ = ?", {quotationKey},
                   [&](const db::Cursor &c) {
                       found = true;
                       head.number = text::clip(c.text(0));
                       head.supplier = text::clip(c.text(1));
                       head.answerBy = c.day(2);
                       head.company = text::clip(c.text(3));
                       head.warehouse = text::clip(c.text(4));
                   }))
        return failed("la Cotización");
    // Needed beside the test above because a key that matches nothing is not an error to the
    // database.
    if (!found) {
        if (error)
            *error = "No existe la Cotización " + quotationKey + " para la hoja " + file;
        return false;
    }
    // Only a refused query stops the sheet; a supplier without a row in PRO leaves the name cell
    // empty.
    if (!read.rows("SELECT RAZONSOCIAL FROM PRO WHERE IDTERCERO = ?", {head.supplier},
                   [&](const db::Cursor &c) { head.supplierName = text::clip(c.text(0)); }))
        return failed("el proveedor");
    // When every item is already awarded the list stays empty, and the sheet is still written,
    // with its cost rows but without item rows.
    std::vector<SheetItem> items;
    if (!read.rows("SELECT ITEM_CTZ, ARTICULO, DESCRIPCION, Q_COTIZ, UNDCIAL, ADJUDICADO FROM CTZI WHERE CNSCTZ = ? "
                   "ORDER BY ITEM_CTZ",
                   {quotationKey}, [&](const db::Cursor &c) {
                       // Only the items the responses browse still answers.
                       if (!codeBelow(c.text(5), adjudicado::Awarded))
                           return;
                       // The values follow the fields of SheetItem, not the SELECT: the unit,
                       // column 4, goes before the quantity, column 3.
                       items.push_back({text::clip(c.text(0)), text::clip(c.text(1)), text::clip(c.text(2)),
                                        text::clip(c.text(4)), c.real(3)});
                   }))
        return failed("los items");
    Codes units, currencies, imputations;
    // Units belong to a company and warehouse, and imputations to a company, so both queries
    // depend on the head read above.
    if (!read.codes("SELECT UNIDAD, DESCRIPCION FROM UNI WHERE COMPANIA = ? AND BODEGA = ? ORDER BY UNIDAD",
                    {head.company, head.warehouse}, units))
        return failed("las unidades");
    if (!read.codes("SELECT MONEDA, DESCRIPCION FROM MND ORDER BY MONEDA", {}, currencies))
        return failed("las monedas");
    if (!read.codes("SELECT IMPUTACION, DESCRIPCION FROM IPF WHERE COMPANIA = ? ORDER BY IMPUTACION", {head.company},
                    imputations))
        return failed("las imputaciones");
    return write(file, head, items, units, currencies, imputations, filled, error);
}

} // namespace travo
