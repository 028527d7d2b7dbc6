/*
 * Drives a real ui::WindowManager through synthetic keys, clicks and timers, and checks which
 * events, field values and responses come out. TestWindow builds its controls in Init(), logs
 * events in TakeEvent() before the base handles them, and closes as completed when ?Button4 is
 * accepted. The fixture's window w serves the simple cases; tests that need another set-up or
 * several windows make their own seams and TestWindow. A window runs once, and Init() reads the
 * flags openIt, withLookup and aceptar, so they have to be set before open() or Run().
 */
#include "platform/ui/FocusRing.h"
#include "platform/ui/QtSeams.h"
#include "platform/ui/ScriptedSeams.h"
#include "platform/ui/WindowManager.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A small window: an entry bound to a text, a number and a date, a check
// box, two tabs and two buttons; it records the events it gets.
class TestWindow : public ui::WindowManager {
public:
    explicit TestWindow(ui::Seams &seams) : ui::WindowManager(seams) {}

    // Bound with the picture @s16, so the entry lets the user type at most 16 characters;
    // displayFormatsAndUpdateReadsBack checks that limit.
    text::CString<17> NRO;
    double COSTO = 0;
    int32_t FECHA = 0;
    uint8_t DEBUG = 0;
    std::vector<ui::Event> events;
    // Counts calls of Kill(). The tests expect exactly one per window, also when finish() follows
    // a close or the window never opened.
    int kills = 0;
    // When false, Init() returns without calling openWindow(): open() then reports false, yet
    // Kill() still runs.
    bool openIt = true;
    bool withLookup = false;   // a "..." lookup button for ?CTZ:NRO_CTZ
    // Text of ?Button4. The default button is found by this text: "Aceptar" and "&Aceptar" both
    // take Enter, while with "Grabar" Enter does nothing unless setDefaultControl() names the
    // button.
    QString aceptar = "&Aceptar";

    ui::Level Init() override
    {
        ui::WindowManager::Init();
        auto *layout = new QVBoxLayout(&window());
        auto *form = new QFormLayout;
        layout->addLayout(form);
        addEntry(form, "Nro. :", "?CTZ:NRO_CTZ", ui::fieldOf(NRO), "@s16");
        if (withLookup) {
            // The button is made without a layout because addRow() places it. Its row lies between
            // two entries, so the lookup test can tell whether Tab skips it.
            form->addRow(addButton(nullptr, "...", "?CallLookup"));
            setLookupButton("?CTZ:NRO_CTZ", "?CallLookup");
        }
        addEntry(form, "Costo :", "?CTZC:COSTO", ui::fieldOf(COSTO), "@n-12.2");
        addEntry(form, "Fecha :", "?LOC:FECHA", ui::fieldOf(FECHA, file::Type::Date), "@d6.");
        auto *row = new QHBoxLayout;
        layout->addLayout(row);
        addCheck(row, "Debug", "?LOC:DEBUG", DEBUG);
        // The pages are registered under names of their own, so hide() and select() can address a
        // single page. ?TAB3 is added second and so has index 1, which the tests count on.
        auto *tabs = add(new QTabWidget(&window()), "?CURRENTTAB");
        tabs->addTab(add(new QWidget, "?TAB1"), "Por Nro Cotizacion");
        tabs->addTab(add(new QWidget, "?TAB3"), "Por Proveedor");
        layout->addWidget(tabs);
        addButton(row, aceptar, "?Button4");
        addButton(row, "Salir", "?Close");
        // The list is created last and ends the Tab chain: Tab from it wraps round to
        // ?CTZ:NRO_CTZ, as tabLeavesAListAndTheFocusIsRinged expects.
        auto *list = add(new QTableWidget(3, 2, &window()), "?LIST1");
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                list->setItem(r, c, new QTableWidgetItem(QString("%1,%2").arg(r).arg(c)));
        layout->addWidget(list);
        if (openIt)
            openWindow();
        // Only Alt+F11 is alerted here; alertedKeysBecomeAlertEvents relies on Alt+F12 giving no
        // event until it is alerted too.
        alert(ui::Key::AltF11);
        return ui::Level::Benign;
    }
    ui::Level Kill() override
    {
        ++kills;
        return ui::WindowManager::Kill();
    }
    ui::Level TakeEvent(const ui::Event &e) override
    {
        // Logged before the base acts on it, so an event that closes the window is recorded as
        // well, and the order in the vector is the order of arrival.
        events.push_back(e);
        return ui::WindowManager::TakeEvent(e);
    }
    ui::Level TakeAccepted(const ui::Event &e) override
    {
        // Closes with RequestCompleted and does not pass the event on. Other accepted controls,
        // ?Close among them, go to the base class, which does the cancelling.
        if (e.is("?Button4")) {
            close(ui::RequestCompleted);
            return ui::Level::Notify;
        }
        return ui::WindowManager::TakeAccepted(e);
    }
    // Counts the logged events of one kind. An empty name matches whatever control the event
    // belongs to; otherwise e.is() compares the name. The condition is added as 0 or 1.
    int count(ui::EventKind kind, std::string_view name = {}) const
    {
        int n = 0;
        for (const ui::Event &e : events)
            n += e.kind == kind && (name.empty() || e.is(name));
        return n;
    }
};

