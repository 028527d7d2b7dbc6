#include "platform/ui/ScriptedSeams.h"
#include "platform/ui/WindowManager.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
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

    text::CString<17> NRO;
    double COSTO = 0;
    int32_t FECHA = 0;
    uint8_t DEBUG = 0;
    std::vector<ui::Event> events;
    int kills = 0;
    bool openIt = true;

    ui::Level Init() override
    {
        ui::WindowManager::Init();
        auto *layout = new QVBoxLayout(&window());
        auto *form = new QFormLayout;
        layout->addLayout(form);
        addEntry(form, "Nro. :", "?CTZ:NRO_CTZ", ui::fieldOf(NRO), "@s16");
        addEntry(form, "Costo :", "?CTZC:COSTO", ui::fieldOf(COSTO), "@n-12.2");
        addEntry(form, "Fecha :", "?LOC:FECHA", ui::fieldOf(FECHA, file::Type::Date), "@d6.");
        auto *row = new QHBoxLayout;
        layout->addLayout(row);
        addCheck(row, "Debug", "?LOC:DEBUG", DEBUG);
        auto *tabs = add(new QTabWidget(&window()), "?CURRENTTAB");
        tabs->addTab(add(new QWidget, "?TAB1"), "Por Nro Cotizacion");
        tabs->addTab(add(new QWidget, "?TAB3"), "Por Proveedor");
        layout->addWidget(tabs);
        addButton(row, "Aceptar", "?Button4");
        addButton(row, "Salir", "?Close");
        if (openIt)
            openWindow();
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
        events.push_back(e);
        return ui::WindowManager::TakeEvent(e);
    }
    ui::Level TakeAccepted(const ui::Event &e) override
    {
        if (e.is("?Button4")) {
            close(ui::RequestCompleted);
            return ui::Level::Notify;
        }
        return ui::WindowManager::TakeAccepted(e);
    }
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
    TestWindow w{seams};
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
    EXPECT_NE(w.control("?CTZ:NRO_CTZ:PROMPT"), nullptr);
    EXPECT_EQ(w.control("?nothing"), nullptr);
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
    EXPECT_EQ(w.count(ui::EventKind::NewSelection, "?CURRENTTAB"), 1);
}

TEST_F(WindowManagerTest, displayFormatsAndUpdateReadsBack)
{
    w.NRO = "CT-0001";
    w.COSTO = 1234.5;
    w.FECHA = 80000;   // some day
    w.DEBUG = 1;
    openShown();
    w.display();
    EXPECT_EQ(w.text("?CTZ:NRO_CTZ"), "CT-0001");
    EXPECT_EQ(w.text("?CTZC:COSTO"), "1,234.50");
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
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(w.count(ui::EventKind::Accepted, "?CTZ:NRO_CTZ"), 1);
    EXPECT_EQ(w.NRO, "AB12");
    // Enter in an entry presses no button of the window.
    EXPECT_EQ(w.count(ui::EventKind::Accepted, "?Button4"), 0);
    EXPECT_TRUE(w.isOpen());

    QTest::mouseClick(w.control<QCheckBox>("?LOC:DEBUG"), Qt::LeftButton);
    EXPECT_EQ(w.DEBUG, 1);
    EXPECT_EQ(w.count(ui::EventKind::Accepted, "?LOC:DEBUG"), 1);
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
        if (e.kind == ui::EventKind::AlertKey)
            EXPECT_EQ(e.key, 1146);
    w.alert(ui::Key::AltF12);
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
    QTest::keyClick(&other.window(), Qt::Key_Escape);
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(other.response(), ui::RequestCancelled);
    EXPECT_EQ(other.kills, 1);
}

TEST_F(WindowManagerTest, windowNeverOpenedStillKills)
{
    w.openIt = false;
    EXPECT_FALSE(w.open());
    EXPECT_EQ(w.kills, 1);
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_EQ(w.Run(), ui::RequestCancelled);   // Run on a used window does nothing more
    EXPECT_EQ(w.kills, 1);
}

TEST_F(WindowManagerTest, runIsModalUntilTheWindowCloses)
{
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
    w.update();
    EXPECT_EQ(w.requiredMissing(), w.control("?CTZ:NRO_CTZ"));
    w.NRO = "X";
    EXPECT_EQ(w.requiredMissing(), nullptr);
    w.NRO = "";
    w.disable("?CTZ:NRO_CTZ");
    EXPECT_EQ(w.requiredMissing(), nullptr);
}

} // namespace
