// One quotation of the demo walked along its whole road through the module's
// windows, offscreen, on each engine, as a buyer does it: the requests
// printed (first printing, with a criterion, to a PDF), the supplier's
// answer keyed in (header, a cost line, the items), the evaluation report,
// the award by item and then global, the orders generated, one order
// reviewed and deleted, the orders generated again. The status and the
// assignment queries are opened and read after every step, and the home
// window's work queue counts the quotation one step further on.
//
// The database is made as a newcomer makes it (travo-batch init --demo) and
// the session signs on as the host does. The windows the buyer opens from
// the menu are opened here; the windows they call run as the module calls
// them (modally, through the procedure registry) and are driven from inside
// their own event loop once they show, the host's catalogue lookups too.
// Only message boxes, the device dialog and the shell answer from the
// script.

#include "DemoWindowsTest.h"

#include "host/app/HostApp.h"
#include "host/app/WorkQueue.h"
#include "host/session/Session.h"
#include "platform/ui/Browse.h"
#include "platform/ui/ScriptedSeams.h"
#include "platform/text/Text.h"
#include "platform/ui/WindowManager.h"
#include "travo/award/BrwCTZadj.h"
#include "travo/evaluation/WinRptCTZev.h"
#include "travo/frame/Module.h"
#include "travo/orders/SlcOCPrev.h"
#include "travo/orders/WinGenOCP.h"
#include "travo/printing/WinRptCTZfmto.h"
#include "travo/queries/SlcCTZasg.h"
#include "travo/queries/SlcCTZst.h"
#include "travo/responses/BrwCTZrpt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace {

using Strings = std::vector<std::string>;

// ------------------------------------------------------------ a user's hands

QWidget *named(QWidget *top, const QString &name)
{
    for (QWidget *w : top->findChildren<QWidget *>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

template <class W>
W *named(QWidget *top, const QString &name)
{
    return qobject_cast<W *>(named(top, name));
}

// What a control shows.
QString shown(QWidget &top, const char *name)
{
    QWidget *w = named(&top, name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    ADD_FAILURE() << "no entry or label " << name;
    return {};
}

// The control with the focus.
QWidget *focused()
{
    return QApplication::focusWidget();
}

// Tab until the focus is on the control, as a user does: the Tab chain
// must reach it.
void tabTo(QWidget &top, const char *name)
{
    QWidget *target = named(&top, name);
    ASSERT_TRUE(target) << name;
    ASSERT_TRUE(target->isEnabled() && target->isVisible()) << name;
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top)) << name;
    if (!focused() || focused()->window() != &top)
        QTest::keyClick(&top, Qt::Key_Tab);
    for (int i = 0; i < 80 && focused() != target; ++i)
        QTest::keyClick(focused() ? focused() : &top, Qt::Key_Tab);
    ASSERT_EQ(focused(), target) << "Tab does not reach " << name;
}

// Types into the entry with the focus, replacing what it shows.
void typeHere(const QString &text)
{
    QWidget *w = focused();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(w)) << "the focus is not on an entry";
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
}

// Tabs to an entry, types into it and leaves it with Tab.
void type(QWidget &top, const char *name, const QString &text)
{
    tabTo(top, name);
    typeHere(text);
    QTest::keyClick(focused(), Qt::Key_Tab);
}

// Tabs to a button and presses Enter; a check box takes the space bar.
void press(QWidget &top, const char *name)
{
    tabTo(top, name);
    if (::testing::Test::HasFatalFailure())
        return;
    QTest::keyClick(focused(), qobject_cast<QCheckBox *>(focused()) ? Qt::Key_Space : Qt::Key_Return);
}

// The row chosen in a list with Home and Down.
void keyToRow(QWidget &top, ui::Browse &list, int row)
{
    QTableView *view = list.list();
    ASSERT_TRUE(view);
    ASSERT_LT(row, list.rowCount());
    tabTo(top, view->objectName().toUtf8().constData());
    QTest::keyClick(view, Qt::Key_Home);
    for (int r = 0; r < row; ++r)
        QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(list.selectedRow(), row);
}