class WindowManagerTest : public ::testing::Test {
protected:
    ui::ScriptedSeams seams;
    // Declared after seams, which it is built on: members are destroyed in reverse order, so the
    // seams outlive the window.
    TestWindow w{seams};
    // Opens w without blocking, unlike Run(), so that the test body can go on and drive it. The
    // window is activated and exposed before keys are sent to it.
    void openShown()
    {
        ASSERT_TRUE(w.open());
        w.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window()));
    }
};

TEST_F(WindowManagerTest, findsControlsByNameWhateverTheCase)
{
    openShown();
    EXPECT_EQ(w.control("?ctz:nro_ctz"), w.control("?CTZ:NRO_CTZ"));
    ASSERT_NE(w.control("?ctz:nro_ctz"), nullptr);
    EXPECT_EQ(w.control("?CTZ:NRO_CTZ")->objectName(), "?CTZ:NRO_CTZ");
    // Init() registers no such name itself: addEntry() adds this control next to the entry, under
    // the entry's name plus ":PROMPT".
    EXPECT_NE(w.control("?CTZ:NRO_CTZ:PROMPT"), nullptr);
    EXPECT_EQ(w.control("?nothing"), nullptr);
    // An unknown name is reported by a false result, and the window stays usable.
    EXPECT_FALSE(w.hide("?nothing"));
    EXPECT_EQ(w.count(ui::EventKind::OpenWindow), 1);
}

TEST_F(WindowManagerTest, hidesDisablesAndShowsAgain)
{
    openShown();
    EXPECT_FALSE(w.isHidden("?Button4"));
    EXPECT_TRUE(w.hide("?button4"));
    EXPECT_TRUE(w.isHidden("?Button4"));
    EXPECT_FALSE(w.control("?Button4")->isVisible());
    EXPECT_TRUE(w.unhide("?Button4"));
    EXPECT_FALSE(w.isHidden("?Button4"));
    EXPECT_TRUE(w.disable("?loc:debug"));
    EXPECT_TRUE(w.isDisabled("?LOC:DEBUG"));
    EXPECT_FALSE(w.control("?LOC:DEBUG")->isEnabled());
    EXPECT_TRUE(w.enable("?LOC:DEBUG"));
    EXPECT_FALSE(w.isDisabled("?LOC:DEBUG"));

    // A tab page is hidden as a tab and selected as the current tab.
    auto *tabs = w.control<QTabWidget>("?CURRENTTAB");
    EXPECT_TRUE(w.hide("?TAB3"));
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_TRUE(w.isHidden("?TAB3"));
    EXPECT_TRUE(w.unhide("?TAB3"));
    EXPECT_TRUE(w.select("?TAB3"));
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The event is named after the tab control, not the page. Hiding and showing ?TAB3 while the
    // first page was current gave no event, so the single one comes from select().
    EXPECT_EQ(w.count(ui::EventKind::NewSelection, "?CURRENTTAB"), 1);
}

