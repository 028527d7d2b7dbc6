#pragma once
// OrderGeneration: one run of the purchase-order generation, the work
// behind WinGenOCP's "Aceptar" and `travo-batch generate-orders`.
//
// Awarded items ("4") of awarded quotations ("4") of the session's company
// and warehouse, narrowed by the used rows of GLO:QCL, are grouped into
// orders by company, warehouse, supplier, buyer, via and requisition type;
// OCP, OCPI and OCPC rows are inserted and quotations and items become "5",
// all in one transaction that any failure rolls back. Inside, the
// selected quotations' rows are locked in key order before the selection
// is read, so answers and awards of other quotations go on beside the run
// and those of its own quotations wait for it; then the run takes the
// orders' turn: runs number orders one at a time, and never beside an
// order deletion. Failures and, with
// the trace switch, the selection and every value taken go to the RRU
// trace, which is opened for the user when it grew.
//
// Rows are streamed: order items are written as the selection is read, so
// memory grows with the orders (and a few bytes per item), not with the
// result. Writes go through prepared statements, on PostgreSQL queued in
// pipeline mode (orders and items a hundred rows a statement); both ways
// write the same rows in the same order and trace the same lines. The run
// waits for the database only where it reads: order numbers come a block
// at a time (host::ConsecutiveBlock), the stored order keys of the day are
// read once, the cost lines of 500 quotations in one statement.

#include "host/session/Session.h"
#include "host/sql/SqlLibrary.h"
#include "platform/ui/Seams.h"

#include <cstdint>
#include <functional>
#include <string>

namespace travo {

class TraceFile;

struct OrderGenerationOptions {
    bool trace = false;                 // LOC:DEBUG
    enum class Writes { Auto, Direct, Pipelined };
    Writes writes = Writes::Auto;       // Auto: pipelined on PostgreSQL
    int beginTimeoutMs = 1000;
    // An empty selection is told with the empty-table message and counts as
    // a failure (the batch tool); the window tells it as done.
    bool emptyIsFailure = false;
    // Asked between rows and between steps: a reason (not empty) stops the
    // run there, which is rolled back and tells that reason.
    std::function<std::string()> stopRequested;
    // Told how far the run is, in per cent (0 to 100, never going back).
    std::function<void(int percent)> progress;
};

struct OrderGenerationResult {
    enum class Outcome {
        Committed,      // orders stored (possibly none)
        RolledBack,     // a statement failed: nothing stored
        NotBegun,       // the transaction could not be begun: nothing ran
        Refused,        // unknown criteria column or unwritable trace: nothing ran
        NothingSelected,// committed with no item selected (emptyIsFailure)
    };
    Outcome outcome = Outcome::Refused;
    int orders = 0;         // orders built by the run (stored only when committed)
    int items = 0;          // order items
    int quotations = 0;
    int costLines = 0;
    std::string firstOrderNumber, lastOrderNumber;
    bool traceShown = false;
    std::string message;    // the text shown to the user
    std::string caption;
    std::string cause;      // why a rolled-back or not begun run stored nothing (its first failure)

    bool committed() const { return outcome == Outcome::Committed; }
};

// The clock of a run: today's day number and the current time value.
struct GenerationClock {
    std::function<int32_t()> today;
    std::function<int32_t()> now;
    static GenerationClock system();
};

// What a run would take now: the awarded items the selection statement
// selects and the quotations they belong to.
struct OrderSelectionCount {
    bool counted = false;   // false: the count was refused (its criteria, the database)
    long long items = 0;
    long long quotations = 0;
};

class OrderGeneration {
public:
    // Column positions of the selection row (CTZ, CTZI, RQUI in that order).
    enum Position : int {
        P_CNSCTZ = 1, P_COMPANIA = 2, P_BODEGA = 3, P_IDTERCERO = 5, P_VIA = 6, P_COMPRADOR = 8,
        P_FORMAPAGO = 14, P_DIAS_DSCTO = 15, P_TASA_MORA = 16, P_PORC_DSCTO = 17, P_TIPO_REQ = 19,
        P_ITEM_CNSCTZ = 26, P_ITEM_CTZ = 27, P_ARTICULO = 32, P_DESCRIPCION = 33, P_UNDCIAL = 34,
        P_Q_COTIZ = 35, P_Q_OFRECIDA = 36, P_PCIO_UNT_OFR = 40, P_MONEDA_OFR = 41, P_DIAS_ENTR = 42,
        P_AREA = 65, P_DIVISION = 77, P_SUBDIVISION = 78,
    };

    OrderGeneration(host::Session &session, ui::Seams &seams, TraceFile &trace);
    ~OrderGeneration();

    void setClock(GenerationClock clock) { clock_ = std::move(clock); }

    // The selection statement for the session's company and warehouse and
    // the used rows of GLO:QCL, exactly as it is sent.
    std::string selectionStatement() const;

    // The selection of the session's company, warehouse and GLO:QCL
    // counted, outside any transaction (a run selects again).
    static OrderSelectionCount countSelection(host::Session &session);

    // One run; tells the user the outcome through the seams.
    OrderGenerationResult run(const OrderGenerationOptions &options = {});

    // The tables the run's transaction writes beside the other writers;
    // it takes the orders' turn as well (takeOrderTurn).
    static const std::vector<std::string> &lockedTables();

private:
    struct Run;
    host::Session &session_;
    ui::Seams &seams_;
    TraceFile &trace_;
    GenerationClock clock_;
};

// "Ordenes de Compra Generadas " and the other outcome texts.
namespace genocp {
inline constexpr const char *kDoneText = "Ordenes de Compra Generadas ";
inline constexpr const char *kDoneCaption = "Proceso Satisfactorio";
inline constexpr const char *kFailedText = "No generadas Ordenes de Compra ";
inline constexpr const char *kFailedCaption = "Revise";
// The last line of a rolled-back run's message.
inline constexpr const char *kRolledBackText =
    "Se deshizo toda la generación: no se guardó ninguna orden ni cambio de estado";
inline constexpr const char *kBusyText = "Las tablas de Ordenes de Compra estan en uso por otro proceso.";
inline constexpr const char *kNoItemsText = "No hay Items de Cotización Disponibles";
inline constexpr const char *kNoQuotationsText = "No hay Cotizaciones Disponibles";
// The second line of the outcome: "2 órdenes de compra, 5 items, 1 línea de costo".
std::string countsLine(int orders, int items, int costLines);
// The orders a run stored, by number: "Orden de compra 0007", "Ordenes de
// compra 0007, 0008, 0009", or the first and the last of more than five.
std::string numbersLine(const std::vector<std::string> &numbers);
// The generation's security name, as its export row has it.
const std::string &processName();
// Initial trace switch of the generation (window and batch): the security
// name followed by "Debug".
const host::SystemVariable &traceVariable();
} // namespace genocp

} // namespace travo
