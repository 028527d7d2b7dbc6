#include "host/app/HostApp.h"

#include "host/app/Exports.h"
#include "host/app/HomeQueue.h"
#include "host/app/MainWindow.h"
#include "host/app/Screenshots.h"
#include "host/app/SignOnDialog.h"
#include "host/calendar/CalendarDialog.h"
#include "host/demo/DemoData.h"
#include "host/dictionary/Records.h"
#include "host/dictionary/Schema.h"
#include "host/security/Security.h"
#include "host/security/SignOnCheck.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/ErrorManager.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/Ini.h"
#include "platform/ui/WindowMemory.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtSeams.h"
#include "platform/ui/WindowManager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace host {

namespace {

// The host's dialogs for the module: Qt's, with the host's own calendar.
class HostSeams : public ui::QtSeams {
public:
    // Falls back to Qt's active window when the window manager knows of none, so the calendar
    // still gets an owner if there is one.
    int32_t calendar(int32_t dayNumber) override
    {
        QWidget *over = ui::WindowManager::activeWindow();   // the window that asked
        return O_CALENDAR(dayNumber, over ? over : QApplication::activeWindow());
    }
};

QString signOnText(const AppOptions &o, const std::string &url)
{
    return QStringLiteral("Usuario: %1   Compañía: %2   Bodega: %3   Sede: %4   Base: %5")
        .arg(QString::fromStdString(o.user), QString::fromStdString(o.company), QString::fromStdString(o.warehouse),
             QString::fromStdString(o.site), QString::fromStdString(db::Connection::shownUrl(url)));
}

std::string upperFirst(std::string s)
{
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = char(s[0] - 'a' + 'A');
    return s;
}

void showError(const std::string &text, const std::string &caption)
{
    ui::showMessage(QApplication::activeWindow(), text, caption, ui::Icon::Hand, ui::Ok, ui::Ok);
}

} // namespace

bool prepareDatabase(db::Connection &db, bool *loadedDemo, std::string *error)
{
    if (loadedDemo)
        *loadedDemo = false;
    const bool fresh = !db.tableExists("CTZ");
    if (!createSchema(db, error))   // the security tables are part of the dictionary
        return false;
    if (!fresh || !demo::isEmpty(db, error))
        return error ? error->empty() : true;
    if (!demo::loadDemo(db, error, moduleRows()))
        return false;
    if (loadedDemo)
        *loadedDemo = true;
    return true;
}

SignOn signOnFrom(const AppOptions &o)
{
    SignOn s;
    s.url = databaseUrl(o.db);
    s.user = o.user;
    s.company = o.company;
    s.warehouse = o.warehouse;
    s.site = o.site;
    return s;
}

std::unique_ptr<Session> openSession(const SignOn &signOn, std::string *error)
{
    std::unique_ptr<Session> s = Session::open(signOn, error);
    if (!s)
        return nullptr;
    s->ZUL.APLICACION = demo::kApplication;
    // Shown in the security-definition caption ("... VERSION 0.1").
    s->ZUL.CNFOPCION = TRAVO_VERSION;
    // The user's group (for control rights) and the company's name
    // (GLO.EMPRESA), as the sign-on found them.
    SignOnCheck check(*s);
    SignOnVerdict v = check.again(signOn);
    if (v.ok())
        v = check.places(signOn);
    if (!v.ok()) {
        if (error)
            *error = v.message;
        return nullptr;
    }
    return s;
}