TEST_F(WindowManagerTest, displayFormatsAndUpdateReadsBack)
{
    // The fields are set before the window opens and display() carries them to the controls:
    // 1234.5 under @n-12.2 reads "1,234.50". Later update() goes the other way, and "-2,000.25"
    // becomes -2000.25 with its grouping comma dropped.
    w.NRO = "CT-0001";
    w.COSTO = 1234.5;
    w.FECHA = 80000;   // some day
    w.DEBUG = 1;
    openShown();
    w.display();
    EXPECT_EQ(w.text("?CTZ:NRO_CTZ"), "CT-0001");
    EXPECT_EQ(w.text("?CTZC:COSTO"), "1,234.50");
    // Only the length is checked, ten characters as in "18.12.2026", so the test does not depend
    // on which day the number means.
    EXPECT_EQ(w.text("?LOC:FECHA").size(), 10);
    EXPECT_TRUE(w.control<QCheckBox>("?LOC:DEBUG")->isChecked());
    EXPECT_EQ(w.control<QLineEdit>("?CTZ:NRO_CTZ")->maxLength(), 16);

    w.control<QLineEdit>("?CTZ:NRO_CTZ")->setText("CT-0002");
    w.control<QLineEdit>("?CTZC:COSTO")->setText("-2,000.25");
    w.control<QLineEdit>("?LOC:FECHA")->setText("18.12.2026");
    w.control<QCheckBox>("?LOC:DEBUG")->setChecked(false);
    w.update();
    EXPECT_EQ(w.NRO, "CT-0002");
    EXPECT_DOUBLE_EQ(w.COSTO, -2000.25);
    EXPECT_EQ(w.text("?LOC:FECHA"), "18.12.2026");
    // Writes the entry again from FECHA. The same text coming back proves that update() stored the
    // right day in the number, which the untouched entry could not show.
    w.display("?LOC:FECHA");
    EXPECT_EQ(w.text("?LOC:FECHA"), "18.12.2026");
    EXPECT_EQ(w.DEBUG, 0);
}

TEST_F(WindowManagerTest, acceptedEntryUpdatesItsFieldFirst)
{
    openShown();
    auto *entry = w.control<QLineEdit>("?CTZ:NRO_CTZ");
    entry->setFocus();
    QTest::keyClicks(entry, "AB12");
    // Leaving the entry with Tab is what accepts it. NRO is filled without a call of update(), and
    // the window stays open.
    QTest::keyClick(entry, Qt::Key_Tab);
    EXPECT_EQ(w.count(ui::EventKind::Accepted, "?CTZ:NRO_CTZ"), 1);
    EXPECT_EQ(w.NRO, "AB12");
    EXPECT_TRUE(w.isOpen());

    // A check box is accepted by the click itself, so DEBUG changes at once, without the focus
    // having to leave.
    QTest::mouseClick(w.control<QCheckBox>("?LOC:DEBUG"), Qt::LeftButton);
    EXPECT_EQ(w.DEBUG, 1);
    EXPECT_EQ(w.count(ui::EventKind::Accepted, "?LOC:DEBUG"), 1);
}

// Enter takes the entry's value first, then presses "Aceptar".
TEST_F(WindowManagerTest, enterInAnEntryPressesAceptar)
{
    openShown();
    auto *entry = w.control<QLineEdit>("?CTZ:NRO_CTZ");
    entry->setFocus();
    QTest::keyClicks(entry, "AB12");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(w.NRO, "AB12");
    ASSERT_EQ(w.count(ui::EventKind::Accepted, "?Button4"), 1);
    // Compares the first event logged for the entry with the first logged for the button, so the
    // entry must have been handled before the button was pressed.
    EXPECT_LT(std::find_if(w.events.begin(), w.events.end(), [](const ui::Event &e) { return e.is("?CTZ:NRO_CTZ"); }),
              std::find_if(w.events.begin(), w.events.end(), [](const ui::Event &e) { return e.is("?Button4"); }));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(w.response(), ui::RequestCompleted);
    EXPECT_TRUE(w.control<QPushButton>("?Button4")->isDefault()) << "drawn as the default button";
}

