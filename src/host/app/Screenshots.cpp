/*
 * Runs the exported windows of a loaded module one after another with nobody at the keyboard and
 * saves a PNG of the windows that appear. takeScreenshots() installs AnsweringSeams in the module,
 * so that questions get an answer at once, and starts a Grabber before each run. The run blocks in
 * the window's own event loop, where the Grabber's timer saves and closes the window and so lets
 * the run return. hostWindows() then does the same for the program's own windows. Both share one
 * log and one ScreenshotRun. offscreenPlatform() and workingCopy() are helpers for setting up the
 * screen and the database.
 */
#include "host/app/Screenshots.h"

#include "host/app/Exports.h"
#include "host/app/HomeQueue.h"
#include "host/app/MainWindow.h"
#include "host/app/Options.h"
#include "host/calendar/CalendarDialog.h"
#include "host/lookups/Lookups.h"
#include "host/security/Security.h"
#include "platform/date/Date.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/Request.h"
#include "platform/db/Connection.h"
#include "host/session/Session.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtSeams.h"
#include "platform/ui/WindowManager.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace host {

namespace {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

// Seams that answer instead of asking: what a box would have said goes to
// the log with the answer given, the box's Esc answer.
class AnsweringSeams : public ui::QtSeams {
public:
    explicit AnsweringSeams(std::ostream &log) : log_(log) {}
    std::string procedure;

    ui::Button message(const std::string &text, const std::string &caption, ui::Icon, ui::Buttons buttons,
                       ui::Button) override
    {
        // A call without buttons counts as a box with Ok alone. The list below is an order of
        // preference, and the first button the box has wins: Yes|No|Cancel gives Cancel, Yes|No
        // gives No.
        if (buttons == ui::NoButton)
            buttons = ui::Ok;
        ui::Button answer = ui::Ok;
        for (ui::Button b : {ui::Cancel, ui::No, ui::Abort, ui::Ignore, ui::Ok, ui::Yes, ui::Retry})
            if (buttons & b) {
                answer = b;
                break;
            }
        log_ << procedure << ": mensaje \"" << (caption.empty() ? "" : caption + ": ") << text << "\" -> "
             << ui::buttonText(answer).remove('&').toStdString() << "\n";
        return answer;
    }
    bool stop(const std::string &text) override
    {
        log_ << procedure << ": mensaje de parada \"" << text << "\" -> continuar\n";
        return false;
    }
    bool shellOpen(const std::string &path) override
    {
        log_ << procedure << ": no se abre " << path << "\n";
        return false;
    }
    int32_t calendar(int32_t dayNumber) override { return dayNumber; }

private:
    std::ostream &log_;
};

// Watches the windows a procedure opens: each is grabbed once it has been
// shown for a few ticks (its lists are read while it opens), then closed as
// Esc closes it; one that will not close is ended after a while.
class Grabber : public QObject {
public:
    // The log and the run are kept by reference, so both must outlive the Grabber. Its timer ticks
    // only while an event loop runs, which a modal window provides during the blocking call.
    Grabber(const QString &dir, std::ostream &log, ScreenshotRun &run) : dir_(dir), log_(log), run_(run)
    {
        timer_.setInterval(25);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }
    // Call this before the blocking run. The count and the list of grabbed windows start afresh,
    // so the first file of each procedure has no number.
    void start(const std::string &procedure)
    {
        procedure_ = QString::fromStdString(procedure);
        count_ = 0;
        seen_ = nullptr;
        grabbed_.clear();
        timer_.start();
    }
    // Answers how many windows went to save() since start(); callers take 0 as "opened no window".
    int stop()
    {
        timer_.stop();
        return count_;
    }
    // A window shown without a modal loop of its own, grabbed once its
    // layout and lists have settled.
    void grabShown(const std::string &name, QWidget &w)
    {
        procedure_ = QString::fromStdString(name);
        count_ = 0;
        w.show();
        // Five rounds of events, 5 ms apart, take the place of the ticks. The timer is stopped
        // when this is called, so tick() does not save the same window again.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        save(&w);
        w.close();
    }

private:
    // Looks at one window at a time: the active modal one, else the window manager's active one.
    // With a tick every 25 ms, a window is saved at the third tick after it was first seen, about
    // 75 ms later, and asked to close. If it stays, it is asked again at ticks 40, 80, 120 and 160
    // and ended at 200, after about 5 s.
    void tick()
    {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            top = ui::WindowManager::activeWindow();
        if (!top || !top->isVisible()) {
            seen_ = nullptr;
            return;
        }
        // A different window on top restarts the count, so a child window gets its own settling
        // time. The one below stays in grabbed_ and is not saved twice when it comes back.
        if (top != seen_) {
            seen_ = top;
            ticks_ = 0;
            return;
        }
        ++ticks_;
        // A QPointer turns null when its widget is destroyed, so a later window at the same
        // address is not taken for one already grabbed.
        const bool done = std::any_of(grabbed_.begin(), grabbed_.end(), [top](const QPointer<QWidget> &p) { return p == top; });
        if (!done) {
            if (ticks_ < 3)
                return;
            save(top);
            grabbed_.emplace_back(top);
            closeWindow(top, false);
        } else if (ticks_ % 40 == 0) {
            // Esc did not close it (a question answered, a refusal): again, then for good.
            closeWindow(top, ticks_ >= 200);
        }
    }

