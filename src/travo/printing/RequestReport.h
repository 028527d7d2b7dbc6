#pragma once
// RequestReport: the work behind rptCTZ, the "Solicitud de Cotizaciones",
// without a screen. It selects the quotations of the signed-on company and
// warehouse itself: blank status on a first printing, status "1" or above
// on a reprint, narrowed by the used rows of the criteria queue (upper
// bound first). Each quotation with items hands out its bands in print
// order (the engine prints the quotation's header before its first item
// and its footer when the next quotation starts), the text export lines,
// and, when its status is blank or "1", its key into GLO:QTX.
//
// The whole print is made once per system variable row "Rpt:Logo"; no row,
// no print. Nothing is written to a table here.

#include "host/session/Session.h"
#include "platform/report/Values.h"
#include "platform/ui/Seams.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace travo {

struct RequestResult {
    enum class Outcome {
        Printed,      // at least one quotation printed
        NoRecords,    // "No hay Registros disponibles para Imprimir"
        NoPass,       // no system variable "Rpt:Logo": nothing, no message
        Failed,       // a statement was refused
        Cancelled,    // the progress was cancelled
        NotOutput,    // printed, but the output was not complete (the printer queue did not take it)
    };
    Outcome outcome = Outcome::NoPass;
    int quotations = 0;   // printed (with items)
    int items = 0;
    bool printed() const { return outcome == Outcome::Printed; }
};

class RequestReport {
public:
    RequestReport(host::Session &session, ui::Seams &seams, bool reprint);

    // Bands: "item" (the group on CTZ:CNSCTZ opens with "header" and
    // closes with "footer"), "total", "cost". Values hold the record's
    // fields by their names ("CTZI:ARTICULO", "LOC:PCIOTOTAL", ...).
    using BandSink = std::function<void(const std::string &band, const report::Values &values)>;
    using LineSink = std::function<void(const std::string &line)>;
    void setExportSink(LineSink sink) { exportSink_ = std::move(sink); }
    // Called once per quotation read; false stops the run (cancelled).
    using ProgressFn = std::function<bool(long done, long total)>;
    void setProgress(ProgressFn progress) { progress_ = std::move(progress); }
    // Called at the end of each pass that ran its quotations (the export data row of the pass).
    void setPassEnd(std::function<void()> hook) { passEnd_ = std::move(hook); }

    RequestResult run(const BandSink &sink);

    // The statements, as they are sent.
    std::string where() const;
    std::string countStatement() const;
    std::string quotationsStatement() const;
    std::string itemsStatement(std::string_view cnsctz) const;
    std::string requisitionStatement(std::string_view cnsrqu) const;
    std::string costStatement(std::string_view cnsctz) const;

    // TRAVO:REDONDEO read as a number equals 1.
    bool roundingOn();
    // The quotation total as printed: rounded to the nearest whole number
    // (halves away from zero) when rounding is on.
    static double total(double sum, bool rounding);

    static const std::string &exportHeaderLine();

private:
    int passes();
    bool pass(const BandSink &sink, RequestResult &result);
    bool printQuotation(const BandSink &sink, bool rounding, RequestResult &result);
    void writeLine(const std::string &line);

    host::Session &s_;
    ui::Seams &seams_;
    bool reprint_;
    LineSink exportSink_;
    ProgressFn progress_;
    std::function<void()> passEnd_;
};

namespace rptctz {
inline constexpr const char *kNoRecords = "No hay Registros disponibles para Imprimir";
inline constexpr const char *kNoRecordsCaption = "Revise";
} // namespace rptctz

} // namespace travo
