/*
 * Takes a filled response sheet back into its quotation in two steps. read() checks the workbook
 * against the session's current quotation, stops at the first refusal, and collects the offers and
 * costs; describe() then compares the offers with the stored rows, writes the lines to show and
 * marks the items that differ. store() needs a read() that succeeded: it works from quote_, items_
 * and costs_ as left there and writes the marked items and the costs in one transaction, provided
 * the rows are still as they were read.
 */
#include "travo/sheet/ResponseSheetImport.h"

#include "platform/file/XlsxReader.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/FormBinding.h"
#include "travo/responses/ResponseEntry.h"
#include "travo/responses/ResponseRules.h"
#include "travo/responses/ResponseTransaction.h"
#include "travo/responses/RowSave.h"
#include "travo/sheet/ResponseSheet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace travo {

namespace {

using namespace sheet;
using Kind = file::XlsxCell::Kind;

std::string quoted(const std::string &c)
{
    return "\"" + c + "\"";
}

// "; adjudicado "1" -> "2"" when the code changed; nothing when it stayed.
std::string codeChange(const std::string &name, const std::string &before, const std::string &after)
{
    return before == after ? std::string() : "; " + name + " " + quoted(before) + " -> " + quoted(after);
}

// A text as a cell reads it back: without blanks around.
std::string trimmed(const std::string &s)
{
    return text::clip(QString::fromStdString(s).trimmed().toStdString());
}

// A cell's value as text: a text trimmed, a number as the program writes it.
std::string textOf(const file::XlsxCell &c)
{
    switch (c.kind) {
    case Kind::Empty: return {};
    case Kind::Number: return text::numberText(c.number);
    default: return trimmed(c.text.toStdString());
    }
}

// The cells of one sheet, refusals naming "Hoja <name>, celda <A1>".
class Cells {
public:
    Cells(const file::XlsxSheet &sheet, const char *name) : sheet_(sheet), name_(name) {}

    const file::XlsxCell &at(int row, int col) const { return sheet_.cell(row, col); }
    std::string text(int row, int col) const { return textOf(at(row, col)); }
    bool empty(int row, int col) const { return at(row, col).empty(); }
    std::string where(int row, int col) const
    {
        return std::string("Hoja ") + name_ + ", celda " + file::cellName(row, col);
    }
    std::string cell(int row, int col) const { return "celda " + file::cellName(row, col); }
    int rows() const { return sheet_.rowCount(); }

    // A number as the field's picture takes it; `negative` names it when
    // it may not be below 0. nullopt with `why` set.
    std::optional<double> number(int row, int col, file::Type type, const char *picture, const char *negative,
                                 std::string &why) const
    {
        // A number cell is first turned into text so that it passes through the same picture as
        // typed text; the limits of the field then hold for both kinds of cell. Other kinds, an
        // empty cell among them, are refused, so callers test for empty first when the value is
        // optional.
        const file::XlsxCell &c = at(row, col);
        std::string typed;
        if (c.kind == Kind::Number)
            typed = text::numberText(c.number);
        else if (c.kind == Kind::Text)
            typed = text::clip(c.text.trimmed().toStdString());
        else {
            why = where(row, col) + ": " + quoted(textOf(c)) + " no es un número";
            return std::nullopt;
        }
        // Tested before the picture is applied, so that a negative number cell is refused in the
        // field's own words. A negative typed as text is caught by the second test, after reading.
        if (c.kind == Kind::Number && c.number < 0 && negative) {
            why = where(row, col) + ": " + negative;
            return std::nullopt;
        }
        ui::Reading r = ui::FormBinding::read(typed, type, picture);
        if (!r.ok()) {
            why = where(row, col) + ": " + r.error;
            return std::nullopt;
        }
        // The picture may yield a real or a whole number; both are handed back as a double.
        double value = 0;
        if (const double *d = std::get_if<double>(&*r.value))
            value = *d;
        else if (const int64_t *i = std::get_if<int64_t>(&*r.value))
            value = double(*i);
        if (value < 0 && negative) {
            why = where(row, col) + ": " + negative;
            return std::nullopt;
        }
        return value;
    }

private:
    const file::XlsxSheet &sheet_;
    const char *name_;
};

// The quotation's items by number, read through the items' file in key order.
std::map<std::string, host::CTZIRecord> itemsOf(host::Session &s, const std::string &cnsctz)
{
    // Walks the session's own CTZI record, so what it held before is lost. It is cleared first so
    // that no leftover field takes part in the key, then next() runs until the quotation number
    // changes. It is cleared again at the end; callers use the copies in the map.
    std::map<std::string, host::CTZIRecord> items;
    host::CTZIRecord &i = s.rec.CTZI;
    i.clear();
    i.CNSCTZ = cnsctz;
    s.Access.CTZI.set("CTZILLAVE");
    while (s.Access.CTZI.next() && i.CNSCTZ.clipped() == cnsctz)
        items[i.ITEM_CTZ.clipped()] = i;
    i.clear();
    return items;
}

bool sameNumber(double a, double b)
{
    // Half of the second decimal: 10.00 and 10.004 count as equal, 10.00 and 10.01 do not.
    // Rounding in the sheet's binary numbers is thus not taken for a change.
    return std::fabs(a - b) < 0.005;
}

} // namespace