    void save(QWidget *w)
    {
        // Counted before the write, so a picture that cannot be written still counts as a window
        // opened; run_.failed tells of the failure. A second window of COT would be COT-2.png.
        ++count_;
        const QString name = count_ == 1 ? procedure_ : QStringLiteral("%1-%2").arg(procedure_).arg(count_);
        const QString file = QDir(dir_).filePath(name + ".png");
        const QPixmap shot = w->grab();
        if (!shot.save(file, "PNG")) {
            log_ << procedure_.toStdString() << ": no se pudo escribir " << file.toStdString() << "\n";
            run_.failed = true;
            return;
        }
        run_.files.push_back(file.toStdString());
        const QRect frame = w->frameGeometry();
        log_ << file.toStdString() << "  " << shot.width() << "x" << shot.height() << "  \""
             << w->windowTitle().toStdString() << "\"";
        if (frame.width() > kScreenWidth || frame.height() > kScreenHeight)
            log_ << "  (mayor que la pantalla de " << kScreenWidth << "x" << kScreenHeight << ")";
        log_ << "\n";
    }

    // reject() is what Esc calls, and a dialog may override it to stay open; done() does not go
    // through that override. A window that is no QDialog gets close() in both cases.
    static void closeWindow(QWidget *w, bool force)
    {
        auto *d = qobject_cast<QDialog *>(w);
        if (!d)
            w->close();
        else if (force)
            d->done(QDialog::Rejected);
        else
            d->reject();
    }

    QString dir_;
    std::ostream &log_;
    ScreenshotRun &run_;
    QTimer timer_;
    QString procedure_;
    int count_ = 0;
    QPointer<QWidget> seen_;
    int ticks_ = 0;
    std::vector<QPointer<QWidget>> grabbed_;
};

// The host's own windows a buyer meets: the home window (the work queue),
// the help viewer, the catalogue lookups and the calendar.
void hostWindows(Grabber &grabber, ModuleLoader &module, const std::function<std::unique_ptr<Session>()> &openSession,
                 std::ostream &log, ScreenshotRun &run)
{
    std::unique_ptr<Session> session = openSession();
    if (!session) {
        log << "ventanas del programa: sin sesion\n";
        return;
    }
    {
        Session &s = *session;
        AnsweringSeams seams(log);
        MainWindow::Home home = homeQueue(s, seams);
        MainWindow window([](const ExportedProcedure &) {},
                          QString::fromStdString("Usuario " + s.ZUL.USUARIO.clipped() + " - Compañía " +
                                                 s.GLO.CIAUSR.clipped() + " - Bodega " + s.GLO.BODEGA.clipped()),
                          home);
        window.resize(900, 600);
        grabber.grabShown("MainWindow", window);
    }
    {
        // The help of the first window of the menu, as F1 shows it there.
        std::optional<HelpFile> help;
        // The first menu procedure whose help can be read wins; when nothing could be read, help
        // stays empty and the next one is tried.
        for (const ExportedProcedure &p : module.exports())
            if (!help && p.inMenu && !p.calledByOthers && !p.security.empty())
                help = readHelpFile(helpDirectory(), p.security);
        if (help) {
            ui::HelpViewer viewer(QString::fromStdString(help->title), QString::fromStdString(help->text));
            grabber.grabShown("HelpViewer", viewer);
        } else {
            log << "HelpViewer: no se encontro la ayuda de ninguna ventana del menu en " << helpDirectory() << "\n";
        }
    }
    for (const auto &[name, lookup] : hostLookups()) {
        std::string argument;
        if (name == "SLCFPF")
            argument = "P";   // payment forms of purchases
        // Set again before each lookup, as the one before may have changed the session they share.
        // The demo data has rows under both words: "Comprador" is a CATEGORIA in writeMasters(),
        // "Documento" the TIPO of the templates in writeCatalogues().
        session->GLO.STRING = "Comprador";
        session->GLO.TIPOPLT = "Documento";
        session->GlobalRequest = ui::Request::Select;
        grabber.start(name);
        lookup(*session, argument);
        if (grabber.stop() == 0) {
            log << name << ": no abrio ventana\n";
            run.withoutWindow.push_back(name);
        }
    }
    grabber.start("CalendarDialog");
    CalendarDialog calendar(date::today());
    calendar.exec();
    grabber.stop();
}

} // namespace

