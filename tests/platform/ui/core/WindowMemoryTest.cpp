/*
 * Checks that a window comes back where its user left it: first the arithmetic of keptOnScreen()
 * alone, then a round trip through an ini file with ListWindow, then the help viewer behind
 * QtSeams. A window kept as "Prueba" has its place as x,y,width,height under "Lugar" in the
 * section "Ventana Prueba", and a list's column widths under the list's own name. The first window
 * has to be finished before a second can find what it left.
 */
#include "platform/ui/HelpViewer.h"
#include "platform/ui/Ini.h"
#include "platform/ui/QtSeams.h"
#include "platform/ui/ScriptedSeams.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WindowMemory.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(WindowMemory, aPlaceIsKeptOnTheScreen)
{
    // The size is kept unless it exceeds the screen, and the position is then pushed back in. Past
    // the right edge, 1000 + 800 is more than 1366, so x becomes 1366 - 800 = 566; a 1900x1000
    // window is first cut to 1366x768 and so lands at 0,0.
    const QRect screen(0, 0, 1366, 768);
    struct Case {
        const char *what;
        QRect saved;
        QRect kept;
    } cases[] = {
        {"inside", {100, 50, 800, 600}, {100, 50, 800, 600}},
        {"past the right edge", {1000, 50, 800, 600}, {566, 50, 800, 600}},
        {"below the bottom", {100, 500, 800, 600}, {100, 168, 800, 600}},
        {"left of and above the screen", {-300, -40, 800, 600}, {0, 0, 800, 600}},
        {"from a larger screen", {200, 100, 1900, 1000}, {0, 0, 1366, 768}},
        {"on a monitor gone", {2000, 900, 640, 480}, {726, 288, 640, 480}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::keptOnScreen(c.saved, screen), c.kept);
    }
    // A second screen to the right of the first keeps its own coordinates.
    EXPECT_EQ(ui::keptOnScreen({1500, 100, 800, 600}, {1366, 0, 1920, 1080}), QRect(1500, 100, 800, 600));
}

// A window with a list, kept under a name.
class ListWindow : public ui::WindowManager {
public:
    // The name is given before Init() runs, as the place is restored during opening. A null
    // settings pointer means that nothing is kept.
    ListWindow(ui::Seams &seams, ui::Ini *settings) : ui::WindowManager(seams) { keepPlaceIn(settings, "Prueba"); }
    ui::Level Init() override
    {
        ui::WindowManager::Init();
        auto *layout = new QVBoxLayout(&window());
        list = add(new QTableWidget(2, 3, &window()), "?LIST");
        layout->addWidget(list);
        addButton(nullptr, "Salir", "?Close");
        // The size as made. It is set before openWindow(), so that a stored place can replace it.
        window().resize(420, 300);
        openWindow();
        return ui::Level::Benign;
    }
    QTableWidget *list = nullptr;
};

class WindowPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running without a folder.
        ASSERT_TRUE(dir.isValid());
        settings.init(dir.filePath("ADMIN.ini").toStdString());
    }
    QTemporaryDir dir;
    ui::Ini settings;
    ui::ScriptedSeams seams;
};

TEST_F(WindowPlaceTest, aWindowOpensWhereTheUserLeftItWithItsColumnWidths)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Taken from the corner of the available area, which need not be 0,0 when a panel lies there.
    const QPoint at = screen.topLeft() + QPoint(40, 30);
    {
        // The block ends the first window's life before the file is read and the second window
        // opens.
        ListWindow w(seams, &settings);
        ASSERT_TRUE(w.open());
        w.window().resize(500, 340);
        w.window().move(at);
        w.list->horizontalHeader()->resizeSection(0, 130);
        w.list->horizontalHeader()->resizeSection(1, 45);
        w.pressEscape();
        w.finish();
    }
    // Read through a new Ini on the same path, which shows that the place has reached the file.
    EXPECT_EQ(ui::Ini(settings.path()).fetch("Ventana Prueba", "Lugar"),
              std::to_string(at.x()) + "," + std::to_string(at.y()) + ",500,340");
    ListWindow again(seams, &settings);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.window().size(), QSize(500, 340));
    EXPECT_EQ(again.window().pos(), at);
    EXPECT_EQ(again.list->horizontalHeader()->sectionSize(0), 130);
    EXPECT_EQ(again.list->horizontalHeader()->sectionSize(1), 45);
    again.finish();

    // Without settings the window opens as it is made.
    ListWindow plain(seams, nullptr);
    ASSERT_TRUE(plain.open());
    EXPECT_EQ(plain.window().size(), QSize(420, 300));
    plain.finish();
}

TEST_F(WindowPlaceTest, aPlaceOffTheScreenComesBackOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A place 200 to the right of and 100 below the screen. Its size of 400x250 fits, so only the
    // position should change.
    settings.update("Ventana Prueba", "Lugar",
                    std::to_string(screen.right() + 200) + "," + std::to_string(screen.bottom() + 100) + ",400,250");
    settings.update("Ventana Prueba", "?LIST", "80,x,20");   // not widths: left alone
    ListWindow w(seams, &settings);
    ASSERT_TRUE(w.open());
    const QRect placed(w.window().pos(), w.window().size());
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    EXPECT_EQ(w.window().size(), QSize(400, 250));
    // One bad width spoils the whole list of them: the valid 80 in front is not applied either.
    EXPECT_NE(w.list->horizontalHeader()->sectionSize(0), 80);
    w.finish();
}

} // namespace

// The help viewer comes back at the size its user left it.
TEST_F(WindowPlaceTest, theHelpViewerKeepsItsSize)
{
    ui::QtSeams real;
    real.setPlaces(&settings);
    QSize left, again;
    // Has to be called before showHelp(), which blocks. The timer fires in the viewer's loop, and
    // reject() ends that loop. act is copied into the timer's lambda because whenShown() has
    // returned by then.
    auto whenShown = [](std::function<void(QDialog &)> act) {
        QTimer::singleShot(0, [act] {
            auto *viewer = qobject_cast<ui::HelpViewer *>(QApplication::activeModalWidget());
            ASSERT_NE(viewer, nullptr);
            act(*viewer);
            viewer->reject();
        });
    };
    whenShown([&](QDialog &d) {
        d.resize(d.width() - 50, d.height() - 30);
        left = d.size();
    });
    real.showHelp("Ayuda", "# Titulo\n\nTexto.");
    whenShown([&](QDialog &d) { again = d.size(); });
    real.showHelp("Ayuda", "# Titulo\n\nTexto.");
    // If the timer's check had failed, both sizes would still be unset and equal, and the
    // comparison below would pass for nothing.
    EXPECT_FALSE(left.isEmpty());
    EXPECT_EQ(again, left);
}
