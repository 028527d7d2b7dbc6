#pragma once
// EvaluationReport: the work behind RptCTZev, the comparison of the offers
// for each article with its last purchases, without a screen.
//
// First pass: the quotation headers that pass GLO:FILTRADO, in the order
// GLO:ORDEN, each taken when at least one of its items counts under the
// status selector (collect(), or take() per header when a record loop of
// its own feeds the report). Second pass: the article table is built from
// the items of the taken quotations (buildTable()), its bands are handed
// out in print order (print()), and the quotations and items are moved
// from "2" to "3" (updateStatuses()). run() does all of it and tells the
// user the outcome through the seams.
//
// Offers are placed by article: each taken quotation's offer goes to the
// article's open row, in the column that already holds that quotation's
// offer (a later item overwrites it) or the first free one; a row whose
// four columns are used is closed (LIMITE = 1) and continued in a new row
// of the same article. With four quotations or fewer that quote the same
// articles, quotation k stands in column k of every row.

#include "host/session/Session.h"
#include "platform/text/CString.h"
#include "platform/ui/Seams.h"
#include "travo/evaluation/EvaluationTable.h"
#include "travo/queries/StatusSelection.h"

#include <functional>
#include <string>
#include <vector>

namespace travo {

// A quotation taken in the first pass (QTBC; QTTC holds the same keys).
struct TakenQuotation {
    text::CString<41> CNSCTZ;
    text::CString<21> IDTERCERO;
    text::CString<17> PAGO;
    text::CString<17> NRO_CTZ;
};

// What print() hands out: the group header of an article, last purchase k
// or offer k (k = 1..4) of a row.
struct EvaluationBand {
    enum Kind { Article, LastPurchase, Offer };
    Kind kind;
    int k;                       // 1..4; 0 for Article
    const EvaluationRow &row;
};

struct EvaluationResult {
    enum class Outcome {
        Evaluated,      // printed, statuses updated
        NoQuotations,   // "No existen cotizaciones para Evaluar"
        NotUpdated,     // "No se actualizan Estados": the table stayed empty
        Refused,        // the filter or order text could not be used
        Cancelled,      // the user stopped the run: no status changed
        Failed,         // the output or the statuses could not be stored: no status changed
    };
    Outcome outcome = Outcome::Refused;
    int quotations = 0;          // taken in the first pass
    int rows = 0;                // article table rows printed
    int itemsUpdated = 0;        // items "2" -> "3"
    int quotationsUpdated = 0;   // headers "2" -> "3"
    bool evaluated() const { return outcome == Outcome::Evaluated; }
};

class EvaluationReport {
public:
    // `statusSelector`: GLO:STATUS as the report runs ("2" or "All1").
    EvaluationReport(host::Session &session, ui::Seams &seams, std::string statusSelector);

    // The text export file's lines ("Archivo"): set to receive them.
    using LineSink = std::function<void(const std::string &line)>;
    void setExportSink(LineSink sink) { exportSink_ = std::move(sink); }
    // The fields of each export line as print() writes it (the preview's
    // export data): set to receive them.
    using FieldsSink = std::function<void(const std::vector<std::string> &fields)>;
    void setExportFieldsSink(FieldsSink sink) { exportFields_ = std::move(sink); }

    // Asked as the run goes (quotations read, then rows printed); answering
    // false stops it: nothing more is printed and no status changes.
    using ProgressCheck = std::function<bool(long done, long total)>;
    void setProgress(ProgressCheck check) { progress_ = std::move(check); }
    bool cancelled() const { return cancelled_; }

    // First pass over the headers of GLO:FILTRADO / GLO:ORDEN; false (with
    // a message shown) when the filter or the order cannot be used.
    bool collect();
    // Considers the header in the CTZ buffer; true when it was taken.
    bool take();
    const std::vector<TakenQuotation> &quotations() const { return taken_; }

    // Second pass.
    void buildTable();
    // The rows in print order: by article, an article's rows in the order
    // they were opened.
    const EvaluationTable &table() const { return table_; }
    // Hands out the bands in print order and writes the export lines.
    using BandSink = std::function<void(const EvaluationBand &band)>;
    void print(const BandSink &sink);
    // Items "2" -> "3" and headers "2" -> "3" of the taken quotations when
    // the table has rows (then empties it), in one transaction: all are
    // stored or none (`stored` false then, the counts 0); otherwise "No se
    // actualizan Estados". Answers whether anything was updated.
    bool updateStatuses(EvaluationResult *result = nullptr, bool *stored = nullptr);

    // Both passes with the messages of the report. `outputWritten`, when
    // given, runs once the table is printed and before any status changes:
    // the report's output written whole; answering false changes nothing
    // (outcome Failed).
    EvaluationResult run(const BandSink &sink, const std::function<bool()> &outputWritten = {});

    // The export layout: the header line, its fields as headings, and the
    // fields of each line written by print() (the preview's export data).
    static const std::string &exportHeaderLine();
    static std::vector<std::string> exportHeadings();
    // The picture of each export field: codes and names text (@s), the
    // rest numbers.
    static std::vector<std::string> exportPictures();
    static std::vector<std::string> exportFields(const EvaluationRow &row, int column);

    // The statements, as they are sent.
    std::string itemsStatement(std::string_view cnsctz) const;
    std::string orderLinesStatement(std::string_view articulo) const;

    static bool printsLastPurchase(const EvaluationRow &row, int k);
    static bool printsOffer(const EvaluationRow &row, int k);

private:
    bool readItems(std::string_view cnsctz, std::vector<host::CTZIRecord> &out);
    bool keepGoing(long done, long total);
    void place(const host::CTZIRecord &item, const host::CTZRecord &header, int quotation);
    void fill(EvaluationRow &row, int c, const host::CTZIRecord &item, const host::CTZRecord &header, int quotation);
    void fillLastPurchases(EvaluationRow &row, const host::CTZIRecord &item, const host::CTZRecord &header);
    double priceFactor(const host::CTZRecord &header, const host::OCPIRecord &line);
    std::string supplierName(std::string_view code);
    std::string paymentDescription(std::string_view code);
    std::string unitDescription(std::string_view unit);

    host::Session &s_;
    ui::Seams &seams_;
    StatusSelection selection_;
    LineSink exportSink_;
    FieldsSink exportFields_;
    ProgressCheck progress_;
    bool cancelled_ = false;
    std::vector<TakenQuotation> taken_;
    EvaluationTable table_;
};

namespace rptctzev {
inline constexpr const char *kNoQuotations = "No existen cotizaciones para Evaluar";
inline constexpr const char *kNoQuotationsCaption = "Atencion";
inline constexpr const char *kNotUpdated = "No se actualizan Estados";
} // namespace rptctzev

} // namespace travo