TEST_F(WindowManagerTest, enterPressesTheFocusedButtonOrTheChosenDefault)
{
    // RequestCancelled is also the response of a window that has not closed, so the response alone
    // cannot tell "focused Salir" from "no Aceptar: nothing". The number of CloseWindow events, 1
    // against 0, does.
    struct Case {
        const char *name;
        QString aceptar;        // text of ?Button4
        const char *focus;      // where Enter is pressed
        const char *chosen;     // setDefaultControl, "" for none
        int closeEvents;        // 1 when the window closed
        int response;
    } cases[] = {
        {"focused Salir", "&Aceptar", "?Close", "", 1, ui::RequestCancelled},
        {"check box: default", "Aceptar", "?LOC:DEBUG", "", 1, ui::RequestCompleted},
        {"list: default", "Aceptar", "?LIST1", "", 1, ui::RequestCompleted},
        {"no Aceptar: nothing", "Grabar", "?CTZ:NRO_CTZ", "", 0, ui::RequestCancelled},
        {"chosen default", "Grabar", "?CTZ:NRO_CTZ", "?Button4", 1, ui::RequestCompleted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui::ScriptedSeams s;
        // A new window for each case, since a used one does not run again, and aceptar has to be
        // set before Init() makes the button.
        TestWindow t(s);
        t.aceptar = c.aceptar;
        ASSERT_TRUE(t.open());
        if (*c.chosen)
            t.setDefaultControl(c.chosen);
        t.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
        QWidget *f = t.control(c.focus);
        f->setFocus();
        QTest::keyClick(f, Qt::Key_Return);
        EXPECT_EQ(t.count(ui::EventKind::CloseWindow), c.closeEvents);
        EXPECT_EQ(t.response(), c.response);
        // In the case where Enter does nothing the window is still open here. For the closed ones
        // finish() is harmless: it does not run Kill() a second time.
        t.finish();
    }
}

// Esc cancels whatever response the window had set, as the title-bar close.
TEST_F(WindowManagerTest, escapeAndTitleBarCloseCancel)
{
    for (bool titleBar : {false, true}) {
        ui::ScriptedSeams s;
        TestWindow t(s);
        ASSERT_TRUE(t.open());
        // Set to completed first, so that RequestCancelled below can only come from the way of
        // closing and not from the starting value.
        t.setResponse(ui::RequestCompleted);
        auto *entry = t.control<QLineEdit>("?CTZ:NRO_CTZ");
        entry->setFocus();
        if (titleBar)
            t.window().close();
        else
            QTest::keyClick(entry, Qt::Key_Escape);
        EXPECT_FALSE(t.isOpen());
        EXPECT_EQ(t.response(), ui::RequestCancelled);
        EXPECT_EQ(t.count(ui::EventKind::Accepted, "?Close"), 1) << "the cancel control's own handling ran";
    }
}

// Tab leaves a list (arrows move inside it) and the focused control is ringed.
TEST_F(WindowManagerTest, tabLeavesAListAndTheFocusIsRinged)
{
    openShown();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window()));
    auto *list = w.control<QTableWidget>("?LIST1");
    list->setFocus();
    list->setCurrentCell(0, 0);
    QTest::keyClick(list, Qt::Key_Down);
    // The arrow moves the row and leaves the focus in the list, whereas Tab below moves the focus
    // and leaves the row at 1.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(ui::FocusRing::ringed(&w.window()), list);

    QTest::keyClick(list, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    EXPECT_NE(next, list);
    EXPECT_EQ(next, w.control("?CTZ:NRO_CTZ")) << "the next control in the chain";
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(ui::FocusRing::ringed(&w.window()), next);

    QTest::keyClick(next, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(ui::FocusRing::ringed(&w.window()), list);

    // The ring shows on the picture: its colour around the focused control.
    w.control("?Close")->setFocus();
    QWidget *button = w.control("?Close");
    QImage shot = w.window().grab().toImage();
    const QColor ring = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // The middle of the row of pixels just above the button (y = -1), where the ring must be
    // drawn, in window coordinates. It is scaled by the device pixel ratio below because the
    // grabbed image counts device pixels.
    const QPoint above = button->mapTo(&w.window(), QPoint(button->width() / 2, -1));
    EXPECT_EQ(QColor(shot.pixel(above * shot.devicePixelRatio())).name(), ring.name());
}

// Home and End go to a list's first and last row (Ctrl or not).
TEST_F(WindowManagerTest, homeAndEndGoToTheEndsOfAList)
{
    openShown();
    auto *list = w.control<QTableWidget>("?LIST1");
    list->setFocus();
    // Starts on the middle row, so that End (to 2) and Home (to 0) both have to move.
    list->setCurrentCell(1, 0);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(list->currentRow(), 2);
}

// A field's lookup button is out of the Tab chain and never takes Enter;
// F4 and Alt+Down in the field press it, and the focus stays in the field.
TEST_F(WindowManagerTest, lookupButtonOpensFromItsFieldAndGivesTheFocusBack)
{
    ui::ScriptedSeams s;
    TestWindow t(s);
    t.withLookup = true;
    ASSERT_TRUE(t.open());
    t.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.window()));
    auto *nro = t.control<QLineEdit>("?CTZ:NRO_CTZ");
    auto *button = t.control<QPushButton>("?CallLookup");
    nro->setFocus();
    // The lookup button sits between these two entries on the form, so reaching ?CTZC:COSTO in one
    // step shows that it was skipped.
    QTest::keyClick(nro, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), t.control("?CTZC:COSTO")) << "Tab goes field to field";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), nro);

    QTest::keyClick(nro, Qt::Key_F4);
    EXPECT_EQ(t.count(ui::EventKind::Accepted, "?CallLookup"), 1);
    EXPECT_EQ(QApplication::focusWidget(), nro);
    QTest::keyClick(nro, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(t.count(ui::EventKind::Accepted, "?CallLookup"), 2);
    EXPECT_EQ(QApplication::focusWidget(), nro);

    // Clicked, it hands the focus to its field.
    t.control("?LOC:DEBUG")->setFocus();
    // The focus was put on the check box first. The button takes no focus itself, so without the
    // hand-over a click would leave it there. The count goes on from the two key presses, hence 3.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(t.count(ui::EventKind::Accepted, "?CallLookup"), 3);
    EXPECT_EQ(QApplication::focusWidget(), nro);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(t.isOpen());
    t.finish();
}

