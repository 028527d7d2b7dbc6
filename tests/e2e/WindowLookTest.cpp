// How the module's windows look alike, on the demo database: the buttons
// that end a window stand in one order in all of them.

#include "DemoWindowsTest.h"

#include "host/app/HostApp.h"
#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/award/BrwCTZadj.h"
#include "travo/criteria/winclaCTZ.h"
#include "travo/evaluation/WinRptCTZev.h"
#include "travo/frame/Module.h"
#include "travo/orders/SlcOCPrev.h"
#include "travo/orders/WinGenOCP.h"
#include "travo/printing/WinRptCTZfmto.h"
#include "travo/queries/SlcCTZasg.h"
#include "travo/queries/SlcCTZst.h"
#include "travo/rates/BrwTasa.h"
#include "travo/responses/BrwCTZrpt.h"

#include <QPushButton>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

class WindowLookTest : public DemoWindowsTest {
protected:
    WindowLookTest() : DemoWindowsTest("travo-window-look") {}
};

// The place of a closing button in a row: the one that goes on first
// ("Aceptar", a lookup's "Seleccionar"), then the one that leaves
// ("Cancelar", "Salir"), then "Ayuda".
int rank(QString text)
{
    text.remove('&');
    text = text.trimmed();
    if (text == "Aceptar" || text == "Seleccionar")
        return 0;
    if (text == "Cancelar" || text == "Salir")
        return 1;
    if (text == "Ayuda")
        return 2;
    return -1;
}

// "Salir Ayuda" for the closing buttons of one row, left to right; a row
// out of that order fails.
void expectButtonOrder(QDialog &window)
{
    std::map<int, std::map<int, std::pair<int, QString>>> rows;   // y -> x -> (rank, text)
    for (QPushButton *b : window.findChildren<QPushButton *>()) {
        const int r = rank(b->text());
        if (r < 0 || !b->isVisible())
            continue;
        const QPoint at = b->mapTo(&window, QPoint(0, 0));
        rows[at.y()][at.x()] = {r, b->text()};
    }
    for (const auto &[y, row] : rows) {
        QString seen;
        int last = -1;
        bool ordered = true;
        for (const auto &[x, button] : row) {
            seen += button.second + " ";
            ordered = ordered && button.first > last;
            last = button.first;
        }
        EXPECT_TRUE(ordered) << window.windowTitle().toStdString() << ": " << seen.toStdString();
    }
}

TEST_P(WindowLookTest, theClosingButtonsStandInOneOrderInEveryWindow)
{
    using Open = std::function<std::unique_ptr<travo::Procedure>()>;
    auto make = [this]<class W>() -> Open {
        return [this] { return std::make_unique<W>(session(), module()); };
    };
    const std::pair<const char *, Open> windows[] = {
        {"WinRptCTZfmto", make.template operator()<travo::WinRptCTZfmto>()},
        {"WinRptCTZev", make.template operator()<travo::WinRptCTZev>()},
        {"WinGenOCP", make.template operator()<travo::WinGenOCP>()},
        {"BrwCTZadj", make.template operator()<travo::BrwCTZadj>()},
        {"BrwCTZrpt", make.template operator()<travo::BrwCTZrpt>()},
        {"SlcOCPrev", make.template operator()<travo::SlcOCPrev>()},
        {"SlcCTZst", make.template operator()<travo::SlcCTZst>()},
        {"SlcCTZasg", make.template operator()<travo::SlcCTZasg>()},
        {"winclaCTZ", make.template operator()<travo::winclaCTZ>()},
        {"BrwTasa", make.template operator()<travo::BrwTasa>()},
    };
    for (const auto &[name, open] : windows) {
        SCOPED_TRACE(name);
        session().GlobalRequest = 0;
        std::unique_ptr<travo::Procedure> w = open();
        ASSERT_TRUE(w->open());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w->window()));
        expectButtonOrder(w->window());
        w->finish();
    }
}

TRAVO_INSTANTIATE_DB_TESTS(WindowLookTest);

} // namespace
