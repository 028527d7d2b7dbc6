// README's "Comparar y adjudicar" by keys alone on the demo: the award
// browse's Comparar on its first quotation, the best of every article
// chosen, awarded after asking, the comparison closed; the browse shows
// the award. The comparison runs modally as the browse calls it and is
// driven from inside its own loop.

#include "DemoWindowsTest.h"

#include "platform/ui/WindowManager.h"
#include "travo/award/BrwCTZadj.h"
#include "travo/comparison/ComparisonModel.h"
#include "travo/comparison/WinCTZcmp.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The comparison blocks the code that opens it, so its steps are queued on timers beforehand and
// run from its event loop.
class CompareRoadTest : public DemoWindowsTest {
protected:
    CompareRoadTest() : DemoWindowsTest("travo-compare-road") {}

    void SetUp() override
    {
        DemoWindowsTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it has
        // to be checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        seams_.runUnscripted = true;   // the comparison runs for real
    }
    // Drives the window titled `title` once it is the active one; gives up after about ten seconds.
    void whenOpens(const QString &title, std::function<void(QWidget &)> drive)
    {
        // Counter and closure live on the heap because the polling goes on after whenOpens() has
        // returned.
        auto tries = std::make_shared<int>(0);
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [=] {
            QWidget *top = ui::WindowManager::activeWindow();
            if (top && top->windowTitle() == title && top->isVisible()) {
                // The driver may close and destroy the window, and the QPointer then turns null
                // instead of dangling.
                QPointer<QWidget> alive(top);
                EXPECT_TRUE(QTest::qWaitForWindowExposed(top));
                drive(*top);
                if (alive && alive->isVisible()) {
                    ADD_FAILURE() << title.toStdString() << " was left open";
                    // Closing a window the driver left open lets its modal loop end, so the test
                    // fails rather than hangs.
                    QTest::keyClick(alive, Qt::Key_Escape);
                }
                return;
            }
            // 2000 tries at 5 ms apart make the ten seconds.
            if (++*tries > 2000) {
                ADD_FAILURE() << "no window " << title.toStdString() << " opened";
                return;
            }
            QTimer::singleShot(5, *poll);
        };
        // Nothing is polled until an event loop runs, so this must be called before the key that
        // opens the window.
        QTimer::singleShot(0, *poll);
    }
    // Sends the shortcut to whichever widget has the focus, then processes events until done()
    // holds or five seconds pass.
    static void alt(QWidget &w, int key, const std::function<bool()> &done)
    {
        QTest::keyClick(w.focusWidget(), Qt::Key(key), Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor(done, 5000));
    }
    // Joins the award flags of the quotation's items in item order, read from the database rather
    // than the browse: four items flagged 3 give "3333".
    std::string flags(const std::string &nro)
    {
        std::string out;
        auto c = session().db().query(
            "SELECT CTZI.ADJUDICADO FROM CTZI JOIN CTZ ON CTZ.CNSCTZ = CTZI.CNSCTZ WHERE CTZ.NRO_CTZ = ? "
            "ORDER BY CTZI.ITEM_CTZ",
            {nro});
        while (c && c->next())
            out += c->text(0);
        return out;
    }
};

TEST_P(CompareRoadTest, theDemosRequisitionComparedChosenAndAwardedByKeys)
{
    travo::BrwCTZadj browse(session(), module());
    ASSERT_TRUE(browse.open());
    browse.window().show();
    browse.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browse.window()));
    ASSERT_EQ(browse.quotations()->selectedRow(), 0);
    EXPECT_EQ(flags("00000008"), "3333");

    // Set as the driver's last step. A failed ASSERT inside the lambda leaves only the lambda, so
    // this flag is what shows that the steps ran to the end.
    bool driven = false;
    whenOpens(QString::fromUtf8("Comparación de ofertas"), [&](QWidget &w) {
        auto *offers = w.findChild<QTableView *>("?LIST");
        ASSERT_TRUE(offers);
        EXPECT_EQ(w.focusWidget(), offers);
        auto *model = offers->model();
        // One column per offer follows the article columns, so two offers are compared; the
        // second, at ArticleColumns + 1, belongs to quotation 00000009.
        EXPECT_EQ(model->columnCount(), travo::ComparisonModel::ArticleColumns + 2);
        EXPECT_TRUE(model->headerData(travo::ComparisonModel::ArticleColumns + 1, Qt::Horizontal)
                        .toString()
                        .startsWith(QString::fromUtf8("Importadora Pacífico S.A.\n00000009")));
        EXPECT_TRUE(model->index(1, travo::ComparisonModel::ArticleColumns).data().toString().endsWith(" parcial"));
        auto *status = w.findChild<QLabel *>("?STATUS");
        alt(w, Qt::Key_E, [&] { return status->text().startsWith(QString::fromUtf8("4 de 4 artículos elegidos")); });
        // The answer is queued before Return is pressed, because the award asks its question while
        // that key is being handled.
        seams_.answers.push_back(ui::Yes);
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        // The question is last but one, since another message follows it once the award is made.
        EXPECT_EQ(seams_.messages.at(seams_.messages.size() - 2).text,
                  "¿Adjudicar 4 items de 1 cotización?|Las otras ofertas de esos artículos se desadjudican.");
        EXPECT_EQ(status->text().toStdString(), "4 items de 1 cotización adjudicados (00000008); 1 cotización pasa a Adjudicada");
        QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
        driven = true;
    });
    // The driver is already queued, so it can work the comparison while this key press is still
    // being handled.
    QTest::keyClick(browse.window().focusWidget(), Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return driven; }, 15000));
    EXPECT_EQ(flags("00000008"), "4444");
    // The competing quotation keeps its flags: its items were not awarded, so awarding 00000008
    // leaves them at 3.
    EXPECT_EQ(flags("00000009"), "3333");
    EXPECT_EQ(browse.statusText().toStdString(), "Comparación de la Cotización 00000008 cerrada, listas leídas de nuevo");
    // Read from the browse's own row, this checks that the list was refreshed after the comparison
    // closed, not just that the database changed.
    EXPECT_EQ(std::get<std::string>(browse.quotations()->selectedValue("CTZ:STATUS")), "4");
    browse.close(ui::RequestCompleted);
    browse.finish();
}

TRAVO_INSTANTIATE_DB_TESTS(CompareRoadTest);

} // namespace