std::string checkSignOn(const AppOptions &options, const std::optional<std::string> &password)
{
    const SignOn signOn = signOnFrom(options);
    if (db::Connection::urlKind(signOn.url) == db::UrlKind::Invalid)
        return "\"" + db::Connection::shownUrl(signOn.url) +
               "\" no es una base de datos: use sqlite:ARCHIVO o postgresql://...";
    std::string error;
    const bool demoFile = options.db.empty() || options.demo;
    if (demoFile && !sqlitePath(signOn.url).empty() && !std::filesystem::exists(sqlitePath(signOn.url))) {
        // The demo database is made on first use, in a folder that exists.
        SignOn create = signOn;
        create.create = true;
        if (options.db.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(sqlitePath(signOn.url)).parent_path(), ec);
        }
        std::unique_ptr<Session> made = Session::open(create, &error);
        if (!made)
            return "No se pudo crear la base de demostración: " + error;
        bool loaded = false;
        if (!prepareDatabase(made->db(), &loaded, &error))
            return "No se pudo preparar la base de demostración: " + error;
        if (loaded)
            std::cerr << "travo: base de demostración creada en " << signOn.url << "\n";
    }
    std::unique_ptr<Session> s = Session::open(signOn, &error);
    if (!s)
        return "No se pudo abrir la base de datos " + db::Connection::shownUrl(signOn.url) + ": " + error;
    // A layout this build does not know is refused before the sign-on.
    const OpenCheck layout = checkForOpen(s->db());
    const std::string shown = db::Connection::shownUrl(signOn.url);
    switch (layout.kind) {
    case OpenCheck::Kind::Ready: break;
    case OpenCheck::Kind::Adopted: std::cerr << "travo: " << layout.message << std::endl; break;
    case OpenCheck::Kind::NoTables:
        return "La base de datos no tiene las tablas; créelas con: travo-batch --db " + shown + " init";
    case OpenCheck::Kind::Upgrade:
        return upperFirst(layout.message) + "; actualícela con: travo-batch --db " + shown + " init";
    case OpenCheck::Kind::Refused: return upperFirst(layout.message) + "; no se abre";
    }
    SignOnCheck check(*s);
    SignOnVerdict v = check.user(signOn);
    if (v.ok() && check.needsPassword()) {
        if (!password)
            return "Indique la clave";
        v = check.password(*password);
    }
    if (v.ok())
        v = check.places(signOn);
    if (!v.ok() && v.kind == SignOnVerdict::UserRefused)
        std::cerr << "travo: " << SignOnCheck::failedAttemptLine(signOn, v) << std::endl;
    return v.ok() ? std::string() : v.message;
}

std::string unknownProcedureMessage(const std::string &name)
{
    // Without a module there is nothing to check against; loading it fails later, with its reason.
    if (findExport(name) || exportedProcedures().empty())
        return {};
    std::string m = "Procedimiento desconocido: \"" + name + "\". Los procedimientos del módulo son:\n";
    for (const auto &p : exportedProcedures())
        m += "  " + p.procedure + "  (" + p.exportName + ")  " + p.title + "\n";
    return m;
}