// Returns false in every case, so that a check can record its reason and leave read() in one
// statement.
bool ResponseSheetImport::refuse(const std::string &text, const std::string &caption)
{
    refusal_ = {caption, text};
    return false;
}

bool ResponseSheetImport::read(const QString &path)
{
    // Results of an earlier read are dropped first, since the rest of this method only appends to
    // these lists.
    items_.clear();
    costs_.clear();
    changes_.clear();
    refusal_ = {};
    // The caller must have the quotation in s_.rec.CTZ. A copy is kept because store() clears and
    // refetches that record, and needs the earlier status to tell what changed.
    quote_ = s_.rec.CTZ;
    const std::string number = quote_.NRO_CTZ.clipped();
    if (quote_.F_RESPUESTA == 0)
        return refuse("Debe Responder la Cotizacion", "Revise");

    file::XlsxBook book;
    if (!book.open(path))
        return refuse(book.error());
    const file::XlsxSheet *itemSheet = book.sheet(kItems);
    if (!itemSheet)
        return refuse(book.error());
    const file::XlsxSheet *costSheet = book.sheet(kCosts);
    if (!costSheet)
        return refuse(book.error());
    Cells items(*itemSheet, kItems), costs(*costSheet, kCosts);

    // The head: the sheet of this quotation and of its supplier.
    for (const Cells *c : {&items, &costs}) {
        // Both sheets carry the number, so a cost sheet taken from another quotation's workbook is
        // refused as well.
        const std::string written = c->text(kNumberRow, kValueCol);
        if (written != number)
            return refuse(c->where(kNumberRow, kValueCol) + ": " +
                          (written.empty() ? std::string("la hoja no dice de qué cotización es")
                                           : "la hoja es de la cotización " + written + ", no de la " + number));
    }
    const std::string supplier = items.text(kSupplierRow, kValueCol);
    if (supplier != quote_.IDTERCERO.clipped())
        return refuse(items.where(kSupplierRow, kValueCol) + ": la hoja es del proveedor " + supplier +
                      ", la cotización " + number + " del proveedor " + quote_.IDTERCERO.clipped());

    const std::map<std::string, host::CTZIRecord> stored = itemsOf(s_, quote_.CNSCTZ.clipped());
    std::map<std::string, int> seen;
    ResponseEntry entry(s_);
    std::string why;
    // A wholly blank row is passed over and does not end the list, so items below a gap are still
    // read.
    for (int r = kFirstItemRow; r < items.rows(); ++r) {
        bool any = false;
        for (int c = 0; c < ItemCols && !any; ++c)
            any = !items.empty(r, c);
        if (!any)
            continue;
        const std::string item = items.text(r, Item);
        if (item.empty())
            return refuse(items.where(r, Item) + ": falta el item");
        auto found = stored.find(item);
        if (found == stored.end())
            return refuse(items.where(r, Item) + ": la cotización " + number + " no tiene el item " + item);
        // Rows count from 0 here and from 1 in the sheet: an item first met at r = 6 is reported
        // as row 7.
        if (auto twice = seen.find(item); twice != seen.end())
            return refuse(items.where(r, Item) + ": el item " + item + " ya está en la fila " +
                          std::to_string(twice->second + 1));
        seen[item] = r;
        const host::CTZIRecord &was = found->second;
        // The given cells, as the sheet was written.
        const struct {
            int col;
            std::string expected;
            const char *what;
        } given[] = {{Article, was.ARTICULO.clipped(), "el artículo"},
                     {Description, was.DESCRIPCION.clipped(), "la descripción"},
                     {RequestedUnit, was.UNDCIAL.clipped(), "la unidad solicitada"}};
        // The stored text is trimmed in the same way as the cell, so blanks around it do not count
        // as a change. A match is needed even on rows without an offer, because this check comes
        // before the one for an empty quantity.
        for (const auto &g : given)
            if (items.text(r, g.col) != trimmed(g.expected))
                return refuse(items.where(r, g.col) + ": se cambió " + g.what + " del item " + item +
                              " (en la cotización: " + quoted(g.expected) + ")");
        // Must be a number cell; the same figure typed as text is refused.
        const file::XlsxCell &requested = items.at(r, Requested);
        if (requested.kind != Kind::Number || !sameNumber(requested.number, was.Q_COTIZ))
            return refuse(items.where(r, Requested) + ": se cambió la cantidad solicitada del item " + item +
                          " (en la cotización: " + text::numberText(was.Q_COTIZ) + ")");

        // An empty quantity means the item is not answered. If another offer cell of the row is
        // filled, the sheet is refused rather than the row skipped, as the supplier's entry would
        // otherwise vanish without notice. A quantity of 0 is not empty and goes on below.
        if (items.empty(r, Offered)) {
            for (int c = Offered + 1; c < ItemCols; ++c)
                if (!items.empty(r, c))
                    return refuse(items.where(r, Offered) + ": falta la cantidad ofrecida del item " + item + " (" +
                                  items.cell(r, c) + " tiene un valor); sin ella el item no se responde");
            continue;   // no answer for this item
        }
        // Checked only now, so an awarded item whose offer cells were left empty does not stop the
        // rest of the sheet.
        if (!ResponseRules::itemListed(was))
            return refuse(items.where(r, Item) + ": el item " + item + " ya no se responde (adjudicado " +
                          quoted(was.ADJUDICADO.clipped()) + ")");
        // The stored row travels with the offer: describe() compares against it, and store() uses
        // it to notice a change made in between.
        Answer a{ItemOffer{}, was};
        ItemOffer &o = a.offer;
        o.item = item;
        auto qty = items.number(r, Offered, file::Type::Real, "@n12.2", "cantidad ofrecida negativa", why);
        if (!qty)
            return refuse(why);
        o.qty = *qty;
        // An empty cell succeeds and leaves `into` unset, which describe() does not count as a
        // change. False means the cell was filled but could not be taken, and `why` then tells the
        // reason.
        auto optionalNumber = [&](int col, file::Type type, const char *picture, const char *negative,
                                  std::optional<double> &into) {
            if (items.empty(r, col))
                return true;
            into = items.number(r, col, type, picture, negative, why);
            return into.has_value();
        };
        std::optional<double> days;
        // The chain stops at the first cell that fails, so `why` speaks of that one.
        if (!optionalNumber(Price, file::Type::Real, "@n13.2", "precio negativo", o.price) ||
            !optionalNumber(Days, file::Type::Real, "@n4", "días de entrega negativos", days) ||
            !optionalNumber(Packages, file::Type::Real, "@n6.0", "número de bultos negativo", o.packages) ||
            !optionalNumber(GrossKg, file::Type::Real, "@n8.0", "kilogramos brutos negativos", o.grossKg) ||
            !optionalNumber(NetKg, file::Type::Real, "@n8.0", "kilogramos netos negativos", o.netKg))
            return refuse(why);
        if (days)
            o.days = int32_t(*days);   // the picture takes whole days only
        // The price is required only with a quantity above 0; a row that withdraws its offer with
        // 0 needs none.
        if (o.qty > 0 && !o.price)
            return refuse(items.where(r, Price) + ": falta el precio del item " + item);
        if (!items.empty(r, Unit)) {
            // Codes are put in capitals before the lookup, so "kg" is searched for and kept as
            // "KG".
            o.unit = text::upper(items.text(r, Unit));
            if (!entry.findUnit(*o.unit))
                return refuse(items.where(r, Unit) + ": la unidad " + *o.unit + " no existe en la tabla de Unidades");
        }
        if (!items.empty(r, Currency)) {
            o.currency = text::upper(items.text(r, Currency));
            if (!entry.findCurrency(*o.currency))
                return refuse(items.where(r, Currency) + ": la moneda " + *o.currency +
                              " no existe en la tabla de Monedas");
        }
        const std::pair<const char *, int> sources[] = {
            {"?CTZI:Q_OFRECIDA", Offered}, {"?CTZI:UND_OFR", Unit},    {"?CTZI:PCIO_UNT_OFR", Price},
            {"?CTZI:MONEDA_OFR", Currency}, {"?CTZI:DIAS_ENTR", Days}, {"?CTZI:N_BULTOS", Packages},
            {"?CTZI:KG_BRUTOS", GrossKg},  {"?CTZI:KG_NETOS", NetKg}};
        // Each form control is tied to the cell its value comes from, whether that cell was filled
        // or left empty.
        for (const auto &[control, col] : sources)
            o.sources[control] = items.where(r, col);
        items_.push_back(std::move(a));
    }

    for (int r = kFirstCostRow; r < costs.rows(); ++r) {
        // A cost row needs both cells or neither. The loop runs to the last row of the sheet, so
        // costs below the twenty prepared rows are read too.
        if (costs.empty(r, Imputation) && costs.empty(r, Amount))
            continue;
        if (costs.empty(r, Imputation))
            return refuse(costs.where(r, Imputation) + ": falta la imputación del costo");
        if (costs.empty(r, Amount))
            return refuse(costs.where(r, Amount) + ": falta el valor del costo");
        const std::string code = text::upper(costs.text(r, Imputation));
        if (!entry.findImputation(code))
            return refuse(costs.where(r, Imputation) + ": la imputación " + code +
                          " no existe en la tabla de Imputaciones de la compañía " + s_.GLO.CIAUSR.clipped());
        // With no text for negatives, number() lets an amount below 0 through to the picture's own
        // check.
        auto amount = costs.number(r, Amount, file::Type::Real, "@n-12.2", nullptr, why);
        if (!amount)
            return refuse(why);
        // The code kept is the one in the session's IPF record after findImputation(), not the
        // text of the cell, so the lookup has to come first.
        CostOffer c{s_.rec.IPF.IMPUTACION.clipped(), *amount, "", {}};
        c.sources = {{"?CTZC:IMPUTACION", costs.where(r, Imputation)}, {"?CTZC:COSTO", costs.where(r, Amount)}};
        costs_.push_back(std::move(c));
    }
    if (items_.empty() && costs_.empty())
        return refuse("La hoja de la cotización " + number +
                      " no responde ningún item (no tiene cantidades ofrecidas) ni trae costos: no hay nada que "
                      "guardar");
    // Runs once both lists are complete, because its first line counts them and its last depends
    // on all the items.
    describe();
    return true;
}

