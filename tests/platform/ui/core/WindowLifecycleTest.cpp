// Every way a window closes ends on the one kill path, and what an event
// handler throws closes the window and comes out where the window was run.

#include "platform/ui/ScriptedSeams.h"
#include "platform/ui/WindowLifecycle.h"
#include "platform/ui/WindowManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Qt's warnings about exceptions while it lives: Qt warns when one crosses
// its event loop.
class QtWarnings {
public:
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::record); seen().clear(); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static QStringList &seen()
    {
        static QStringList list;
        return list;
    }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (text.contains(QLatin1String("exception"), Qt::CaseInsensitive))
            seen() << text;
    }
    QtMessageHandler previous_;
};

// "?Button4" completes, "?Button5" runs `onButton5`, "?Close" cancels; the
// window counts its kills and events.
class Window : public ui::WindowManager {
public:
    explicit Window(ui::Seams &seams, QWidget *parent = nullptr) : ui::WindowManager(seams, parent) {}

    int kills = 0, afterKills = 0, closeEvents = 0;
    bool shownAtKill = true;
    std::function<ui::Level()> onButton5;
    std::function<void()> onCloseWindow;

    ui::Level Init() override
    {
        ui::WindowManager::Init();
        auto *row = new QHBoxLayout(&window());
        addButton(row, "Aceptar", "?Button4");
        addButton(row, "Otro", "?Button5");
        addButton(row, "Salir", "?Close");
        openWindow();
        return ui::Level::Benign;
    }
    ui::Level Kill() override
    {
        ++kills;
        shownAtKill = isOpen();
        return ui::WindowManager::Kill();
    }
    ui::Level TakeAccepted(const ui::Event &e) override
    {
        if (e.is("?Button4")) {
            close(ui::RequestCompleted);
            return ui::Level::Notify;
        }
        if (e.is("?Button5") && onButton5)
            return onButton5();
        return ui::WindowManager::TakeAccepted(e);
    }
    ui::Level TakeWindowEvent(const ui::Event &e) override
    {
        if (e.kind == ui::EventKind::CloseWindow) {
            ++closeEvents;
            if (onCloseWindow)
                onCloseWindow();
        }
        return ui::WindowManager::TakeWindowEvent(e);
    }
    void click(const char *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

protected:
    void afterKill() override { ++afterKills; }
};

// The state steps in order, each once; a window may be killed from any
// state, once.
TEST(WindowLifecycle, stepsInOrderAndKillsOnce)
{
    ui::WindowLifecycle life;
    EXPECT_FALSE(life.show());
    EXPECT_TRUE(life.start(true));
    EXPECT_FALSE(life.start(false));
    EXPECT_TRUE(life.modal());
    EXPECT_FALSE(life.isOpen());
    EXPECT_TRUE(life.show());
    EXPECT_TRUE(life.isOpen());
    EXPECT_FALSE(life.closeUnshown());
    EXPECT_TRUE(life.beginClose());
    EXPECT_FALSE(life.beginClose());
    EXPECT_TRUE(life.isOpen()) << "the CloseWindow event still sees it open";
    EXPECT_TRUE(life.finished());
    EXPECT_FALSE(life.finished());
    EXPECT_EQ(life.state(), ui::WindowState::Closed);
    EXPECT_TRUE(life.kill());
    EXPECT_FALSE(life.kill());
    EXPECT_EQ(life.state(), ui::WindowState::Killed);

    ui::WindowLifecycle unshown;
    unshown.start(false);
    EXPECT_TRUE(unshown.closeUnshown());
    EXPECT_FALSE(unshown.show()) << "a window closed before it was shown stays closed";
    ui::WindowLifecycle idle;
    EXPECT_TRUE(idle.kill());
    EXPECT_FALSE(idle.start(true));

    life.fail(std::make_exception_ptr(std::runtime_error("uno")));
    life.fail(std::make_exception_ptr(std::runtime_error("dos")));
    EXPECT_TRUE(life.failed());
    for (const char *what : {"uno", "dos"}) {
        try {
            std::rethrow_exception(life.takeFailure());
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), what);
        }
    }
    EXPECT_FALSE(life.takeFailure());
}

