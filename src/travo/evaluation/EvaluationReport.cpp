/*
 * Compares the offers of several quotations article by article, sends the result band by band to a
 * sink, and then marks what was compared as evaluated. run() fixes the order: collect() lists the
 * quotations with at least one passing item in taken_, buildTable() spreads their items over rows
 * of four offer columns, print() walks the rows, and updateStatuses() stores the new states once
 * the output is written. Reads go through the session's shared records, so a value needed after
 * another read is copied out first. A cancel sets cancelled_, which run() looks at after
 * collecting and after printing.
 */
#include "travo/evaluation/EvaluationReport.h"
#include "travo/data/LockWait.h"

#include "host/sql/SqlLibrary.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/BrowseOrder.h"
#include "platform/file/View.h"
#include "travo/criteria/CriteriaFilter.h"
#include "travo/data/QuotationLocks.h"
#include "travo/data/SqlExec.h"
#include "travo/data/SqlStatement.h"
#include "travo/data/StateCodes.h"
#include "travo/evaluation/PriceFactor.h"
#include "travo/frame/SharedStatements.h"

#include <algorithm>

namespace travo {

namespace {

// Headers read per statement in the first pass.
constexpr int kPage = 200;

bool sameText(std::string_view a, std::string_view b) { return text::clipView(a) == text::clipView(b); }

} // namespace

EvaluationReport::EvaluationReport(host::Session &session, ui::Seams &seams, std::string statusSelector)
    : s_(session), seams_(seams), selection_(statusSelector)
{
}

std::string EvaluationReport::itemsStatement(std::string_view cnsctz) const
{
    // Both passes and the status update read items through this one statement, so they see the
    // same selection and order of items for a quotation.
    return statements::quotationItems(s_, cnsctz);
}

std::string EvaluationReport::orderLinesStatement(std::string_view articulo) const
{
    SqlStatement st;
    st << "SELECT * FROM OCPI  WHERE  OCPI.ARTICULO =  " << host::FNSQLFMT(s_, text::clip(articulo))
       << " ORDER BY OCPI.ARTICULO ";
    return st.clipped();
}

// The rows are taken whole before anything else reads or writes, so no
// keyed read ever interleaves with the open result.
bool EvaluationReport::readItems(std::string_view cnsctz, std::vector<host::CTZIRecord> &out)
{
    // Emptied before sending, so after a failed read the caller holds no items of the previous
    // quotation. take() and buildTable() then treat the quotation as having none, while
    // updateStatuses() stops on the false answer.
    out.clear();
    if (!sendOrStopWithClipboard(seams_, s_.Access.CTZI, itemsStatement(cnsctz)))
        return false;
    while (s_.Access.CTZI.next())
        out.push_back(s_.rec.CTZI);
    return true;
}

bool EvaluationReport::keepGoing(long done, long total)
{
    // Once cancelled, the callback is not asked again and the answer stays false until run()
    // starts anew.
    if (!cancelled_ && progress_ && !progress_(done, total))
        cancelled_ = true;
    return !cancelled_;
}

// ---- First pass ------------------------------------------------------------

bool EvaluationReport::take()
{
    // The current header is copied out of the shared record before the items are read and put back
    // afterwards, so the record again holds the row that collect() loaded.
    const host::CTZRecord header = s_.rec.CTZ;
    std::vector<host::CTZIRecord> items;
    readItems(header.CNSCTZ.str(), items);
    // One passing item is enough to take the quotation. buildTable() tests the items again one by
    // one, because the others may not pass.
    const bool counts = std::any_of(items.begin(), items.end(),
                                    [&](const host::CTZIRecord &i) { return selection_.passes(i.ADJUDICADO); });
    s_.rec.CTZ = header;
    if (!counts)
        return false;
    // The headings go out once for each quotation taken. As this is the first pass, they all
    // precede the offer lines that print() sends later.
    if (exportSink_)
        exportSink_(exportHeaderLine());
    TakenQuotation q;
    // The place in taken_ becomes the quotation's number in the table: fill() stores it for each
    // column and place() compares it, so the list must not be reordered between the passes.
    q.CNSCTZ = header.CNSCTZ;
    q.IDTERCERO = header.IDTERCERO;
    q.PAGO = header.FORMAPAGO;
    q.NRO_CTZ = header.NRO_CTZ;
    taken_.push_back(q);
    return true;
}

bool EvaluationReport::collect()
{
    taken_.clear();
    const file::TableDef &def = s_.rec.CTZ.def();
    std::string error;
    // Filter and order come as text from the session. Either one failing to parse ends the run
    // with a message before any header is read.
    std::optional<CriteriaFilter> filter = CriteriaFilter::compile(s_.GLO.FILTRADO.clipped(), &error);
    if (!filter) {
        seams_.message("Filtro no valido : " + error, "Evaluación de Cotizaciones", ui::Icon::Exclamation);
        return false;
    }
    std::optional<ui::SortOrder> order = ui::parseOrderText(def, s_.GLO.ORDEN.clipped(), &error);
    if (!order) {
        seams_.message("Orden no valido : " + error, "Evaluación de Cotizaciones", ui::Icon::Exclamation);
        return false;
    }
    const FilterVariables vars{s_.GLO.CIAUSR.clipped(), s_.GLO.BODEGA.clipped(), selection_.selector()};
    std::vector<db::Value> params;
    // When the filter can be put into SQL the database applies it; otherwise sql stays empty,
    // every header is read and passes() decides in the loop below.
    std::optional<std::string> sql = filter->toSql(vars, &params);

    file::View view(s_.db(), def);
    view.setOrder(*order);
    view.setColumns({}, file::View::Projection::All);
    if (sql)
        view.setFilter(*sql, params);
    file::View::Page page;
    file::ValueRow after;
    long read = 0;
    // Each page starts after the last row of the one before: 450 matching headers come as 200, 200
    // and 50. An exhausted page, or one with no last row to go on from, ends the loop.
    for (bool first = true;; first = false) {
        if (!(first ? view.first(kPage, page) : view.next(after, kPage, page))) {
            stopWithClipboard(seams_, view.lastSql(), view.error());
            return false;
        }
        for (const file::ValueRow &row : page.rows) {
            // The total is not known while reading, so -1 is passed. A cancel still answers true,
            // since false stands for a failure; run() looks at cancelled_ to tell them apart.
            if (!keepGoing(++read, -1))
                return true;
            file::View::toRecord(row, s_.rec.CTZ);
            if (!sql && !filter->passes(s_.rec.CTZ, vars))
                continue;
            take();
        }
        if (page.exhausted || page.last.empty())
            break;
        after = page.last;
    }
    return true;
}

// ---- Second pass -----------------------------------------------------------

std::string EvaluationReport::supplierName(std::string_view code)
{
    s_.rec.PRO.clear();
    s_.rec.PRO.IDTERCERO = code;
    // A failed fetch leaves the key just set in the record, so it is cleared again and the name
    // comes back blank.
    if (!s_.Access.PRO.fetch("PROLLAVE"))
        s_.rec.PRO.clear();
    return s_.rec.PRO.RAZONSOCIAL.str();
}

std::string EvaluationReport::paymentDescription(std::string_view code)
{
    s_.rec.FPF.clear();
    s_.rec.FPF.FORMAPAGO = code;
    if (!s_.Access.FPF.fetch("FPFLLAVE"))
        return {};
    return s_.rec.FPF.DESCRIPCION.str();
}

std::string EvaluationReport::unitDescription(std::string_view unit)
{
    s_.rec.UNI.clear();
    s_.rec.UNI.COMPANIA = s_.GLO.CIAUSR;
    s_.rec.UNI.BODEGA = s_.GLO.BODEGA;
    s_.rec.UNI.UNIDAD = unit;
    if (!s_.Access.UNI.fetch("UNILLAVE"))
        return {};
    return s_.rec.UNI.DESCRIPCION.str();
}

void EvaluationReport::fill(EvaluationRow &row, int c, const host::CTZIRecord &item, const host::CTZRecord &header,
                            int quotation)
{
    // c counts columns from 0, and quotation is the index into taken_. The payment form comes from
    // the copy made in the first pass, the other header values from the header just fetched.
    const TakenQuotation &q = taken_[std::size_t(quotation)];
    row.quotation[c] = quotation;
    row.PAGO[c] = q.PAGO;
    row.DESCPAGO[c] = paymentDescription(q.PAGO.str());
    row.IDTERCERO[c] = header.IDTERCERO;
    row.NRO_CTZ[c] = header.NRO_CTZ;
    row.DIAS_DSCTO[c] = header.DIAS_DSCTO;
    row.PORC_DSCTO[c] = header.PORC_DSCTO;
    row.RAZONSOCIAL[c] = supplierName(header.IDTERCERO.str());
    row.Q_OFR[c] = item.Q_OFRECIDA;
    row.PCIO_OFR[c] = item.PCIO_UNT_OFR;
    row.TOTAL[c] = item.Q_OFRECIDA * item.PCIO_UNT_OFR;
    row.MONEDA_OFR[c] = item.MONEDA_OFR;
    row.UNDCIAL[c] = item.UNDCIAL;
    row.DIAS_ENTR[c] = item.DIAS_ENTR;
    row.ITEM_CTZ[c] = item.ITEM_CTZ;
    // The discount is a percentage: a total of 200 at 10 gives 200 - 200 * 0.1 = 180. Zero or a
    // negative percentage leaves the total as it is.
    row.TOTALFINAL[c] =
        row.PORC_DSCTO[c] <= 0 ? row.TOTAL[c] : row.TOTAL[c] - row.TOTAL[c] * (row.PORC_DSCTO[c] / 100);
    // Cut to 12 characters; a unit without a catalogue row gives an empty text.
    row.D_UNDCIAL[c] = text::left(unitDescription(item.UND_OFR.str()), 12);
}

namespace {

// The catalogues of the price conversion, read by key as the report goes.
class KeyedUnits final : public UnitCatalogue {
public:
    // Holds a reference only, so the session must outlive the object; priceFactor() makes one for
    // a single call. The lookups overwrite the session's ART, UNI and UNC records.
    explicit KeyedUnits(host::Session &s) : s_(s) {}
    std::optional<std::string> articleUnit(std::string_view article) override
    {
        host::Records &r = s_.rec;
        r.ART.clear();
        r.ART.COMPANIA = s_.GLO.CIAUSR;
        r.ART.BODEGA = s_.GLO.BODEGA;
        r.ART.ARTICULO = article;
        // No value means that the article has no row, which differs from a row whose unit is
        // blank.
        if (!s_.Access.ART.fetch("ARTLLAVE"))
            return std::nullopt;
        return r.ART.UNIDAD.str();
    }
    bool unitExists(std::string_view unit) override
    {
        host::Records &r = s_.rec;
        r.UNI.clear();
        r.UNI.COMPANIA = s_.GLO.CIAUSR;
        r.UNI.BODEGA = s_.GLO.BODEGA;
        r.UNI.UNIDAD = unit;
        return s_.Access.UNI.fetch("UNILLAVE");
    }
    std::optional<double> storedFactor(std::string_view from, std::string_view to) override
    {
        host::Records &r = s_.rec;
        r.UNC.clear();
        r.UNC.COMPANIA = s_.GLO.CIAUSR;
        r.UNC.BODEGA = s_.GLO.BODEGA;
        // The key has a direction: a factor stored from A to B is not found when B to A is asked
        // for.
        r.UNC.UNIDAD_DE = from;
        r.UNC.UNIDAD_A = to;
        if (!s_.Access.UNC.fetch("UNCLLAVE"))
            return std::nullopt;
        return r.UNC.FACTOR;
    }

private:
    host::Session &s_;
};

} // namespace

double EvaluationReport::priceFactor(const host::CTZRecord &header, const host::OCPIRecord &line)
{
    KeyedUnits units(s_);
    return lastPurchaseFactor(units, header.TIPO_REQ.str(), line.ARTICULO.str(), line.UNDCIAL.str());
}

void EvaluationReport::fillLastPurchases(EvaluationRow &row, const host::CTZIRecord &item,
                                         const host::CTZRecord &header)
{
    struct LastPurchase {
        std::string NRO_OC, IDTERCERO;
        double PCIO_ULTC;
        int32_t FECHA_ULTC;
    };
    std::vector<host::OCPIRecord> lines;
    // The order lines are gathered first because the loop below makes keyed reads for each of
    // them. If the statement fails the list stays empty and the row gets no last purchases.
    if (sendOrStopWithClipboard(seams_, s_.Access.OCPI, orderLinesStatement(item.ARTICULO.str())))
        while (s_.Access.OCPI.next())
            lines.push_back(s_.rec.OCPI);
    std::vector<LastPurchase> qulpr;
    for (const host::OCPIRecord &line : lines) {
        s_.rec.OCP.clear();
        s_.rec.OCP.CNSOCP = line.CNSOCP;
        // Order lines are selected by article alone, so company and warehouse are checked here on
        // the order's header. A line whose order is missing or belongs elsewhere is passed over.
        if (!s_.Access.OCP.fetch("OCPLLAVE0") || !sameText(s_.rec.OCP.COMPANIA, s_.GLO.CIAUSR) ||
            !sameText(s_.rec.OCP.BODEGA, s_.GLO.BODEGA))
            continue;
        const host::OCPRecord order = s_.rec.OCP;
        const double factor = priceFactor(header, line);
        // The order price is divided by the factor: 1200 with a factor of 12 becomes 100.
        qulpr.push_back({order.NRO_OC.str(), order.IDTERCERO.str(), line.PCIO_UNT / factor, order.F_EMISION});
    }
    // Keeps the last four in the order they were read. With six purchases from is 2, and entries 2
    // to 5 go to columns 0 to 3; with three, from is 0 and the fourth column stays unfilled.
    const std::size_t from = qulpr.size() > 4 ? qulpr.size() - 4 : 0;
    for (std::size_t i = from, c = 0; i < qulpr.size(); ++i, ++c) {
        row.NRO_OCULTC[c] = qulpr[i].NRO_OC;
        row.PROV_ULTC[c] = qulpr[i].IDTERCERO;
        row.PCIO_ULTC[c] = qulpr[i].PCIO_ULTC;
        row.FECHA_ULTC[c] = qulpr[i].FECHA_ULTC;
    }
}

// Only the article's open row can hold an offer of the current quotation:
// a row is closed while a later quotation is placed, and the quotations are
// placed in turn.
void EvaluationReport::place(const host::CTZIRecord &item, const host::CTZRecord &header, int quotation)
{
    if (EvaluationRow *open = table_.openRow(item.ARTICULO.str())) {
        // A second item of one quotation for the article takes its column.
        for (int c = 0; c < 4; ++c)
            if (open->quotation[c] == quotation) {
                // The later item overwrites the earlier one, so one quotation never takes two
                // columns of a row.
                fill(*open, c, item, header, quotation);
                return;
            }
        const int used = open->usedColumns();
        if (used < 4) {
            fill(*open, used, item, header, quotation);
            return;
        }
        // Four columns are taken by other quotations, so the row is closed and a new one begun.
        // With five quotations offering one article, the first four fill columns 0 to 3 and the
        // fifth lands in column 0 of a second row.
        table_.closeRow(item.ARTICULO.str());
    }
    EvaluationRow row;
    row.ARTICULO = item.ARTICULO;
    row.DESCRIPCION = item.DESCRIPCION;
    row.LIMITE = 0;
    fill(row, 0, item, header, quotation);
    // Done once when a row is made, not for each offer. The header is that of the row's first
    // offer, so its request type is the one used to convert the prices; a continuation row reads
    // the purchases again.
    fillLastPurchases(row, item, header);
    table_.add(std::move(row));
}

void EvaluationReport::buildTable()
{
    table_.clear();
    std::vector<host::CTZIRecord> items;
    for (std::size_t q = 0; q < taken_.size(); ++q) {
        readItems(taken_[q].CNSCTZ.str(), items);
        for (const host::CTZIRecord &item : items) {
            // The header is fetched for each item by the item's own key, and an item whose header
            // is gone is left out.
            s_.rec.CTZ.clear();
            s_.rec.CTZ.CNSCTZ = item.CNSCTZ;
            if (!s_.Access.CTZ.fetch("CTZLLAVE0"))
                continue;
            if (!selection_.passes(item.ADJUDICADO))
                continue;
            const host::CTZRecord header = s_.rec.CTZ;
            place(item, header, int(q));
        }
    }
}

bool EvaluationReport::printsLastPurchase(const EvaluationRow &row, int k)
{
    // k counts from 1, the arrays from 0. The supplier decides: a column without one prints no
    // purchase.
    return !row.PROV_ULTC[std::size_t(k - 1)].empty();
}

bool EvaluationReport::printsOffer(const EvaluationRow &row, int k)
{
    // Columns 1 and 2 print even when empty, so a row with one offer still gives two offer bands;
    // 3 and 4 need a supplier.
    return k <= 2 || !row.IDTERCERO[std::size_t(k - 1)].empty();
}

void EvaluationReport::print(const BandSink &sink)
{
    std::string previous;
    bool first = true;
    const long total = table_.size();
    long done = 0;
    table_.forEach([&](const EvaluationRow &row) {
        if (!keepGoing(++done, total))
            return false;
        // An article with more than four offers has several rows, and its header band goes out
        // only for the first of consecutive rows. The bands then alternate: purchase 1, offer 1,
        // purchase 2, offer 2.
        if (first || !sameText(previous, row.ARTICULO))
            sink({EvaluationBand::Article, 0, row});
        first = false;
        previous = row.ARTICULO.str();
        for (int k = 1; k <= 4; ++k) {
            if (printsLastPurchase(row, k))
                sink({EvaluationBand::LastPurchase, k, row});
            if (!printsOffer(row, k))
                continue;
            sink({EvaluationBand::Offer, k, row});
            // One export line for each offer the row prints.
            if (row.IDTERCERO[std::size_t(k - 1)].empty() || (!exportSink_ && !exportFields_))
                continue;
            const std::vector<std::string> fields = exportFields(row, k);
            if (exportSink_) {
                std::string line;
                // The bar goes before every field but the first, so the line neither starts nor
                // ends with one.
                for (std::size_t f = 0; f < fields.size(); ++f)
                    line += (f ? "|" : "") + fields[f];
                exportSink_(line);
            }
            if (exportFields_)
                exportFields_(fields);
        }
        return true;
    });
}

bool EvaluationReport::updateStatuses(EvaluationResult *result, bool *stored)
{
    // stored tells a failed save from having nothing to update: both answer false, but an empty
    // table leaves stored at true and run() reports NotUpdated.
    if (stored)
        *stored = true;
    if (table_.empty()) {
        seams_.message(rptctzev::kNotUpdated, "", ui::Icon::Information);
        return false;
    }
    // One transaction: a run stopped part way leaves every quotation as it
    // was, to be evaluated again. Its locks are taken as an answer takes
    // them (the quotations' rows before their items), so that beside one
    // it waits or is told busy instead of deadlocking.
    int itemsUpdated = 0, quotationsUpdated = 0;
    db::Transaction tx(s_.db(), kLockWaitMs, quotationTables(), db::TableLock::Writers);
    bool ok = tx.active();
    // The database error is noted at once when the transaction did not begin; lockQuotations()
    // fills the same variable when the locks are refused.
    db::Error refusal = ok ? db::Error{} : s_.db().error();
    if (ok) {
        std::vector<std::string> keys;
        for (const TakenQuotation &q : taken_)
            keys.push_back(q.CNSCTZ.str());
        ok = lockQuotations(s_.db(), keys, refusal);
    }
    std::vector<host::CTZIRecord> items;
    for (const TakenQuotation &q : taken_) {
        if (!ok)
            break;
        s_.rec.CTZ.clear();
        s_.rec.CTZ.CNSCTZ = q.CNSCTZ;
        // A quotation no longer found is skipped and does not fail the others.
        if (!s_.Access.CTZ.fetch("CTZLLAVE0"))
            continue;
        const host::CTZRecord header = s_.rec.CTZ;
        // The items are read again after the locks are taken, so the states tested below are the
        // current ones and not those seen while printing.
        if (!readItems(q.CNSCTZ.str(), items))
            ok = false;
        for (const host::CTZIRecord &item : items) {
            if (!ok)
                break;
            // Only state "2" moves, to "3". Items already awarded ("4") or on an order ("5") keep
            // their state, as does one without a valid offer ("1").
            if (!codeEquals(item.ADJUDICADO, adjudicado::Offered))
                continue;
            s_.rec.CTZI = item;
            s_.rec.CTZI.ADJUDICADO = adjudicado::Evaluated;
            ok = s_.Access.CTZI.update();
            itemsUpdated += ok ? 1 : 0;
        }
        s_.rec.CTZ = header;
        // The header moves from "2" to "3" under the same rule, whether or not one of its items
        // changed; a quotation already further on stays as it is.
        if (ok && codeEquals(header.STATUS, status::Respuesta)) {
            s_.rec.CTZ.STATUS = status::Evaluada;
            ok = s_.Access.CTZ.update();
            quotationsUpdated += ok ? 1 : 0;
        }
    }
    // The commit is tried only when every step before it succeeded.
    if (!tx.active() || !ok || !tx.commit()) {
        // A reason noted earlier is kept; otherwise the failure came from an update, a read or the
        // commit, and the connection's last error is taken.
        if (!refusal)
            refusal = s_.db().error();
        const std::string cause = db::lockNotHad(refusal)
                                      ? "las cotizaciones están en uso por otro proceso (una respuesta, una "
                                        "generación de órdenes de compra u otro usuario) y no se liberaron a tiempo (" +
                                            text::clip(refusal.message) + ")"
                                      : text::clip(refusal.message);
        seams_.message("No se pudieron guardar los estados de la evaluación" + (cause.empty() ? "" : ": " + cause) +
                           "|Ninguna cotización pasa a Evaluada",
                       "Evaluación de Cotizaciones", ui::Icon::Exclamation);
        if (stored)
            *stored = false;
        table_.clear();
        return false;
    }
    // Counted into the result only after the commit, so a failed save adds nothing.
    if (result) {
        result->itemsUpdated += itemsUpdated;
        result->quotationsUpdated += quotationsUpdated;
    }
    table_.clear();
    return true;
}

EvaluationResult EvaluationReport::run(const BandSink &sink, const std::function<bool()> &outputWritten)
{
    EvaluationResult result;
    cancelled_ = false;
    // A failure here has already been shown to the user; the result goes back with its initial
    // outcome and no quotations.
    if (!collect())
        return result;
    result.quotations = int(taken_.size());
    if (cancelled_) {
        result.outcome = EvaluationResult::Outcome::Cancelled;
        return result;
    }
    if (taken_.empty()) {
        result.outcome = EvaluationResult::Outcome::NoQuotations;
        seams_.message(rptctzev::kNoQuotations, rptctzev::kNoQuotationsCaption, ui::Icon::Question);
        return result;
    }
    buildTable();
    result.rows = int(table_.size());
    print(sink);
    if (cancelled_) {
        result.outcome = EvaluationResult::Outcome::Cancelled;
        return result;
    }
    // The output is written before the states change: if writing fails, the quotations keep their
    // states and can be evaluated again.
    if (outputWritten && !outputWritten()) {
        result.outcome = EvaluationResult::Outcome::Failed;
        table_.clear();
        return result;
    }
    bool stored = true;
    const bool updated = updateStatuses(&result, &stored);
    result.outcome = !stored   ? EvaluationResult::Outcome::Failed
                     : updated ? EvaluationResult::Outcome::Evaluated
                               : EvaluationResult::Outcome::NotUpdated;
    return result;
}

// ---- Text export -----------------------------------------------------------

const std::string &EvaluationReport::exportHeaderLine()
{
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid. The headings, the pictures and the fields of a row have fifteen entries each; a
    // new column needs one in all three.
    static const std::string line = "Tercero|Razon Social|Cantidad|Precio|Total|Moneda|Unidad|Descripción|Item|Pago|"
                                    "Descripción|Dias Descuento|Porcentaje Descuento|Dias Entr|Total Final";
    return line;
}

std::vector<std::string> EvaluationReport::exportHeadings()
{
    std::vector<std::string> out;
    const std::string &line = exportHeaderLine();
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = line.find('|', start);
        // Without a further bar the rest of the line is the last heading: "A|B" gives "A" and then
        // "B".
        out.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out;
}

std::vector<std::string> EvaluationReport::exportPictures()
{
    return {"@s20", "@s30", "@N12.2", "@n13.2", "@n12.2", "@s3", "@s3", "@s16",
            "@s4",  "@s3",  "@s20",   "@N04",   "@N6.2", "@N04", "@N12.2"};
}

std::vector<std::string> EvaluationReport::exportFields(const EvaluationRow &row, int column)
{
    // The caller counts columns from 1. Numbers are formatted here, so both export sinks receive
    // the same finished texts.
    const std::size_t c = std::size_t(column - 1);
    return {
        row.IDTERCERO[c].clipped(),
        row.RAZONSOCIAL[c].clipped(),
        text::format(row.Q_OFR[c], "@N12.2"),
        text::format(row.PCIO_OFR[c], "@n13.2"),
        text::format(row.TOTAL[c], "@n12.2"),
        row.MONEDA_OFR[c].clipped(),
        row.UNDCIAL[c].clipped(),
        row.NRO_CTZ[c].clipped(),
        row.ITEM_CTZ[c].clipped(),
        row.PAGO[c].clipped(),
        row.DESCPAGO[c].clipped(),
        text::format(double(row.DIAS_DSCTO[c]), "@N04"),
        text::format(row.PORC_DSCTO[c], "@N6.2"),
        text::format(double(row.DIAS_ENTR[c]), "@N04"),
        text::format(row.TOTALFINAL[c], "@N12.2"),
    };
}

} // namespace travo