void ResponseSheetImport::describe()
{
    changes_.push_back("Cotización " + quote_.NRO_CTZ.clipped() + ", proveedor " + quote_.IDTERCERO.clipped() + ": " +
                       std::to_string(items_.size()) + (items_.size() == 1 ? " item" : " items") + ", " +
                       std::to_string(costs_.size()) + (costs_.size() == 1 ? " costo nuevo" : " costos nuevos"));
    for (Answer &a : items_) {
        const ItemOffer &o = a.offer;
        const host::CTZIRecord &w = a.asRead;
        std::vector<std::string> parts;
        // Adds a part only when the sheet brought a value and it differs: a stored price of 100.00
        // against 100.004 adds nothing, against 101 it does. The code lambda compares exactly.
        auto number = [&](const char *what, double before, std::optional<double> after) {
            if (after && !sameNumber(before, *after))
                parts.push_back(std::string(what) + " " + text::numberText(before) + " -> " + text::numberText(*after));
        };
        auto code = [&](const char *what, const std::string &before, const std::optional<std::string> &after) {
            if (after && before != *after)
                parts.push_back(std::string(what) + " " + quoted(before) + " -> " + quoted(*after));
        };
        number("cantidad ofrecida", w.Q_OFRECIDA, o.qty);
        code("unidad", w.UND_OFR.clipped(), o.unit);
        number("precio", w.PCIO_UNT_OFR, o.price);
        code("moneda", w.MONEDA_OFR.clipped(), o.currency);
        number("días", double(w.DIAS_ENTR), o.days ? std::optional<double>(*o.days) : std::nullopt);
        number("bultos", w.N_BULTOS, o.packages);
        number("kg brutos", w.KG_BRUTOS, o.grossKg);
        number("kg netos", w.KG_NETOS, o.netKg);
        // This flag decides what is stored: nothingToChange() and store() both go by it and not by
        // the lines of text.
        a.changes = !parts.empty();
        std::string line = "Item " + o.item + ": ";
        if (parts.empty())
            line += "sin cambios";
        for (std::size_t k = 0; k < parts.size(); ++k)
            line += (k ? "; " : "") + parts[k];
        // Negative quantities were refused while reading, so this is the case of a quantity of
        // exactly 0.
        if (o.qty <= 0)
            line += " (retira la oferta: unidad, moneda, precio y días en blanco)";
        changes_.push_back(line);
    }
    for (const CostOffer &c : costs_)
        changes_.push_back("Costo nuevo: " + c.imputation + " " + text::numberText(c.amount));
    if (nothingToChange())
        changes_.push_back("Nada que cambiar: la cotización " + quote_.NRO_CTZ.clipped() +
                           " ya tiene lo que trae la hoja; no se guardó nada");
}

