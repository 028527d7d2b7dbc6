/*
 * Turns the command line into AppOptions and answers where the demo database lies and whether a
 * display is configured. Parsing stops at the first error and then returns no options at all; it
 * only stores values, while databaseUrl() later turns an empty database option into the demo file.
 * The environment is read through set(), for which an empty variable counts as missing.
 */
#include "host/app/Options.h"

#include "platform/db/Connection.h"

#include <cstdlib>
#include <map>

namespace host {

namespace {
bool set(const char *name)
{
    const char *v = std::getenv(name);
    return v && *v;
}
} // namespace

std::optional<AppOptions> parseOptions(const std::vector<std::string> &args, std::string *error)
{
    AppOptions o;
    // Maps an option to the member it fills, so a new option with a value needs just its field and
    // a row here.
    const std::map<std::string, std::string AppOptions::*> valued = {
        {"--db", &AppOptions::db},     {"--read-db", &AppOptions::readDb}, {"--user", &AppOptions::user},         {"--company", &AppOptions::company},
        {"--warehouse", &AppOptions::warehouse}, {"--site", &AppOptions::site}, {"--run", &AppOptions::run},
        {"--screenshots", &AppOptions::screenshots},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // Parsing goes on after this, so a wrong option later in the line is still an error.
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--demo") {
            o.demo = true;
            continue;
        }
        // Tested before the general lookup, whose error message repeats the whole argument and
        // would print the password given as --password=value.
        if (a == "--password" || a.rfind("--password=", 0) == 0) {
            if (error) *error = "la clave no se da en la línea de comandos: se pide al ingresar";
            return std::nullopt;
        }
        std::string value;
        bool inline_ = false;
        // Only the first "=" divides: "--db=sqlite:a=b.db" gives "--db" and "sqlite:a=b.db". The
        // flag is needed because "--user=" has a valid empty value and must not consume the next
        // argument.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            inline_ = true;
        }
        auto it = valued.find(a);
        if (it == valued.end()) {
            if (error) *error = "opción desconocida: " + args[i];
            return std::nullopt;
        }
        if (!inline_) {
            if (i + 1 >= args.size()) {
                if (error) *error = "falta el valor de " + a;
                return std::nullopt;
            }
            // Advancing the index here keeps the loop from reading the value as an option.
            value = args[++i];
        }
        // A repeated option overwrites the earlier value.
        o.*(it->second) = value;
    }
    return o;
}

std::string usageText()
{
    return "Uso: travo [--db URL] [--read-db URL] [--demo] [--user U] [--company C] [--warehouse W] [--site S] [--run NOMBRE]\n"
           "  --db URL       sqlite:RUTA, postgresql://... o una cadena de conexión de PostgreSQL\n"
           "                 (por omisión la base de demostración " + defaultDatabasePath() + ")\n"
           "  --read-db URL  servidor de solo lectura (una réplica) del que leen las consultas (grupo\n"
           "                 Consultar); el ingreso, los derechos y lo que se guarda van a --db\n"
           "                 (por omisión la variable TRAVO_READ_DB)\n"
           "  --demo         si el archivo SQLite no existe, lo crea con los datos de demostración\n"
           "  --user U --company C --warehouse W --site S\n"
           "                 datos de ingreso; los que falten se piden al iniciar\n"
           "  --run NOMBRE   abre directamente un procedimiento (por ejemplo BrwCTZadj)\n"
           "  --screenshots CARPETA\n"
           "                 guarda una imagen de cada ventana del módulo (CARPETA/Procedimiento.png)\n"
           "                 sin pantalla ni diálogo de ingreso, y termina\n";
}

// With HOME=/h and no XDG_DATA_HOME the result is /h/.local/share/travo/demo.db; with neither it
// is relative to the current directory. Only the path is composed, no folder is made.
std::string defaultDatabasePath()
{
    std::string base;
    if (set("XDG_DATA_HOME"))
        base = std::getenv("XDG_DATA_HOME");
    else if (set("HOME"))
        base = std::string(std::getenv("HOME")) + "/.local/share";
    else
        base = ".";
    return base + "/travo/demo.db";
}

std::string databaseUrl(const std::string &db)
{
    if (db.empty())
        return "sqlite:" + defaultDatabasePath();
    return db;
}

std::string sqlitePath(const std::string &url)
{
    return db::Connection::sqliteFile(url);
}

// Looks at the variables only and opens no connection, so true does not prove that a display
// answers.
bool haveDisplay()
{
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace host
