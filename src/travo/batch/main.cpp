// travo-batch: the module's processes run headless on a database.

#include "travo/batch/Command.h"
#include "travo/batch/StopSignals.h"
#include "travo/batch/Terminal.h"

#include "host/demo/DemoData.h"
#include "host/dictionary/Schema.h"
#include "host/security/Security.h"
#include "host/security/SignOnCheck.h"
#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "platform/ui/Ini.h"
#include "travo/criteria/CriteriaQueue.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

using namespace travo::batch;

namespace {

// The session reports failed file operations here. Each is printed at once and counted, and run()
// uses the count to turn a command that returned kOk into a failure.
class StderrFileErrors : public file::ErrorSink {
public:
    void fileError(const std::string &table, const std::string &operation, const db::Error &error) override
    {
        std::cerr << "Error de archivo: " << table << " " << operation << ": " << error.message << std::endl;
        ++count_;
    }
    int count() const { return count_; }

private:
    int count_ = 0;
};

// The URL as a user retypes it: quoted when it holds blanks.
std::string retyped(const std::string &shown)
{
    return shown.find(' ') == std::string::npos ? shown : "\"" + shown + "\"";
}

// The defaults shown are the constants run() starts from, and the commands come from the registry,
// so a newly registered command appears without a change here. No database is opened for it.
void printHelp(std::ostream &o)
{
    o << "Uso: travo-batch --db URL [--read-db URL] [--user U] [--company C] [--warehouse W] [--site S] [--yes] COMANDO [args]\n"
         "\n"
         "  --db URL        sqlite:RUTA (o una ruta .db/.sqlite), o PostgreSQL: postgresql://... o\n"
         "                  \"host=... dbname=...\" (la clave, mejor en PGPASSWORD o ~/.pgpass)\n"
         "  --read-db URL   servidor de solo lectura (una réplica) del que leen status, quotations y\n"
         "                  assignments; el ingreso, los derechos y todo lo que escribe van a --db\n"
         "                  (por omisión la variable TRAVO_READ_DB)\n"
         "  --user U        usuario de la sesión (por omisión el del sistema, "
      << osUserName() << ")\n"
      << "  --company C     compañía (por omisión " << host::demo::kCompany << ")\n"
      << "  --warehouse W   bodega (por omisión " << host::demo::kWarehouse << ")\n"
      << "  --site S        sede (por omisión " << host::demo::kSite << ")\n"
      << "  --yes           responde Sí (o Aceptar) a toda pregunta; si no, se toma el botón por omisión\n"
         "\n"
         "La clave del usuario se toma de la variable TRAVO_PASSWORD o, sin ella, se pide en la terminal;\n"
         "nunca de la línea de comandos. Un usuario sin clave no la necesita.\n"
         "Los mensajes salen por la salida de errores como \"título: texto\".\n"
         "Código de salida: 0 hecho, 1 el proceso informó un fallo o faltan derechos, 2 uso incorrecto,\n"
         "ingreso rechazado o base de datos inutilizable.\n"
         "\n"
         "Comandos:\n";
    for (const CommandInfo &c : CommandRegistry::instance().all())
        o << "  " << c.synopsis << "\n      " << c.summary << "\n";
    o << "\nCriterios de generate-orders (--criteria \"NOMBRE=DESDE..HASTA\", o \"NOMBRE=VALOR\"; fechas dd.mm.aaaa):\n ";
    for (const travo::StandardCriterion &c : travo::standardCriteria())
        o << " \"" << c.name << "\"";
    o << "\n  por ejemplo: generate-orders --criteria \"Proveedor=800456123..800456123\" "
         "--criteria \"Fecha de Cierre=01.01.2026..31.12.2026\"\n"
         "  --criteria-set NOMBRE toma los criterios que el usuario guardó con ese nombre en la ventana de\n"
         "  criterios (en " << host::userSettingsPath("USUARIO") << "); no va junto con --criteria\n";
}

// Hands back the exit code so that the parser can report and leave in one return.
int usageError(const std::string &text)
{
    std::cerr << "travo-batch: " << text << "\n(travo-batch --help muestra el uso)" << std::endl;
    return kUsage;
}

// Signs the session on: user, password, company, warehouse and site. The
// exit code of a refusal, or -1 when signed on.
int signOn(host::Session &session, const host::SignOn &given, GlobalOptions &opt)
{
    host::SignOnCheck check(session);
    // A refused company, warehouse or site ends with kFailed, any other refusal with kUsage. The
    // failed attempt line is added only where the caller asks for it.
    auto refused = [&](const host::SignOnVerdict &v, bool logged) {
        std::cerr << "Ingreso: " << v.message << std::endl;
        if (logged)
            std::cerr << host::SignOnCheck::failedAttemptLine(given, v) << std::endl;
        return v.kind == host::SignOnVerdict::PlaceRefused ? kFailed : kUsage;
    };
    host::SignOnVerdict v = check.user(given);
    // Only a refused user is logged as a failed attempt; another kind of failure at this step is
    // told without that line.
    if (!v.ok())
        return refused(v, v.kind == host::SignOnVerdict::UserRefused);
    if (check.needsPassword()) {
        // A variable that is set but empty is still taken as the password, and the terminal is
        // then not asked.
        if (const char *env = std::getenv("TRAVO_PASSWORD")) {
            opt.password = env;
        } else if (std::optional<std::string> typed = readSecret("Clave de " + text::clip(given.user) + ": ")) {
            opt.password = *typed;
        } else {
            // Without the variable and without a terminal, as in a scheduled job, the command ends
            // here instead of waiting for input.
            std::cerr << "Ingreso: falta la clave de " << text::clip(given.user)
                      << ": désela en la variable TRAVO_PASSWORD o ejecute en una terminal" << std::endl;
            return kUsage;
        }
        v = check.password(opt.password);
        if (!v.ok())
            return refused(v, true);
    }
    v = check.places(given);
    if (!v.ok())
        return refused(v, false);
    // Set only once all steps passed. RoadCheck::enter reads it for every security question, so
    // the sign-on must come before the road check.
    session.ZUL.APLICACION = host::demo::kApplication;
    // Exit codes are zero or more, which lets the caller tell a refusal by testing for >= 0.
    return -1;
}

// Runs one command from argument parsing to exit code. Everything that can be judged from the
// arguments alone is refused before the database is opened. Then come the layout check, the
// sign-on and the window rights, and only after them the command. The order of the locals matters
// too: the session holds pointers to objects declared here.
int run(int argc, char **argv)
{
    GlobalOptions opt;
    opt.user = osUserName();
    opt.company = host::demo::kCompany;
    opt.warehouse = host::demo::kWarehouse;
    opt.site = host::demo::kSite;

    int i = 1;
    // Global options end at the first word without a leading dash, which is the command. What
    // follows belongs to the command, so a --yes after it is not read here.
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            printHelp(std::cout);
            return kOk;
        }
        if (a == "--yes" || a == "-y") {
            opt.yes = true;
            continue;
        }
        if (a.empty() || a[0] != '-')
            break;
        std::string name = a, value;
        bool inlineValue = false;
        // Only the first "=" splits: "--db=host=x dbname=y" gives the name "--db" and the value
        // "host=x dbname=y". inlineValue keeps "--site=" as a given empty value instead of taking
        // the next argument.
        if (auto eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        // Tested after the split, so that "--password=..." is caught as well. The message does not
        // repeat what was typed.
        if (name == "--password")
            return usageError("la clave no se da en la línea de comandos: use la variable TRAVO_PASSWORD");
        std::string *target = name == "--db"          ? &opt.url
                              : name == "--read-db"   ? &opt.readUrl
                              : name == "--user"      ? &opt.user
                              : name == "--company"   ? &opt.company
                              : name == "--warehouse" ? &opt.warehouse
                              : name == "--site"      ? &opt.site
                                                      : nullptr;
        if (!target)
            return usageError("opción desconocida: " + a);
        if (!inlineValue) {
            if (i + 1 >= argc)
                return usageError("falta el valor de " + name);
            // The next argument is taken as it stands, even when it starts with a dash: "--user
            // --yes" makes the user "--yes".
            value = argv[++i];
        }
        *target = value;
    }
    if (i >= argc)
        return usageError("falta el comando");
    std::string name = argv[i++];
    if (name == "help") {
        printHelp(std::cout);
        return kOk;
    }
    const CommandInfo *command = CommandRegistry::instance().find(name);
    if (!command)
        return usageError("comando desconocido: " + name);
    if (opt.url.empty())
        return usageError("falta --db URL");
    const std::string shown = db::Connection::shownUrl(opt.url);
    if (db::Connection::urlKind(opt.url) == db::UrlKind::Invalid)
        return usageError("\"" + shown + "\" no es una base de datos: use sqlite:ARCHIVO o postgresql://...");
    // From here on an empty readUrl means that there is no separate read server and queries stay
    // on --db.
    opt.readUrl = host::readDatabaseUrl(opt.readUrl);
    if (!opt.readUrl.empty() && db::Connection::urlKind(opt.readUrl) == db::UrlKind::Invalid)
        return usageError("\"" + db::Connection::shownUrl(opt.readUrl) +
                          "\" (--read-db) no es una base de datos: use sqlite:ARCHIVO o postgresql://...");
    std::vector<std::string> rest(argv + i, argv + argc);
    // Works on a temporary Args, so the command later gets a fresh one with nothing taken from it.
    const std::optional<WindowRoad> road = commandRoad(name, Args(rest));
    // This also guarantees that the road dereferenced after the sign-on holds a value.
    if (command->signsOn && !road)
        return usageError("el comando " + name + " no dice qué procedimiento ejecuta: no se ejecuta");

