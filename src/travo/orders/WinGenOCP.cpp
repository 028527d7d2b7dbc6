/*
 * Asks for the trace switch and optional criteria, then runs one generation of purchase orders and
 * closes. prepare() turns the window away when there is nothing to order from, and ready() starts
 * with an empty criteria queue. Ticking the criteria box opens the criteria window, which works on
 * the session's GLO.QCL; the confirmation text is built from that same queue. "Aceptar" passes
 * through the criteria check and the confirmation before generate() hands the options and trace
 * file to OrderGeneration. Progress travels through GLO.TREG to the bar, and the outcome stays in
 * result_.
 */
#include "travo/orders/WinGenOCP.h"

#include "host/sql/SqlLibrary.h"
#include "platform/text/Picture.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/criteria/winclaCTZ.h"
#include "travo/frame/Module.h"
#include "travo/orders/TraceViewer.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace travo {

const char *const WinGenOCP::kNoCriteriaText =
    "No Indico Clasificacion|Indique un criterio o quite la marca de \"Utiliza Criterios ?\"";
const char *const WinGenOCP::kNoCriteriaCaption = "Generacion de Ordenes de Compra";
const char *const WinGenOCP::kConfirmCaption = "Generacion de Ordenes de Compra";

// With 1 item and 2 quotations the text reads "1 item adjudicado de 2 cotizaciones"; when the
// count could not be made, the numbers are left out and the question is still asked.
std::string WinGenOCP::confirmationText(const OrderSelectionCount &n, const CriteriaQueue &criteria)
{
    std::string t;
    if (!n.counted)
        t = "Se generarán las órdenes de compra de los items adjudicados";
    else
        t = "Se generarán las órdenes de compra de " + std::to_string(n.items) +
            (n.items == 1 ? " item adjudicado" : " items adjudicados") + " de " + std::to_string(n.quotations) +
            (n.quotations == 1 ? " cotización" : " cotizaciones");
    std::string used;
    for (const host::QCLRow &row : criteria)
        if (isUsed(row)) {
            // A range whose ends are equal is shown as one value, otherwise as "from a to". Rows
            // not in use are skipped, and if none is used the text says that all awarded
            // quotations of the warehouse are included.
            const std::string from = row.DESDE.clipped(), to = row.HASTA.clipped();
            used += "|   " + row.CLASIFICA.clipped() + ": " + (from == to ? from : from + " a " + to);
        }
    t += used.empty() ? "|de todas las cotizaciones adjudicadas de la bodega" : "|con los criterios:" + used;
    return t + "||¿Generar las órdenes de compra?";
}

WinGenOCP::WinGenOCP(host::Session &s, Module &m) : Procedure(s, m) {}

// Items are checked before quotations, so when both are lacking only the message about items
// appears. Returning false refuses the window.
bool WinGenOCP::prepare()
{
    host::Session &s = session();
    if (!s.Access.CTZI.hasRows()) {
        seams().message("No hay Items de Cotización Disponibles", "",
                        ui::Icon::Question);
        return false;
    }
    if (!s.Access.CTZ.hasRows()) {
        seams().message("No hay Cotizaciones Disponibles", "", ui::Icon::Question);
        return false;
    }
    // The setting arrives as text, is read through the one-digit picture and narrowed to a byte.
    // generate() treats any value other than 0 as on.
    LOC.DEBUG = uint8_t(int64_t(text::deformat(
        host::LEERVSV(s, genocp::traceVariable()), "@n1")));
    return true;
}

void WinGenOCP::buildWindow()
{
    QDialog &w = window();
    w.setWindowTitle("Generacion de Ordenes de Compra");
    auto *outer = new QVBoxLayout(&w);
    outer->addWidget(add(new QLabel(QString::fromStdString("Visualizar con ===> " + std::string(genocp::traceVariable().name)), &w), "?STRING1"));
    auto *form = new QFormLayout;
    outer->addLayout(form);
    addEntry(form, "", "?LOC:DEBUG", ui::fieldOf(LOC.DEBUG), "@n1")->setMaximumWidth(40);
    auto *checks = new QHBoxLayout;
    addCheck(checks, "Utiliza Criterios ?", "?LOC:CRITERIOS", LOC.CRITERIOS);
    outer->addLayout(checks);
    auto *progress = add(new QProgressBar(&w), "?GLO:TREG");
    progress->setRange(0, 100);
    // Starts from the current GLO.TREG and not from zero; generate() keeps both in step during the
    // run.
    progress->setValue(int(session().GLO.TREG));
    outer->addWidget(progress);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Aceptar", "?Button4");
    addButton(buttons, "Salir", "?Close");
    outer->addLayout(buttons);
    w.setMinimumWidth(380);
}