// A message box opens over the window that raised it, not over the host's.
TEST_F(WindowManagerTest, messageBoxOverTheWindowThatRaisedIt)
{
    QWidget host;
    host.show();
    ui::QtSeams qt;
    qt.setParent(&host);
    // The window is built on qt, which is how qt can know of it as an open window. The fixture's w
    // has other seams and is not opened here.
    TestWindow t(qt);
    ASSERT_TRUE(t.open());
    QWidget *parent = nullptr;
    QString text;
    // Queued before message() is called, because that call blocks in the box's own event loop; the
    // timer fires inside it, inspects the box and answers it.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        parent = box->parentWidget();
        text = box->text();
        QTest::keyClick(box, Qt::Key_Return);   // the default button
    });
    // The bar in the text becomes a line break. Enter presses the default button, given as the
    // last argument, so the answer is No.
    EXPECT_EQ(qt.message("Uno|Dos", "Caption", ui::Icon::Question, ui::Yes | ui::No, ui::No), ui::No);
    EXPECT_EQ(parent, &t.window());
    EXPECT_EQ(text, "Uno\nDos");
    t.finish();

    // No window open: the host's window.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        parent = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Called without a default button; Escape answers Cancel. With t finished, the parent falls
    // back to the host given to setParent().
    EXPECT_EQ(qt.message("Tres", "", ui::Icon::Information, ui::Ok | ui::Cancel), ui::Cancel);
    EXPECT_EQ(parent, &host);
}