std::string text(const db::Value &v)
{
    return std::holds_alternative<std::string>(v) ? text::clip(std::get<std::string>(v)) : std::string("?");
}

// The row of a list whose field holds the value; -1 when none.
int rowOf(ui::Browse &list, const char *field, const std::string &value)
{
    for (int r = 0; r < list.rowCount(); ++r)
        if (text(list.value(r, field)) == value)
            return r;
    return -1;
}

// The text of a PDF, as pdftotext reads it.
std::string pdfText(const std::string &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return "(pdftotext failed on " + path + ")";
    return p.readAllStandardOutput().toStdString();
}

// ------------------------------------------------------------ the road

class WindowRoadTest : public DemoWindowsTest {
protected:
    WindowRoadTest() : DemoWindowsTest("travo-window-road") {}

    void SetUp() override
    {
        DemoWindowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        seams_.runUnscripted = true;   // procedures called from windows run for real
        // A called window that nothing drives fails the test instead of hanging it.
        watchdog_.setInterval(500);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal != stuck_) {
                stuck_ = modal;
                stuckTicks_ = 0;
                return;
            }
            if (++stuckTicks_ == 20) {
                ADD_FAILURE() << "\"" << modal->windowTitle().toStdString() << "\" stayed open with nothing driving it";
                if (auto *d = qobject_cast<QDialog *>(modal))
                    d->done(QDialog::Rejected);
            }
        });
        watchdog_.start();
    }
    void TearDown() override
    {
        watchdog_.stop();
        DemoWindowsTest::TearDown();
    }

    std::string path(const char *name) const { return (batch_.dir() / name).string(); }

    // Drives the next window that opens holding the control `marker` (a
    // window another one calls, in its modal loop). Set before the action
    // that opens it; settle() after that action tells whether it came.
    void whenOpens(const char *marker, std::function<void(QWidget &)> drive)
    {
        auto p = std::make_shared<Pending>();
        p->marker = marker;
        p->drive = std::move(drive);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                p->before.insert(w);
        pending_.push_back(p);
        QTimer::singleShot(0, [this, p] { poll(p); });
    }
    void settle()
    {
        for (auto &p : pending_) {
            EXPECT_TRUE(p->done) << "no window with " << p->marker.toStdString() << " opened";
            p->done = true;
        }
        pending_.clear();
    }

    // A top window of the menu, opened as the host opens it.
    template <class W>
    std::unique_ptr<W> openMenu()
    {
        session().GlobalRequest = 0;
        auto w = std::make_unique<W>(session(), module());
        if (!w->open()) {
            ADD_FAILURE() << "the window did not open: "
                          << (seams_.messages.empty() ? std::string() : seams_.messages.back().text);
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w->window()));
        return w;
    }
    // Leaves a top window with Esc.
    template <class W>
    void leave(W &w)
    {
        QTest::keyClick(&w.window(), Qt::Key_Escape);
        EXPECT_FALSE(w.isOpen());
        w.finish();
    }

    // Where the quotation stands in the status query, opened from the menu
    // (every quotation listed, whatever selection the last window left):
    // the state in words, "(no listada)" when it is not listed.
    std::string statusShown(const std::string &nro)
    {
        std::string shown = "(no listada)";
        if (auto w = openMenu<travo::SlcCTZst>()) {
            EXPECT_EQ(w->statusText().toStdString(), "Lista: todas las cotizaciones");
            type(w->window(), "?CTZ:NRO_CTZ", QString::fromStdString(nro));
            if (text(w->quotations().selectedValue("CTZ:NRO_CTZ")) == nro)
                shown = text(w->quotations().selectedValue("LOC:STATUS"));
            leave(*w);
        }
        return shown;
    }

    struct Assignment {
        std::string state;                  // the quotation's state in words
        std::vector<std::string> flags;     // award flag of each item, in item order
        std::vector<std::string> orders;    // order number of each item's order line ("" none)
        int costLines = 0;
    };
    // What the assignment query shows of the quotation.
    Assignment assignment(const std::string &nro)
    {
        Assignment a;
        auto w = openMenu<travo::SlcCTZasg>();
        if (!w)
            return a;
        type(w->window(), "?CTZ:NRO_CTZ", QString::fromStdString(nro));
        EXPECT_EQ(text(w->quotations().selectedValue("CTZ:NRO_CTZ")), nro);
        a.state = text(w->quotations().selectedValue("LOC:STATUS"));
        a.costLines = w->costs().rowCount();
        ui::Browse &items = w->items();
        for (int r = 0; r < items.rowCount(); ++r) {
            keyToRow(w->window(), items, r);
            a.flags.push_back(text(items.value(r, "CTZI:ADJUDICADO")));
            ui::Browse &lines = w->orderLines();
            EXPECT_LE(lines.rowCount(), 1) << "one order line per item";
            a.orders.push_back(lines.rowCount() > 0 ? text(lines.value(0, "OCP:NRO_OC")) : std::string());
        }
        leave(*w);
        return a;
    }

    // The home window's work queue: quotations to print, answer, evaluate,
    // award, order, and orders to review.
    std::vector<long long> queue()
    {
        std::vector<long long> out;
        for (const std::optional<long long> &n :
             host::WorkQueue::count(session().db(), session().GLO.CIAUSR.clipped(), session().GLO.BODEGA.clipped()))
            out.push_back(n.value_or(-1));
        return out;
    }
    // The quotation moved on from one step of the queue to the next.
    void movedOn(const std::vector<long long> &before, std::size_t from, std::size_t to)
    {
        std::vector<long long> expected = before;
        --expected.at(from);
        ++expected.at(to);
        EXPECT_EQ(queue(), expected) << "from step " << from << " to step " << to;
    }

    // winclaCTZ, once it shows: the quotation-number row given the range
    // nro..nro in its form, then "Aceptar".
    void criteriaForOneQuotation(const std::string &nro)
    {
        whenOpens("?LIST1", [this, nro](QWidget &list) {
            auto *rows = named<QTableWidget>(&list, "?LIST1");
            ASSERT_TRUE(rows);
            tabTo(list, "?LIST1");
            QTest::keyClick(rows, Qt::Key_End);
            QTest::keyClick(rows, Qt::Key_Home);
            ASSERT_EQ(rows->item(rows->currentRow(), 1)->text(), "NroCotizacion");
            whenOpens("?QCL:DESDE", [nro](QWidget &form) {
                type(form, "?QCL:CNS", "1");
                tabTo(form, "?QCL:DESDE");
                typeHere(QString::fromStdString(nro));
                QTest::keyClick(focused(), Qt::Key_Tab);
                EXPECT_EQ(shown(form, "?QCL:HASTA").toStdString(), nro);
                // Enter in a field stores, as "Aceptar".
                QTest::keyClick(focused(), Qt::Key_Return);
            });
            press(list, "?BUTTON2");
            ASSERT_EQ(rows->item(rows->currentRow(), 0)->text(), "1");
            press(list, "?BUTTON3");
        });
    }

