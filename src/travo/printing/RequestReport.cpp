/*
 * Selects the quotations to request, reads what belongs to each and hands it out as bands and text
 * lines through the callbacks the caller has set. Control goes from run to one pass per logo
 * variable row, and from there to printQuotation for each header read. Headers are streamed while
 * items, requisitions, suppliers and costs are read between them through the session's shared
 * record buffers. One result is carried through all passes, so its counts add up and its outcome
 * reflects the run as a whole. GLO:QTX is refilled by each pass with the keys of the quotations
 * that may be marked.
 */
#include "travo/printing/RequestReport.h"

#include "host/sql/SqlLibrary.h"
#include "platform/file/FileManager.h"
#include "platform/file/View.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "travo/criteria/CriteriaText.h"
#include "travo/data/SqlExec.h"
#include "travo/data/SqlStatement.h"
#include "travo/data/SystemVariables.h"
#include "travo/frame/SharedStatements.h"

#include <cmath>

namespace travo {

namespace {

// GLO:QTX and the marking take the quotations whose status is blank or "1".
bool notAbovePrinted(std::string_view status) { return text::clipView(status) <= std::string_view("1"); }

// Empty fields keep their place: "1", "" and "x" give "1||x".
std::string joined(const std::vector<std::string> &fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "|" : "") + fields[i];
    return line;
}

} // namespace

RequestReport::RequestReport(host::Session &session, ui::Seams &seams, bool reprint)
    : s_(session), seams_(seams), reprint_(reprint)
{
}

// Names the fields of three kinds of line in a row: ten of an item, one total and four of a cost.
// printQuotation writes each kind on a line of its own.
const std::string &RequestReport::exportHeaderLine()
{
    static const std::string line = "ITEM|ARTICULO|DESCRIPCION|COTIZAR|OFRECIDA|MONEDA|UNIDAD|DIAS ENTR|PCIO "
                                    "UNITARIO|PRECIO TOTAL|TOTAL COTIZACION|ITEM|IMPUTACION|DESCRIPCION|COSTO";
    return line;
}

// Shared by the count and the selection, so the total given to the progress is counted under the
// same conditions as the headers walked. A change to the selection belongs here, not in one of the
// two statements.
std::string RequestReport::where() const
{
    SqlStatement st;
    st << " FROM CTZ  WHERE  CTZ.COMPANIA =  " << host::FNSQLFMT(s_, s_.GLO.CIAUSR.clipped()) << " AND "
       << " CTZ.BODEGA   =  " << host::FNSQLFMT(s_, s_.GLO.BODEGA.clipped());
    if (reprint_)
        st << " AND CTZ.STATUS   >= " << host::FNSQLFMT(s_, "1");
    else
        st << " AND CTZ.STATUS   = " << host::FNSQLFMT(s_, "");
    return appendSqlConditionsUpperFirst(s_.db().engine(), st.str(), s_.GLO.QCL, {&s_.rec.CTZ.def()});
}

std::string RequestReport::countStatement() const
{
    SqlStatement st;
    st << " SELECT COUNT(*) " << where();
    return st.clipped();
}

std::string RequestReport::quotationsStatement() const
{
    SqlStatement st;
    st << " SELECT * " << where() << " ORDER BY CTZ.COMPANIA ";
    return st.clipped();
}

std::string RequestReport::itemsStatement(std::string_view cnsctz) const
{
    return statements::quotationItems(s_, cnsctz);
}

std::string RequestReport::requisitionStatement(std::string_view cnsrqu) const
{
    SqlStatement st;
    st << "SELECT * FROM RQU  WHERE  RQU.CNSRQU =  " << host::FNSQLFMT(s_, text::clip(cnsrqu))
       << " ORDER BY RQU.CNSRQU ";
    return st.clipped();
}

std::string RequestReport::costStatement(std::string_view cnsctz) const
{
    SqlStatement st;
    st << "SELECT * FROM CTZC  WHERE  CTZC.CNSCTZ =  " << host::FNSQLFMT(s_, text::clip(cnsctz))
       << " ORDER BY CTZC.CNSCTZ ";
    return st.clipped();
}