TEST_F(WindowManagerTest, alertedKeysBecomeAlertEvents)
{
    openShown();
    auto *entry = w.control<QLineEdit>("?CTZ:NRO_CTZ");
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_F11, Qt::AltModifier);
    QTest::keyClick(entry, Qt::Key_F12, Qt::AltModifier);   // not alerted
    ASSERT_EQ(w.count(ui::EventKind::AlertKey), 1);
    for (const ui::Event &e : w.events)
        if (e.kind == ui::EventKind::AlertKey) {
            EXPECT_EQ(e.key, 1146);
        }
    w.alert(ui::Key::AltF12);
    // alert() also works on a window already open, and the key is caught when sent to the window
    // itself rather than to an entry.
    QTest::keyClick(&w.window(), Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(w.count(ui::EventKind::AlertKey), 2);
}

TEST_F(WindowManagerTest, closeButtonCancelsAndKillsOnce)
{
    openShown();
    QTest::mouseClick(w.control<QPushButton>("?Close"), Qt::LeftButton);
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(w.response(), ui::RequestCancelled);
    EXPECT_EQ(w.kills, 1);
    EXPECT_EQ(w.count(ui::EventKind::CloseWindow), 1);
    // On a window already closed finish() just hands back the response; the count below shows that
    // Kill() is not repeated.
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
    EXPECT_EQ(w.kills, 1);
}

TEST_F(WindowManagerTest, completingButtonAndEscape)
{
    openShown();
    QTest::mouseClick(w.control<QPushButton>("?Button4"), Qt::LeftButton);
    EXPECT_EQ(w.response(), ui::RequestCompleted);
    EXPECT_EQ(w.kills, 1);

    ui::ScriptedSeams s2;
    TestWindow other(s2);
    ASSERT_TRUE(other.open());
    // Sent to the window, not to a control: Esc cancels wherever the key arrives.
    QTest::keyClick(&other.window(), Qt::Key_Escape);
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(other.response(), ui::RequestCancelled);
    EXPECT_EQ(other.kills, 1);
}

TEST_F(WindowManagerTest, windowNeverOpenedStillKills)
{
    w.openIt = false;
    // open() fails because Init() never reached openWindow(), but the clean-up in Kill() is still
    // owed and runs once.
    EXPECT_FALSE(w.open());
    EXPECT_EQ(w.kills, 1);
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_EQ(w.Run(), ui::RequestCancelled);   // Run on a used window does nothing more
    EXPECT_EQ(w.kills, 1);
}

TEST_F(WindowManagerTest, runIsModalUntilTheWindowCloses)
{
    // Queued before Run(), which blocks until the window closes. The click inside its loop is what
    // lets it return.
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(w.window().isModal() || w.window().windowModality() != Qt::NonModal);
        QTest::mouseClick(w.control<QPushButton>("?Button4"), Qt::LeftButton);
    });
    EXPECT_EQ(w.Run(), ui::RequestCompleted);
    EXPECT_EQ(w.kills, 1);
}

TEST_F(WindowManagerTest, requiredEntries)
{
    openShown();
    w.setRequired("?CTZ:NRO_CTZ", true);
    EXPECT_TRUE(w.isRequired("?ctz:nro_ctz"));
    // Copies the empty entry into NRO, so the required value is missing.
    w.update();
    EXPECT_EQ(w.requiredMissing(), w.control("?CTZ:NRO_CTZ"));
    // Only the field is changed, without display(). The entry on screen is still empty, so
    // requiredMissing() must go by the field.
    w.NRO = "X";
    EXPECT_EQ(w.requiredMissing(), nullptr);
    w.NRO = "";
    // A disabled entry is not asked for, even when it is required and its field is empty.
    w.disable("?CTZ:NRO_CTZ");
    EXPECT_EQ(w.requiredMissing(), nullptr);
}

} // namespace