private:
    struct Pending {
        QString marker;
        std::function<void(QWidget &)> drive;
        std::set<QWidget *> before;
        bool done = false;
        int tries = 0;
    };
    void poll(const std::shared_ptr<Pending> &p)
    {
        if (p->done)
            return;
        QWidget *top = QApplication::activeModalWidget();
        if (!top || !named(top, p->marker))
            top = ui::WindowManager::activeWindow();
        if (top && !p->before.count(top) && named(top, p->marker)) {
            p->done = true;
            QPointer<QWidget> alive(top);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(top)) << "the window with " << p->marker.toStdString();
            p->drive(*top);
            if (alive && alive->isVisible()) {
                ADD_FAILURE() << "the window with " << p->marker.toStdString() << " was left open";
                QTest::keyClick(alive, Qt::Key_Escape);
            }
            return;
        }
        if (++p->tries > 2000) {   // about ten seconds
            p->done = true;
            ADD_FAILURE() << "no window with " << p->marker.toStdString() << " opened";
            return;
        }
        QTimer::singleShot(5, [this, p] { poll(p); });
    }
    std::vector<std::shared_ptr<Pending>> pending_;
    QTimer watchdog_;
    QPointer<QWidget> stuck_;
    int stuckTicks_ = 0;
};

TEST_P(WindowRoadTest, aQuotationFromPrintedToOrderedAndBackThroughTheWindows)
{
    const std::string q = "00000001";
    std::vector<long long> waiting = queue();
    ASSERT_EQ(waiting.size(), 6u);
    EXPECT_EQ(statusShown(q), "Generada");
    {
        const Assignment a = assignment(q);
        EXPECT_EQ(a.flags, (Strings{"", "", "", ""}));
        EXPECT_EQ(a.orders, (Strings{"", "", "", ""}));
    }

    // 1. Printing: first printing with the module's own layout, of this
    // quotation only, to a PDF.
    {
        auto w = openMenu<travo::WinRptCTZfmto>();
        ASSERT_TRUE(w);
        if (w->LOC.RPRFORMATO)   // the demo's default format: the standard request instead
            press(w->window(), "?LOC:RPRFORMATO");
        ASSERT_EQ(w->LOC.RPRFORMATO, 0);
        criteriaForOneQuotation(q);
        press(w->window(), "?LOC:CRITERIOS");
        settle();
        ASSERT_EQ(w->LOC.CRITERIOS, 1);
        seams_.deviceAnswers.push_back({"Disco", path("solicitud.pdf"), "", 1});
        press(w->window(), "?BUTTON4");
        EXPECT_EQ(w->lastLaunch().marked, 1);
        EXPECT_TRUE(w->isOpen()) << "the launcher stays open for the next print";
        leave(*w);
    }
    const std::string request = pdfText(path("solicitud.pdf"));
    EXPECT_NE(request.find(q), std::string::npos) << request;
    EXPECT_EQ(request.find("00000002"), std::string::npos) << "only the chosen quotation is printed";
    movedOn(waiting, 0, 1);
    waiting = queue();
    EXPECT_EQ(statusShown(q), "Impresa");
    EXPECT_EQ(assignment(q).flags, (Strings{"1", "1", "1", "1"}));

    // 2. The supplier's answer: the header with a cost line, then two of
    // the four items (the other two not offered).
    {
        auto w = openMenu<travo::BrwCTZrpt>();
        ASSERT_TRUE(w);
        type(w->window(), "?CTZ:NRO_CTZ", QString::fromStdString(q));
        ASSERT_EQ(text(w->quotations()->selectedValue("CTZ:NRO_CTZ")), q);
        EXPECT_FALSE(named(&w->window(), "?Button4")->isEnabled()) << "items wait for the header's answer";

        whenOpens("?CTZ:F_RESPUESTA", [this](QWidget &form) {
            type(form, "?CTZ:F_RESPUESTA", "20.11.2025");
            // Tab goes from field to field, past the calendar and lookup buttons.
            EXPECT_EQ(focused(), named(&form, "?CTZ:F_VALIDEZ"));
            type(form, "?CTZ:VIA", "TER");
            EXPECT_EQ(focused(), named(&form, "?CTZ:COMPRADOR"));
            type(form, "?CTZ:COMPRADOR", "JC");
            type(form, "?CTZ:FORMAPAGO", "CR30");
            // What each code names shows beside it.
            for (const char *description : {"?VIA:DESCRIPCION", "?FUN:NOMBRE", "?FPF:DESCRIPCION"})
                EXPECT_FALSE(shown(form, description).isEmpty()) << description;
            // Ctrl+Tab to the cost lines.
            QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
            ASSERT_EQ(named<QTabWidget>(&form, "?CurrentTab")->currentIndex(), 1);
            whenOpens("?CTZC:COSTO", [](QWidget &cost) {
                EXPECT_EQ(shown(cost, "?CTZC:ITEM_CTZC"), "0001");
                type(cost, "?CTZC:IMPUTACION", "FLETE-NACIONAL");
                EXPECT_EQ(focused(), named(&cost, "?CTZC:COSTO")) << "past the lookup button";
                typeHere("5000");
                QTest::keyClick(focused(), Qt::Key_Return);   // Enter in a field stores
            });
            press(form, "?Insert");
            settle();
            press(form, "?OK");
        });
        press(w->window(), "?Button5");
        settle();
        EXPECT_TRUE(seams_.messages.empty()) << seams_.messages.front().text;
        ASSERT_TRUE(named(&w->window(), "?Button4")->isEnabled());
        EXPECT_EQ(w->statusText().toStdString(), "Cotización " + q + " respondida");

        struct Offer {
            const char *item, *qty, *price, *days;
        };
        bool first = true;
        for (const Offer &o : {Offer{"0001", "40", "12000", "8"}, Offer{"0002", "20", "15000", "3"}}) {
            SCOPED_TRACE(o.item);
            const int row = rowOf(*w->items(), "CTZI:ITEM_CTZ", o.item);
            ASSERT_GE(row, 0);
            keyToRow(w->window(), *w->items(), row);
            whenOpens("?CTZI:Q_OFRECIDA", [this, o, first](QWidget &form) {
                // Field after field with Tab alone: the "..." buttons are not in the way.
                tabTo(form, "?CTZI:Q_OFRECIDA");
                typeHere(o.qty);
                QTest::keyClick(focused(), Qt::Key_Tab);
                ASSERT_EQ(focused(), named(&form, "?CTZI:UND_OFR"));
                const QString unit = shown(form, "?CTZI:UNDCIAL").trimmed();
                if (first) {
                    // F4: the units' lookup, the unit found by its code and chosen with Enter.
                    whenOpens("?Locator", [unit](QWidget &lookup) {
                        lookup.activateWindow();
                        ASSERT_TRUE(QTest::qWaitForWindowActive(&lookup));
                        ASSERT_EQ(focused(), named(&lookup, "?Locator"));
                        typeHere(unit);
                        QTest::keyClick(focused(), Qt::Key_Return);
                    });
                    QTest::keyClick(focused(), Qt::Key_F4);
                    settle();
                    // Back in the form (the offscreen screen gives it the focus back only when asked).
                    form.activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
                    ASSERT_EQ(focused(), named(&form, "?CTZI:UND_OFR")) << "the focus back in the field";
                } else {
                    typeHere(unit);
                }
                EXPECT_EQ(shown(form, "?CTZI:UND_OFR").trimmed(), unit);
                QTest::keyClick(focused(), Qt::Key_Tab);
                ASSERT_EQ(focused(), named(&form, "?CTZI:PCIO_UNT_OFR"));
                EXPECT_FALSE(shown(form, "?LOC:UND_OFR:DESCRIPCION").isEmpty()) << "the unit named";
                typeHere(o.price);
                QTest::keyClick(focused(), Qt::Key_Tab);
                ASSERT_EQ(focused(), named(&form, "?CTZI:MONEDA_OFR"));
                typeHere("COP");
                QTest::keyClick(focused(), Qt::Key_Tab);
                ASSERT_EQ(focused(), named(&form, "?CTZI:DIAS_ENTR"));
                typeHere(o.days);
                QTest::keyClick(focused(), Qt::Key_Return);   // stored
            });
            press(w->window(), "?Button4");
            settle();
            EXPECT_TRUE(seams_.messages.empty()) << seams_.messages.front().text;
            EXPECT_EQ(w->statusText().toStdString(), "Item " + std::string(o.item) + " de la cotización " + q +
                                                         " respondido, item 1 -> 2" + (first ? ", estado 1 -> 2" : ""));
            first = false;
        }
        leave(*w);
    }
    movedOn(waiting, 1, 2);
    waiting = queue();
    EXPECT_EQ(statusShown(q), "Respuesta");
    {
        const Assignment a = assignment(q);
        EXPECT_EQ(a.flags, (Strings{"2", "2", "1", "1"}));
        EXPECT_EQ(a.costLines, 1);
    }

    // 3. Evaluation of this quotation, picked in the lookup, the report to a PDF.
    {
        auto w = openMenu<travo::WinRptCTZev>();
        ASSERT_TRUE(w);
        // "..." of Desde: the status query as a lookup of the answered
        // quotations; the one found by its number is chosen for both bounds.
        whenOpens("?SELECT:2", [q](QWidget &lookup) {
            type(lookup, "?CTZ:NRO_CTZ", QString::fromStdString(q));
            // Enter on the list chooses its row.
            tabTo(lookup, "?BROWSE:1");
            QTest::keyClick(focused(), Qt::Key_Return);
        });
        tabTo(w->window(), "?GLO:NRO_D");
        QTest::keyClick(focused(), Qt::Key_F4);
        settle();
        EXPECT_EQ(w->window().focusWidget(), named(&w->window(), "?GLO:NRO_D")) << "the focus back in the field";
        EXPECT_EQ(shown(w->window(), "?GLO:NRO_D").toStdString(), q);
        EXPECT_EQ(shown(w->window(), "?GLO:NRO_H").toStdString(), q);
        seams_.deviceAnswers.push_back({"Disco", path("evaluacion.pdf"), "", 1});
        press(w->window(), "?BUTTON4");
        EXPECT_FALSE(w->isOpen()) << "the launcher closes after the report";
        w->finish();
    }
    const std::string evaluation = pdfText(path("evaluacion.pdf"));
    EXPECT_NE(evaluation.find(q), std::string::npos) << evaluation;
    movedOn(waiting, 2, 3);
    waiting = queue();
    EXPECT_EQ(statusShown(q), "Evaluada");
    EXPECT_EQ(assignment(q).flags, (Strings{"3", "3", "1", "1"}));

    // 4. Award: the first item alone, then the whole quotation.
    {
        auto w = openMenu<travo::BrwCTZadj>();
        ASSERT_TRUE(w);
        type(w->window(), "?CTZ:NRO_CTZ", QString::fromStdString(q));
        ASSERT_EQ(text(w->quotations()->selectedValue("CTZ:NRO_CTZ")), q);
        keyToRow(w->window(), *w->items(), rowOf(*w->items(), "CTZI:ITEM_CTZ", "0001"));
        whenOpens("?LOC:TIPADJ", [](QWidget &confirm) { press(confirm, "?BUTTON2"); });
        press(w->window(), "?BUTTON4");
        settle();
        EXPECT_EQ(w->statusText().toStdString(), "Cotización " + q + ": 1 item adjudicado, estado 3 -> 4");
        EXPECT_EQ(text(w->items()->value(rowOf(*w->items(), "CTZI:ITEM_CTZ", "0001"), "CTZI:ADJUDICADO")), "4");
        EXPECT_EQ(text(w->items()->value(rowOf(*w->items(), "CTZI:ITEM_CTZ", "0002"), "CTZI:ADJUDICADO")), "3");
        EXPECT_EQ(text(w->quotations()->selectedValue("CTZ:STATUS")), "4");

        whenOpens("?LOC:TIPADJ", [](QWidget &confirm) { press(confirm, "?BUTTON2"); });
        press(w->window(), "?BUTTON5");
        settle();
        EXPECT_EQ(w->statusText().toStdString(), "Cotización " + q + ": 1 item adjudicado, estado 4 -> 4");
        leave(*w);
    }
    movedOn(waiting, 3, 4);
    waiting = queue();
    EXPECT_EQ(statusShown(q), "Adjudicada");
    EXPECT_EQ(assignment(q).flags, (Strings{"4", "4", "1", "1"}));

    // 5. The orders of this quotation generated.
    auto generate = [&] {
        auto w = openMenu<travo::WinGenOCP>();
        ASSERT_TRUE(w);
        w->setTracePath(path("generacion.txt"));
        criteriaForOneQuotation(q);
        press(w->window(), "?LOC:CRITERIOS");
        settle();
        // Asked first: Cancelar stores nothing and the window stays.
        const std::vector<long long> before = queue();
        seams_.clearRecord();
        seams_.answers = {ui::Cancel};
        press(w->window(), "?Button4");
        ASSERT_EQ(seams_.messages.size(), 1u);
        EXPECT_EQ(seams_.messages[0].buttons, ui::Ok | ui::Cancel);
        EXPECT_TRUE(w->isOpen());
        EXPECT_FALSE(w->result());
        EXPECT_EQ(queue(), before) << "Cancelar stored nothing";
        // Enter again, on "Aceptar", and the question's Aceptar.
        seams_.clearRecord();
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_FALSE(w->isOpen());
        w->finish();
        ASSERT_TRUE(w->result());
        EXPECT_TRUE(w->result()->committed());
        ASSERT_EQ(seams_.messages.size(), 2u) << "asked, then told";
        EXPECT_EQ(seams_.messages.front().text,
                  "Se generarán las órdenes de compra de 2 items adjudicados de 1 cotización|con los criterios:|"
                  "   NroCotizacion: " + q + "||¿Generar las órdenes de compra?");
        EXPECT_EQ(seams_.messages.back().text,
                  "Ordenes de Compra Generadas |1 orden de compra, 2 items, 1 línea de costo|Orden de compra " +
                      w->result()->firstOrderNumber);
    };
    generate();
    movedOn(waiting, 4, 5);   // one order more to review
    waiting = queue();
    EXPECT_EQ(statusShown(q), "Con Orden");
    const Assignment ordered = assignment(q);
    EXPECT_EQ(ordered.flags, (Strings{"5", "5", "1", "1"}));
    ASSERT_EQ(ordered.orders.size(), 4u);
    ASSERT_FALSE(ordered.orders[0].empty());
    EXPECT_EQ(ordered.orders[0], ordered.orders[1]) << "one supplier, one order";
    EXPECT_EQ(ordered.orders[2], "") << "an item not offered is not ordered";

    // 6. Review: the order found and deleted; its items go back to awarded.
    {
        auto w = openMenu<travo::SlcOCPrev>();
        ASSERT_TRUE(w);
        ui::Browse &orders = w->list(travo::SlcOCPrev::Orders);
        const int row = rowOf(orders, "OCP:NRO_OC", ordered.orders[0]);
        ASSERT_GE(row, 0) << "the new order is listed for review";
        keyToRow(w->window(), orders, row);
        EXPECT_EQ(w->list(travo::SlcOCPrev::Items).rowCount(), 2);
        const int listed = orders.rowCount();
        seams_.clearRecord();
        // Enter on "Borrar", Enter on the confirmation's default OK, then
        // Enter again: one order deleted, not the next one too.
        press(w->window(), "?Button4");
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_TRUE(w->lastDeletion());
        EXPECT_TRUE(w->lastDeletion()->deleted()) << w->lastDeletion()->error;
        ASSERT_EQ(seams_.messages.size(), 1u) << "asked once";
        EXPECT_EQ(seams_.messages[0].defaultButton, ui::Ok);
        EXPECT_EQ(rowOf(orders, "OCP:NRO_OC", ordered.orders[0]), -1);
        EXPECT_EQ(orders.rowCount(), listed - 1);
        EXPECT_EQ(w->statusText().toStdString(), "Orden de compra " + ordered.orders[0] +
                                                     " borrada: 2 items, 1 línea de costo; 2 items de cotización "
                                                     "vuelven a adjudicado");
        leave(*w);
    }
    movedOn(waiting, 5, 4);
    waiting = queue();
    EXPECT_EQ(statusShown(q), "Adjudicada");
    {
        const Assignment a = assignment(q);
        EXPECT_EQ(a.flags, (Strings{"4", "4", "1", "1"}));
        EXPECT_EQ(a.orders, (Strings{"", "", "", ""}));
    }

    // 7. Generated again: a new order.
    generate();
    movedOn(waiting, 4, 5);
    EXPECT_EQ(statusShown(q), "Con Orden");
    const Assignment again = assignment(q);
    EXPECT_EQ(again.flags, (Strings{"5", "5", "1", "1"}));
    ASSERT_EQ(again.orders.size(), 4u);
    EXPECT_FALSE(again.orders[0].empty());
    EXPECT_NE(again.orders[0], ordered.orders[0]);
    EXPECT_EQ(again.orders[0], again.orders[1]);
}

TRAVO_INSTANTIATE_DB_TESTS(WindowRoadTest);

} // namespace