// Only the first two characters count: "1" switches rounding on, while "12" is read as 12 and
// leaves it off.
bool RequestReport::roundingOn()
{
    const std::string flag = text::left(host::LEERVSV(s_, kRoundingVariable), 2);
    return text::deformat(flag, "@n2") == 1;
}

double RequestReport::total(double sum, bool rounding) { return rounding ? std::round(sum) : sum; }

// Does nothing without an export sink, so a caller that wants only the bands, such as the
// reminders, need not set one.
void RequestReport::writeLine(const std::string &line)
{
    if (exportSink_)
        exportSink_(line);
}

// The number of rows found is the number of times everything is printed; their contents are not
// used. The name is compared in upper case on both sides. A refused read is told to the user and
// gives 0, so run makes no pass and the outcome stays NoPass.
int RequestReport::passes()
{
    file::View view(s_.db(), s_.rec.VSV.def());
    view.setFilter("UPPER(IDVARIABLE) = ?", {db::Value(text::upper("Rpt:Logo"))});
    file::View::Page page;
    if (!view.first(50, page)) {
        stopWithClipboard(seams_, view.lastSql(), view.error());
        return 0;
    }
    return int(page.rows.size());
}

RequestResult RequestReport::run(const BandSink &sink)
{
    RequestResult result;
    s_.GLO.QTX.clear();
    const int n = passes();
    // A false from pass ends the whole run, not just that pass; it means failed or cancelled.
    for (int p = 0; p < n; ++p)
        if (!pass(sink, result))
            break;
    return result;
}

// Returns true when the next pass may follow, which includes a pass that found no records.
bool RequestReport::pass(const BandSink &sink, RequestResult &result)
{
    writeLine(exportHeaderLine());
    const bool rounding = roundingOn();
    // Emptied for each pass, so that two passes over the same quotations leave each key once and
    // not twice.
    s_.GLO.QTX.clear();

    const std::string count = countStatement();
    if (!sendSql(s_.Access.WDUM, count)) {
        const db::Error &e = s_.Access.WDUM.error();
        seams_.setClipboard(count);
        seams_.stop(errorText(e) + " WDUM " + count + " " + e.message);
        result.outcome = RequestResult::Outcome::Failed;
        return false;
    }
    // The count arrives as text in the first column and is turned into a number; no row at all
    // counts as 0. The remaining rows are read to the end before the table is left.
    long total = 0;
    if (s_.Access.WDUM.next())
        total = long(text::leadingNumber(s_.rec.WDUM.C1.str()));
    while (s_.Access.WDUM.next()) {
    }
    if (total <= 0) {
        seams_.message(rptctz::kNoRecords, rptctz::kNoRecordsCaption, ui::Icon::Information);
        // Changed only from NoPass, so a pass without records does not hide that an earlier one
        // printed. The pass end hook is not called on this way out.
        if (result.outcome == RequestResult::Outcome::NoPass)
            result.outcome = RequestResult::Outcome::NoRecords;
        return true;
    }

    // The headers stream: each is printed as it is read (its items,
    // requisitions and cost lines go through other tables between its rows),
    // so the run holds one header at a time, whatever their number.
    file::FileManager &headers = s_.Access.CTZ;
    const std::string statement = quotationsStatement();
    if (!headers.sql(statement, file::FileManager::Rows::Streamed)) {
        stopWithClipboard(seams_, statement, headers.error());
        result.outcome = RequestResult::Outcome::Failed;
        return false;
    }
    // The walk ends with the pass, however it ends.
    struct EndWalk {
        file::FileManager &f;
        ~EndWalk() { f.endSql(); }
    } endWalk{headers};
    long done = 0;
    // The counter runs on over the passes, so its value at the start is needed to see whether this
    // pass printed anything.
    const int before = result.quotations;
    while (headers.next()) {
        // Asked before the quotation is printed, with the number already dealt with: for a total
        // of 3 it gets 0, 1 and 2. Quotations without items count here too, since they are part of
        // the total. A cancel replaces the outcome even when quotations were printed before it.
        if (progress_ && !progress_(done++, total)) {
            result.outcome = RequestResult::Outcome::Cancelled;
            return false;
        }
        if (!printQuotation(sink, rounding, result))
            return false;
    }
    // A read that fails part way is a failure, not the end of the headers.
    if (headers.error()) {
        stopWithClipboard(seams_, statement, headers.error());
        result.outcome = RequestResult::Outcome::Failed;
        return false;
    }
    // Quotations counted but none with items: nothing was printed, and the
    // user is told so as when none was counted.
    if (result.quotations == before)
        seams_.message(rptctz::kNoRecords, rptctz::kNoRecordsCaption, ui::Icon::Information);
    // printQuotation has already set Printed for each quotation it finished, so what is settled
    // here is the pass in which no quotation had items.
    if (result.outcome != RequestResult::Outcome::Printed && result.outcome != RequestResult::Outcome::Failed)
        result.outcome = result.quotations > 0 ? RequestResult::Outcome::Printed : RequestResult::Outcome::NoRecords;
    if (passEnd_)
        passEnd_();
    return true;
}

