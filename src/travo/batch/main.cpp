// travo-batch: the module's processes run headless on a database.

#include "travo/batch/Command.h"

#include "host/demo/DemoData.h"
#include "host/session/Session.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

using namespace travo::batch;

namespace {

class StderrFileErrors : public file::ErrorSink {
public:
    void fileError(const std::string &table, const std::string &operation, const db::Error &error) override
    {
        std::cerr << "Error de archivo: " << table << " " << operation << ": " << error.message << std::endl;
    }
};

void printHelp(std::ostream &o)
{
    o << "Uso: travo-batch --db URL [--user U] [--company C] [--warehouse W] [--site S] [--yes] COMANDO [args]\n"
         "\n"
         "  --db URL        sqlite:RUTA (o una ruta .db/.sqlite) o una cadena de conexión de PostgreSQL\n"
         "  --user U        usuario de la sesión (por omisión "
      << host::demo::kUser << ")\n"
      << "  --company C     compañía (por omisión " << host::demo::kCompany << ")\n"
      << "  --warehouse W   bodega (por omisión " << host::demo::kWarehouse << ")\n"
      << "  --site S        sede (por omisión " << host::demo::kSite << ")\n"
      << "  --yes           responde Sí (o Aceptar) a toda pregunta; si no, se toma el botón por omisión\n"
         "\n"
         "Los mensajes salen por la salida de errores como \"título: texto\".\n"
         "Código de salida: 0 hecho, 1 el proceso informó un fallo, 2 uso incorrecto o base de datos inutilizable.\n"
         "\n"
         "Comandos:\n";
    for (const CommandInfo &c : CommandRegistry::instance().all())
        o << "  " << c.synopsis << "\n      " << c.summary << "\n";
}

int usageError(const std::string &text)
{
    std::cerr << "travo-batch: " << text << "\n(travo-batch --help muestra el uso)" << std::endl;
    return kUsage;
}

int run(int argc, char **argv)
{
    GlobalOptions opt;
    opt.user = host::demo::kUser;
    opt.company = host::demo::kCompany;
    opt.warehouse = host::demo::kWarehouse;
    opt.site = host::demo::kSite;

    int i = 1;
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
        if (auto eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        std::string *target = name == "--db"          ? &opt.url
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

    std::string path = db::Connection::sqliteFile(opt.url);
    if (!path.empty() && command->needsSchema && !std::filesystem::exists(path)) {
        std::cerr << "travo-batch: no existe la base de datos " << path << std::endl;
        return kUsage;
    }

    StderrFileErrors fileErrors;
    host::SignOn signOn;
    signOn.url = opt.url;
    signOn.user = opt.user;
    signOn.company = opt.company;
    signOn.warehouse = opt.warehouse;
    signOn.site = opt.site;
    std::string error;
    std::unique_ptr<host::Session> session = host::Session::open(signOn, &error, &fileErrors);
    if (!session) {
        std::cerr << "travo-batch: no se puede abrir la base de datos " << opt.url << ": " << error << std::endl;
        return kUsage;
    }
    if (command->needsSchema && !session->db().tableExists("CTZ")) {
        std::cerr << "travo-batch: la base de datos no tiene las tablas; ejecute primero: travo-batch --db "
                  << opt.url << " init" << std::endl;
        return kUsage;
    }

    std::vector<std::string> rest(argv + i, argv + argc);
    Args args(std::move(rest));
    HeadlessSeams seams(std::cerr, opt.yes);
    CommandContext ctx{*session, args, std::cout, std::cerr, seams, opt};
    int rc = command->run(ctx);
    std::cout.flush();
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::cerr << "travo-batch: " << e.what() << std::endl;
        return kFailed;
    }
}