    // Declared before the session, which reports to it, so it is destroyed after it.
    StderrFileErrors fileErrors;
    host::SignOn given;
    given.url = opt.url;
    given.user = opt.user;
    given.company = opt.company;
    given.warehouse = opt.warehouse;
    given.site = opt.site;
    // Only a command that does not need the tables may create the database; for the others a
    // mistyped path must not leave a new file.
    given.create = !command->needsSchema;
    // A file init makes is removed again when init fails (bad arguments too).
    const std::string file = db::Connection::sqliteFile(opt.url);
    std::error_code ec;
    // Asked before the open, which may create the file. A file that was already there leaves this
    // false and is never deleted below.
    const bool made = given.create && !file.empty() && !std::filesystem::exists(file, ec);
    std::string error;
    std::unique_ptr<host::Session> session = host::Session::open(given, &error, &fileErrors);
    if (!session) {
        std::cerr << "travo-batch: no se puede abrir la base de datos " << shown << ": " << error << std::endl;
        return kUsage;
    }
    // A layout this build does not know is refused before any work; init
    // upgrades an earlier one and makes the tables of an empty one.
    if (command->needsSchema) {
        const host::OpenCheck layout = host::checkForOpen(session->db());
        // Adopted prints its message and goes on; the last three kinds end the run before sign-on.
        switch (layout.kind) {
        case host::OpenCheck::Kind::Ready: break;
        case host::OpenCheck::Kind::Adopted: std::cerr << "travo-batch: " << layout.message << std::endl; break;
        case host::OpenCheck::Kind::NoTables:
            std::cerr << "travo-batch: la base de datos no tiene las tablas; ejecute primero: travo-batch --db "
                      << retyped(shown) << " init" << std::endl;
            return kUsage;
        case host::OpenCheck::Kind::Upgrade:
            std::cerr << "travo-batch: " << layout.message << "; actualícela con: travo-batch --db " << retyped(shown)
                      << " init" << std::endl;
            return kUsage;
        case host::OpenCheck::Kind::Refused:
            std::cerr << "travo-batch: " << layout.message << "; no se abre" << std::endl;
            return kUsage;
        }
    }