int runHostApp(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<AppOptions> parsed = parseOptions(args, &error);
    if (!parsed) {
        std::cerr << "travo: " << error << "\n" << usageText();
        return 2;
    }
    AppOptions options = *parsed;
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (!options.run.empty()) {
        if (std::string m = unknownProcedureMessage(options.run); !m.empty()) {
            std::cerr << "travo: " << m;
            return 2;
        }
    }
    // Pictures need no display: an offscreen screen of 1366x768, no sign-on dialog.
    const bool screenshots = !options.screenshots.empty();
    QTemporaryDir screenshotWork;
    if (screenshots) {
        const QString platform = offscreenPlatform(screenshotWork.filePath("screen.json"));
        if (!screenshotWork.isValid() || platform.isEmpty()) {
            std::cerr << "travo: no se pudo preparar la pantalla de las imagenes\n";
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", platform.toUtf8());
        if (options.user.empty()) options.user = demo::kUser;
        if (options.company.empty()) options.company = demo::kCompany;
        if (options.warehouse.empty()) options.warehouse = demo::kWarehouse;
        if (options.site.empty()) options.site = demo::kSite;
    }
    if (!screenshots && !haveDisplay()) {
        std::string again = "xvfb-run -a " + std::string(argv[0]);
        for (const auto &a : args)
            again += " " + (a.find(' ') == std::string::npos ? a : "'" + a + "'");
        std::cerr << "travo: no hay pantalla (DISPLAY y WAYLAND_DISPLAY sin definir).\n"
                  << "Ejecute el programa bajo una pantalla virtual:\n  " << again << "\n"
                  << "o elija una plataforma de Qt con QT_QPA_PLATFORM (por ejemplo offscreen).\n";
        return 2;
    }

    ui::Application app(argc, argv);   // a window takes what its handlers throw
    QApplication::setApplicationName("travo");
    QApplication::setOrganizationName("travo");
    ui::FocusRing::install();   // the sign-on dialog and the menu show the focus too

    // The sign-on dialog opens unless the command line gave every value and
    // the user needs no password; it stays open until a sign-on passes.
    std::string refusal;
    if (screenshots && !(refusal = checkSignOn(options, std::nullopt)).empty()) {
        std::cerr << "travo: " << refusal << "\n";   // no one to answer a dialog
        return 1;
    }
    if (!options.signOnComplete() || !(refusal = checkSignOn(options, std::nullopt)).empty()) {
        AppOptions prefilled = options;
        if (prefilled.user.empty()) prefilled.user = demo::kUser;
        if (prefilled.company.empty()) prefilled.company = demo::kCompany;
        if (prefilled.warehouse.empty()) prefilled.warehouse = demo::kWarehouse;
        if (prefilled.site.empty()) prefilled.site = demo::kSite;
        SignOnDialog dialog(prefilled, nullptr, [](const AppOptions &o, const std::string &password) {
            return checkSignOn(o, password);
        });
        dialog.showMessage(refusal);
        if (dialog.exec() != QDialog::Accepted)
            return 1;
        options = dialog.options();
    }
    const SignOn signOn = signOnFrom(options);

    ModuleLoader module;
    if (!module.load(ModuleLoader::defaultFile(), &error)) {
        showError("No se pudo cargar el módulo de cotizaciones|" + error, "Compras");
        return 1;
    }
    HostSeams seams;
    ui::ErrorManager errors(&seams);
    // The host's own settings file, handed to the module with its error manager.
    const std::string hostSettings = hostSettingsPath();
    QDir().mkpath(QFileInfo(QString::fromStdString(hostSettings)).absolutePath());
    ui::Ini ini(hostSettings);
    module.init(&errors, &ini);
    module.setSeams(&seams);
    // The user's own settings (window places, criteria), kept by the
    // program's windows; the screenshots' windows keep theirs in a file of
    // the run, so that they show as a new user's and leave nothing behind.
    const std::string userFile = screenshots ? screenshotWork.filePath("usuario.ini").toStdString()
                                             : userSettingsPath(signOn.user);
    QDir().mkpath(QFileInfo(QString::fromStdString(userFile)).absolutePath());
    ui::Ini userSettings(userFile);
    ui::Ini *const kept = &userSettings;
    seams.setPlaces(kept);

    const std::string readUrl = readDatabaseUrl(options.readDb);
    // One session per procedure started here; it ends with the procedure.
    auto start = [&](const ExportedProcedure &p) {
        std::string why;
        std::unique_ptr<Session> session = openSession(signOn, &why);
        if (!session) {
            showError("No se pudo abrir la base de datos|" + why, p.title);
            return false;
        }
        session->setErrorSink(&errors);
        session->userSettings = kept;
        // A query reads from the read-only server when one is set; the
        // sign-on and the rights stay on the primary session.
        std::unique_ptr<Session> reader;
        if (!readUrl.empty() && p.group == "Consultar") {
            reader = Session::openReading(readUrl, *session, &why, &errors);
            if (!reader) {
                showError("No se pudo abrir la base de datos de lectura|" + why, p.title);
                return false;
            }
        }
        if (!module.run(p.exportName, reader ? *reader : *session)) {
            showError("El módulo no tiene el procedimiento " + p.exportName, p.title);
            return false;
        }
        return true;
    };

    int status = 0;
    if (screenshots) {
        // The windows are opened and closed again on a copy of an SQLite
        // database, so that nothing a window does on opening stays.
        std::string copyError;
        const SignOn work = workingCopy(signOn, screenshotWork.path(), &copyError);
        if (!copyError.empty()) {
            std::cerr << "travo: " << copyError << "\n";
            return 1;
        }
        const ScreenshotRun run = takeScreenshots(module, [&]() -> std::unique_ptr<Session> {
            std::string why;
            std::unique_ptr<Session> session = openSession(work, &why);
            if (session) {
                session->setErrorSink(&errors);
                session->userSettings = kept;
            }
            else
                std::cerr << "travo: " << why << "\n";
            return session;
        }, options.screenshots, std::cout);
        std::cout << run.files.size() << " imagenes en " << options.screenshots << "\n";
        status = run.failed || run.files.empty() ? 1 : 0;
    } else if (!options.run.empty()) {
        const ExportedProcedure *p = findExport(options.run);
        status = p && start(*p) ? 0 : 1;
    } else {
        // The home window's own session: rights and the work queue's counts.
        std::string why;
        std::unique_ptr<Session> home = openSession(signOn, &why);
        MainWindow::Home queue;
        if (home)
            queue = homeQueue(*home, seams);
        MainWindow window([&](const ExportedProcedure &p) { start(p); }, signOnText(options, signOn.url), queue);
        seams.setParent(&window);
        ui::restoreWindowPlace(userSettings, "MainWindow", window);
        window.show();
        status = app.exec();
        ui::saveWindowPlace(userSettings, "MainWindow", window);
        seams.setParent(nullptr);
    }
    module.setSeams(nullptr);
    module.kill();
    return status;
}

} // namespace host