// Each way of closing an open window: the CloseWindow event once, Kill and
// afterKill once with the window no longer open, the response it leaves.
TEST(WindowLifecycle, everyCloseRouteEndsOnTheOneKillPath)
{
    struct Case {
        const char *name;
        std::function<void(Window &)> close;
        int response;
    } cases[] = {
        {"Esc", [](Window &w) { QTest::keyClick(&w.window(), Qt::Key_Escape); }, ui::RequestCancelled},
        {"title-bar close", [](Window &w) { w.window().close(); }, ui::RequestCancelled},
        {"close button", [](Window &w) { w.click("?Close"); }, ui::RequestCancelled},
        {"accept", [](Window &w) { w.click("?Button4"); }, ui::RequestCompleted},
        {"Fatal level",
         [](Window &w) {
             w.setResponse(ui::RequestCompleted);
             w.onButton5 = [] { return ui::Level::Fatal; };
             w.click("?Button5");
         },
         ui::RequestCompleted},
        {"dialog finished from outside", [](Window &w) { w.window().accept(); }, ui::RequestCancelled},
        {"finish()", [](Window &w) { w.setResponse(ui::RequestCompleted); w.finish(); }, ui::RequestCompleted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui::ScriptedSeams seams;
        Window w(seams);
        ASSERT_TRUE(w.open());
        c.close(w);
        EXPECT_EQ(w.state(), ui::WindowState::Killed);
        EXPECT_EQ(w.kills, 1);
        EXPECT_EQ(w.afterKills, 1);
        EXPECT_FALSE(w.shownAtKill);
        EXPECT_FALSE(w.window().isVisible());
        EXPECT_EQ(w.closeEvents, std::string(c.name) == "dialog finished from outside" ? 0 : 1);
        EXPECT_EQ(w.response(), c.response);
        EXPECT_EQ(w.finish(), c.response);
        EXPECT_EQ(w.kills, 1) << "killed once whatever follows";
    }
}

// The parent window destroys the dialog: the window closes cancelled and is
// killed before the dialog goes, in a modal loop as without one.
TEST(WindowLifecycle, aParentDestroyingTheWindowEndsItFirst)
{
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "shown");
        ui::ScriptedSeams seams;
        auto parent = std::make_unique<QWidget>();
        Window w(seams, parent.get());
        w.setResponse(ui::RequestCompleted);
        if (modal) {
            QTimer::singleShot(0, [&] { parent.reset(); });
            EXPECT_EQ(w.Run(), ui::RequestCancelled);
        } else {
            ASSERT_TRUE(w.open());
            parent.reset();
        }
        EXPECT_EQ(w.state(), ui::WindowState::Killed);
        EXPECT_EQ(w.kills, 1);
        EXPECT_EQ(w.closeEvents, 1);
        EXPECT_EQ(w.response(), ui::RequestCancelled);
        EXPECT_EQ(w.finish(), ui::RequestCancelled);
        EXPECT_EQ(w.control("?Close"), nullptr) << "its controls went with it";
    }
}