void WinGenOCP::ready()
{
    // The queue lives in the session, so criteria left from earlier use would otherwise narrow
    // this run without having been chosen here.
    session().GLO.QCL.clear();
    module().STATUS = "4";
}

// Three results are possible: box cleared, criteria cancelled, or criteria window completed. The
// first two leave the queue empty and the box unticked, which means a run over everything; the
// third can still lack a used criterion, and "Aceptar" then refuses to go on.
void WinGenOCP::criteriaChanged()
{
    host::Session &s = session();
    module().STATUS = "4";
    if (!LOC.CRITERIOS) {
        // Criteria confirmed earlier no longer apply once the box is cleared.
        s.GLO.QCL.clear();
        return;
    }
    const int response = winclaCTZ::runFor(*this);
    setResponse(response);
    if (response != ui::RequestCompleted) {
        s.GLO.QCL.clear();
        seams().message("Proceso no Continuado ", "Cancelado en Clasificacion", ui::Icon::Information);
        select("?LOC:CRITERIOS");
        // Cleared before display(), which brings the box on screen in line with the variable.
        LOC.CRITERIOS = 0;
        module().STATUS = "4";
        display();
        return;
    }
    if (!anyUsed(s.GLO.QCL)) {
        // The criteria window closed without a criterion ("No Indico
        // Clasificacion"): the box stays ticked and the run waits for one,
        // rather than the narrowing asked for becoming every quotation.
        select("?LOC:CRITERIOS");
        display();
        return;
    }
    display();
}

bool WinGenOCP::confirmed()
{
    const OrderSelectionCount n = OrderGeneration::countSelection(session());
    const ui::Button b = seams().message(confirmationText(n, session().GLO.QCL), kConfirmCaption, ui::Icon::Question,
                                         ui::Ok | ui::Cancel, ui::Ok);
    // Only Ok starts the run; any other answer counts as a refusal.
    if (b == ui::Ok)
        return true;
    // Nothing ran: the window stays for other criteria or "Salir".
    select("?Button4");
    return false;
}

void WinGenOCP::generate()
{
    // Takes over what was typed in the window, so that LOC.DEBUG below is the current entry.
    update();
    TraceFile trace(tracePath_.empty() ? TraceFile::defaultPath(session()) : tracePath_);
    // Without a desktop program for text files the trace shows in our own viewer.
    trace.setViewer([this](const std::filesystem::path &p) { return TraceViewer::view(&window(), p); });
    OrderGeneration generation(session(), seams(), trace);
    // Works on a copy, so options_ stays as the caller set it. The window's switch replaces its
    // trace setting whatever that was.
    OrderGenerationOptions opt = options_;
    opt.trace = LOC.DEBUG != 0;
    // The bar shows GLO:TREG, which follows the run.
    opt.progress = [this, outer = options_.progress](int percent) {
        session().GLO.TREG = percent;
        if (auto *bar = control<QProgressBar>("?GLO:TREG")) {
            bar->setValue(percent);
            // repaint() draws at once. The run keeps control until it returns, so an ordinary
            // update would wait for the event loop.
            bar->repaint();
        }
        if (outer)
            outer(percent);
    };
    result_ = generation.run(opt);
}

ui::Level WinGenOCP::TakeAccepted(const ui::Event &e)
{
    if (e.is("?LOC:CRITERIOS")) {
        criteriaChanged();
        return ui::Level::Notify;
    }
    if (e.is("?Button4")) {
        // The check box and entries are read back before the test, which must judge what the
        // window shows now.
        update();
        if (LOC.CRITERIOS && !anyUsed(session().GLO.QCL)) {
            seams().message(kNoCriteriaText, kNoCriteriaCaption, ui::Icon::Exclamation);
            select("?LOC:CRITERIOS");
            return ui::Level::Notify;
        }
        if (!confirmed())
            return ui::Level::Notify;
        // The window closes whatever the outcome; callers find it in result().
        generate();
        close();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(WinGenOCP)

} // namespace travo