// Returns false only when the items cannot be read. A quotation without items returns true but is
// neither counted nor listed, and no band goes out for it.
bool RequestReport::printQuotation(const BandSink &sink, bool rounding, RequestResult &result)
{
    host::Records &r = s_.rec;
    // Copied because the buffer is shared by the session: everything below works on the copy, and
    // the buffer gets it back at the end.
    const host::CTZRecord h = r.CTZ;
    std::vector<host::CTZIRecord> items;
    if (!sendOrStopWithClipboard(seams_, s_.Access.CTZI, itemsStatement(h.CNSCTZ.str()))) {
        result.outcome = RequestResult::Outcome::Failed;
        return false;
    }
    // All items are read before the first is printed, since the loop below sends further
    // statements for each of them.
    while (s_.Access.CTZI.next())
        items.push_back(r.CTZI);
    if (items.empty())
        return true;

    double sum = 0;
    int counter = 0;
    for (const host::CTZIRecord &item : items) {
        // An unknown supplier leaves the record cleared, so its fields print empty and not with
        // the data of the supplier before.
        r.PRO.clear();
        r.PRO.IDTERCERO = h.IDTERCERO;
        if (!s_.Access.PRO.fetch("PROLLAVE"))
            r.PRO.clear();
        // Every row is read; the last stays in the buffer. None found: the
        // number shown stays the last one read.
        if (sendOrStopWithClipboard(seams_, s_.Access.RQU, requisitionStatement(item.CNSRQU.str())))
            while (s_.Access.RQU.next()) {
            }
        ++counter;
        const double lineTotal = item.PCIO_UNT_OFR * item.Q_OFRECIDA;

        // Every item carries the fields of quotation, requisition and supplier as well, because
        // the group header is printed from the values of the item that opens it.
        report::Values v;
        v.set("CTZ:CNSCTZ", h.CNSCTZ.clipped())
            .set("CTZ:NRO_CTZ", h.NRO_CTZ.clipped())
            .set("CTZ:IDTERCERO", h.IDTERCERO.clipped())
            .set("CTZ:F_EMISION", double(h.F_EMISION))
            .set("CTZ:F_CIERRE", double(h.F_CIERRE))
            .set("CTZ:H_CIERRE", double(h.H_CIERRE))
            .set("CTZ:F_RESPUESTA", double(h.F_RESPUESTA))
            .set("CTZ:F_VALIDEZ", double(h.F_VALIDEZ))
            .set("CTZ:CONTACTO", h.CONTACTO.clipped())
            .set("CTZ:E_MAIL", h.E_MAIL.clipped())
            .set("CTZ:OBSERVACIONES", h.OBSERVACIONES.clipped())
            .set("RQU:NRO_RQU", r.RQU.NRO_RQU.clipped())
            .set("PRO:RAZONSOCIAL", r.PRO.RAZONSOCIAL.clipped())
            .set("PRO:DIRECCION", r.PRO.DIRECCION.clipped())
            .set("PRO:CIUDAD", r.PRO.CIUDAD.clipped())
            .set("PRO:NIT", r.PRO.NIT.clipped())
            .set("PRO:TELEFONOS", r.PRO.TELEFONOS.clipped())
            .set("PRO:E_MAIL", r.PRO.E_MAIL.clipped())
            .set("CTZI:ITEM_CTZ", item.ITEM_CTZ.clipped())
            .set("CTZI:ARTICULO", item.ARTICULO.clipped())
            .set("CTZI:DESCRIPCION", item.DESCRIPCION.clipped())
            .set("CTZI:UNDCIAL", item.UNDCIAL.clipped())
            .set("CTZI:Q_COTIZ", item.Q_COTIZ)
            .set("CTZI:Q_OFRECIDA", item.Q_OFRECIDA)
            .set("CTZI:UND_OFR", item.UND_OFR.clipped())
            .set("CTZI:MONEDA_OFR", item.MONEDA_OFR.clipped())
            .set("CTZI:DIAS_ENTR", double(item.DIAS_ENTR))
            .set("CTZI:PCIO_UNT_OFR", item.PCIO_UNT_OFR)
            .set("LOC:PCIOTOTAL", lineTotal);
        sink("item", v);
        ++result.items;
        writeLine(joined({item.ITEM_CTZ.clipped(), item.ARTICULO.clipped(), item.DESCRIPCION.clipped(),
                          text::format(item.Q_COTIZ, "@n12.2"), text::format(item.Q_OFRECIDA, "@n12.2"),
                          item.UND_OFR.clipped(), item.MONEDA_OFR.clipped(),
                          text::format(double(item.DIAS_ENTR), "@n04"), text::format(item.PCIO_UNT_OFR, "@n13.2"),
                          text::format(lineTotal, "@n15.2")}));
        // The line totals are added unrounded and rounding is applied once to the sum: 10.4 and
        // 10.4 give 20.8, printed as 21, where rounding each line first would give 20.
        sum += lineTotal;
    }
    (void)counter;

    const double quoted = total(sum, rounding);
    report::Values t;
    t.set("LOC:TOTAL", quoted);
    sink("total", t);
    writeLine(text::format(quoted, "@n15.2"));

    // A refused cost statement is told to the user but does not fail the quotation: its items and
    // total are already out, and it still counts as printed.
    std::vector<host::CTZCRecord> costs;
    if (sendOrStopWithClipboard(seams_, s_.Access.CTZC, costStatement(h.CNSCTZ.str())))
        while (s_.Access.CTZC.next())
            costs.push_back(r.CTZC);
    for (const host::CTZCRecord &c : costs) {
        r.IPF.clear();
        r.IPF.COMPANIA = s_.GLO.CIAUSR;
        r.IPF.IMPUTACION = c.IMPUTACION;
        // Stays empty when the company has no such account; the cost line is printed all the same.
        std::string description;
        if (s_.Access.IPF.fetch("IPFLLAVE"))
            description = text::left(r.IPF.DESCRIPCION.clipped(), 45);
        report::Values v;
        v.set("CTZC:ITEM_CTZC", c.ITEM_CTZC.clipped())
            .set("CTZC:IMPUTACION", c.IMPUTACION.clipped())
            .set("LOC:DSCIPT", description)
            .set("CTZC:COSTO", c.COSTO);
        sink("cost", v);
        writeLine(joined({c.ITEM_CTZC.clipped(), c.IMPUTACION.clipped(), description,
                          text::format(c.COSTO, "@n12.2")}));
    }
    r.CTZ = h;
    ++result.quotations;
    result.outcome = RequestResult::Outcome::Printed;
    // Compared as text: blank and "1" go on the list, while "2" or "10" on a reprint is printed
    // without being listed.
    if (notAbovePrinted(h.STATUS.str())) {
        host::QTXRow row;
        row.CNSCTZ = h.CNSCTZ.clipped();
        s_.GLO.QTX.push_back(row);
    }
    return true;
}

} // namespace travo