// The application ending stops every event loop: the modal window closes
// cancelled on its way out.
TEST(WindowLifecycle, aModalLoopEndedFromOutsideClosesCancelled)
{
    ui::ScriptedSeams seams;
    Window w(seams);
    w.setResponse(ui::RequestCompleted);
    QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(w.Run(), ui::RequestCancelled);
    EXPECT_EQ(w.closeEvents, 1);
    EXPECT_EQ(w.kills, 1);
    EXPECT_FALSE(w.window().isVisible());
    // exit() leaves later loops ending at once until the application's own
    // loop has run.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}

// What a handler throws while the modal loop runs: the window closes
// cancelled through the kill path, and Run() rethrows it afterwards, a
// non-standard exception as a standard one.
TEST(WindowLifecycle, aHandlersExceptionClosesTheWindowAndLeavesRun)
{
    struct Case {
        const char *name;
        std::function<void()> raise;
        std::function<bool(std::exception_ptr)> isIt;
    } cases[] = {
        {"logic_error", [] { throw std::logic_error("unknown field NADA of CTZ"); },
         [](std::exception_ptr p) {
             try {
                 std::rethrow_exception(p);
             } catch (const std::logic_error &e) {
                 return std::string(e.what()) == "unknown field NADA of CTZ";
             } catch (...) {
             }
             return false;
         }},
        {"not a std::exception", [] { throw 42; },
         [](std::exception_ptr p) {
             try {
                 std::rethrow_exception(p);
             } catch (int v) {
                 return v == 42;
             } catch (...) {
             }
             return false;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui::ScriptedSeams seams;
        Window w(seams);
        w.setResponse(ui::RequestCompleted);
        w.onButton5 = [&]() -> ui::Level { c.raise(); return ui::Level::Benign; };
        QTimer::singleShot(0, [&] { w.click("?Button5"); });
        QtWarnings warnings;
        std::exception_ptr caught;
        try {
            w.Run();
        } catch (...) {
            caught = std::current_exception();
        }
        ASSERT_TRUE(caught) << "the exception is not swallowed";
        EXPECT_TRUE(c.isIt(caught));
        EXPECT_EQ(w.state(), ui::WindowState::Killed);
        EXPECT_EQ(w.kills, 1);
        EXPECT_EQ(w.closeEvents, 1);
        EXPECT_EQ(w.response(), ui::RequestCancelled);
        EXPECT_FALSE(w.window().isVisible());
        EXPECT_FALSE(w.failed());
        EXPECT_TRUE(QtWarnings::seen().isEmpty()) << "crossed Qt: " << QtWarnings::seen().join('\n').toStdString();
        EXPECT_EQ(w.Run(), ui::RequestCancelled) << "the window ran once";
    }
}

// A window run without a loop keeps the failure until finish(); a second
// one raised while the window closed comes out of the next finish().
TEST(WindowLifecycle, failuresWaitForFinishInTurn)
{
    ui::ScriptedSeams seams;
    Window w(seams);
    ASSERT_TRUE(w.open());
    w.onButton5 = []() -> ui::Level { throw std::runtime_error("primero"); };
    w.onCloseWindow = [] { throw std::runtime_error("segundo"); };
    w.click("?Button5");
    EXPECT_EQ(w.state(), ui::WindowState::Killed);
    EXPECT_EQ(w.kills, 1);
    EXPECT_TRUE(w.failed());
    for (const char *what : {"primero", "segundo"}) {
        try {
            w.finish();
            ADD_FAILURE() << "finish() should rethrow " << what;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), what);
        }
    }
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
    EXPECT_EQ(w.kills, 1);
}

// A slot the window connected itself (here a timer's) is outside the
// window's events: the application hands its exception to the window.
TEST(WindowLifecycle, anExceptionFromAnyEventOfTheLoopReachesTheWindow)
{
    ui::ScriptedSeams seams;
    Window w(seams);
    QTimer timer(&w);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &w, [] { throw std::runtime_error("el temporizador"); });
    QTimer::singleShot(0, [&] { timer.start(0); });
    QtWarnings warnings;
    try {
        w.Run();
        ADD_FAILURE() << "Run() should rethrow";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "el temporizador");
    }
    EXPECT_EQ(w.kills, 1);
    EXPECT_EQ(w.closeEvents, 1);
    EXPECT_FALSE(w.window().isVisible());
    EXPECT_TRUE(QtWarnings::seen().isEmpty()) << "crossed Qt: " << QtWarnings::seen().join('\n').toStdString();
}

} // namespace