    // rest is moved from here and must not be used again.
    Args args(std::move(rest));
    HeadlessSeams seams(std::cerr, opt.yes);
    CommandContext ctx{*session, args, std::cout, std::cerr, seams, opt};
    // Asked before the sign-on, so no password is requested for a command that could not store
    // anything.
    if (commandWrites(name) && ctx.refuseReadOnly(name + " no se ejecuta: no se escribe ni se guarda nada"))
        return kFailed;
    // The user's saved criteria (--criteria-set); the tool writes nothing there.
    ui::Ini userSettings;
    if (command->signsOn) {
        if (int refused = signOn(*session, given, opt); refused >= 0)
            return refused;
        // The rights its windows check, before anything runs.
        host::DbSecurity security(*session, seams);
        // Uses the --db session even for a query that will read elsewhere. Success also leaves the
        // last window's rights in that session.
        if (!RoadCheck(*session, security, seams).enter(*road))
            return kFailed;
        // Points into the local road, which lives until run() returns; the reading context gets
        // the same pointer.
        ctx.road = &*road;
        userSettings.init(host::userSettingsPath(given.user));
        session->userSettings = &userSettings;
    }
    // A query with a read-only server given reads its data there; the
    // sign-on and the rights were read from --db.
    std::unique_ptr<host::Session> reader;
    if (!opt.readUrl.empty() && commandQueries(name)) {
        // Opened after the sign-on because it is given the signed-on session. The command must be
        // a query as well: a writing command stays on --db even when a read server is named.
        reader = host::Session::openReading(opt.readUrl, *session, &error, &fileErrors);
        if (!reader) {
            std::cerr << "travo-batch: " << error << " (--read-db)" << std::endl;
            return kUsage;
        }
    }
    CommandContext readCtx{reader ? *reader : *session, args, std::cout, std::cerr, seams, opt};
    readCtx.road = ctx.road;
    // A signal ends a writing command told; generate-orders stops at its
    // next step instead.
    std::optional<StopTold> told;
    // Holds the address of the session's connection, so it must be gone before the session is.
    if (commandWrites(name))
        told.emplace(session->db());
    int rc = command->run(readCtx);
    told.reset();
    // Sends the command's output out before the failure lines below, which go to another stream.
    std::cout.flush();
    // A store the file manager refused fails the command, whatever the
    // process made of it.
    if (rc == kOk && fileErrors.count() > 0) {
        // Only a success is overturned; a command that already failed keeps its own code.
        std::cerr << "travo-batch: " << fileErrors.count()
                  << (fileErrors.count() == 1 ? " operación de archivo falló" : " operaciones de archivo fallaron")
                  << ": lo hecho no quedó guardado por completo" << std::endl;
        rc = kFailed;
    }
    if (made && rc != kOk) {
        // The connection is closed before its files are removed. For "a.db" these are a.db,
        // a.db-wal, a.db-shm and a.db-journal; one that does not exist is no error, and rc stays
        // the command's.
        session.reset();
        for (const char *tail : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(file + tail, ec);
    }
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    // By the time the handler runs, the locals of run() are destroyed, so the signal actions are
    // restored and the sessions closed before the message is printed.
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::cerr << "travo-batch: " << e.what() << std::endl;
        return kFailed;
    }
}