bool ResponseSheetImport::nothingToChange() const
{
    // Costs are treated as new and are not compared with stored ones, so a single cost is enough
    // to make the sheet worth storing.
    return costs_.empty() && std::none_of(items_.begin(), items_.end(), [](const Answer &a) { return a.changes; });
}

bool ResponseSheetImport::store(std::vector<std::string> *done)
{
    // Counts as a success with an empty report, and no transaction is begun for it.
    if (nothingToChange()) {
        if (done)
            done->clear();
        return true;
    }
    host::CTZRecord &q = s_.rec.CTZ;
    const std::string what = "la respuesta de la cotización " + quote_.NRO_CTZ.clipped();
    ResponseTransaction tx(s_);
    ResponseAnswer answer(s_, seams_);
    // The quotation's row is locked before its items are read again, so that another answer to the
    // same quotation cannot slip in between the comparison and the store.
    if (!tx.active() || !tx.lockQuotation(quote_.CNSCTZ.str()))
        return answer.refuse(ResponseTransaction::refusal(what, tx.error()));
    std::vector<std::string> lines;
    for (const Answer &a : items_) {
        if (!a.changes)
            continue;
        // The item is read afresh because the comparison below looks at s_.rec.CTZI, and the copy
        // made by read() may be out of date by now.
        if (!answer.readItem(quote_, a.offer.item))
            return false;
        // What was shown is what is changed: a row another user changed
        // since is not overwritten.
        if (!RowSnapshot(a.asRead).sameAs(s_.rec.CTZI))
            return answer.refuse("El item " + a.offer.item + " de la Cotización " + quote_.NRO_CTZ.clipped() +
                                 " cambió desde que se leyó la hoja; léala otra vez. No se guardó nada.");
        if (!answer.storeItem(quote_, a.offer))
            return false;
        // Built after storeItem(), so the line shows the quantity, price and award code as the
        // record holds them then; the code before comes from the row read with the sheet.
        lines.push_back("Item " + a.offer.item + ": ofrecida " + text::numberText(s_.rec.CTZI.Q_OFRECIDA) + " a " +
                        text::numberText(s_.rec.CTZI.PCIO_UNT_OFR) +
                        codeChange("adjudicado", a.asRead.ADJUDICADO.clipped(), s_.rec.CTZI.ADJUDICADO.clipped()));
    }
    for (const CostOffer &c : costs_) {
        // Filled by storeCost() with the number reported for this cost.
        std::string number;
        if (!answer.storeCost(quote_, c, &number))
            return false;
        lines.push_back("Costo " + number + " " + c.imputation + " " + text::numberText(c.amount));
    }
    if (!tx.commit())
        return answer.refuse(ResponseTransaction::refusal(what, tx.error()));
    // Only the key is needed for the fetch, which comes after the commit; quote_ still has the
    // status from read() and supplies the "before" of the line.
    q.clear();
    q.CNSCTZ = quote_.CNSCTZ.str();
    s_.Access.CTZ.tryFetch(*q.def().primaryKey());
    if (quote_.STATUS.clipped() != q.STATUS.clipped())
        lines.push_back("Cotización " + quote_.NRO_CTZ.clipped() + ": estado " + quoted(quote_.STATUS.clipped()) +
                        " -> " + quoted(q.STATUS.clipped()));
    // On a refusal the caller's list is left untouched: it is written only here and in the case
    // with nothing to change.
    if (done)
        *done = std::move(lines);
    return true;
}

} // namespace travo