// Qt picks its platform when the application object is created, so the value has to be in place by
// then. The size comes from the same constants that save() measures window frames against.
QString offscreenPlatform(const QString &configFile)
{
    QFile f(configFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(QStringLiteral(R"({"screens": [{"name": "travo", "x": 0, "y": 0, "width": %1, "height": %2,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(kScreenWidth)
                .arg(kScreenHeight)
                .toUtf8());
    f.close();
    return QStringLiteral("offscreen:configfile=") + configFile;
}

// When the copy fails, the sign-on comes back still pointing at the source database, so look at
// *error before using the result. On success *error is not touched.
SignOn workingCopy(const SignOn &signOn, const QString &folder, std::string *error)
{
    SignOn work = signOn;
    const std::string path = sqlitePath(signOn.url);
    if (path.empty())
        return work;
    const std::string copy = QDir(folder).filePath("work.db").toStdString();
    std::string why;
    std::unique_ptr<db::Connection> db = db::Connection::open(signOn.url, &why);
    // VACUUM INTO lets SQLite itself write a consistent copy. It refuses a target that already has
    // content, such as a work.db left in the same folder.
    if (!db || !db->exec("VACUUM INTO ?", {copy})) {
        if (error)
            *error = "no se pudo copiar la base de datos " + path + ": " + (db ? db->error().message : why);
        return work;
    }
    work.url = "sqlite:" + copy;
    return work;
}

ScreenshotRun takeScreenshots(ModuleLoader &module, const std::function<std::unique_ptr<Session>()> &openSession,
                              const std::string &dir, std::ostream &log)
{
    ScreenshotRun run;
    const QString folder = QString::fromStdString(dir);
    if (!QDir().mkpath(folder)) {
        log << "no se pudo crear la carpeta " << dir << "\n";
        run.failed = true;
        return run;
    }
    if (QScreen *s = QGuiApplication::primaryScreen())
        log << "pantalla " << s->geometry().width() << "x" << s->geometry().height() << "\n";
    AnsweringSeams seams(log);
    // The module is handed a pointer to a local object, hence the reset to null before this
    // function returns.
    module.setSeams(&seams);
    Grabber grabber(folder, log, run);
    for (const ExportedProcedure &p : module.exports()) {
        if (p.exportName.rfind("TRAVO:", 0) != 0)
            continue;   // entries that are no window (COT810)
        std::unique_ptr<Session> session = openSession();
        if (!session) {
            log << p.procedure << ": sin sesion\n";
            run.withoutWindow.push_back(p.procedure);
            continue;
        }
        seams.procedure = p.procedure;
        module.preparePicture(p.exportName, *session);
        grabber.start(p.procedure);
        module.run(p.exportName, *session);
        if (grabber.stop() == 0) {
            log << p.procedure << ": no abrio ventana\n";
            run.withoutWindow.push_back(p.procedure);
        }
    }
    hostWindows(grabber, module, openSession, log, run);
    module.setSeams(nullptr);
    return run;
}

} // namespace host
