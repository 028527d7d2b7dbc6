/*
 * Opens the module library and reaches it through C entries looked up by name. The order of use is
 * load(), then init(), then the procedures, and kill() at the end. Lookups go through symbol(),
 * which gives null for an absent entry, so optional entries are skipped or replaced by a fallback;
 * load() insists only on the init and kill entries. The casts are unchecked, so the function types
 * here must match the module's definitions exactly.
 */
#include "host/app/ModuleLoader.h"

#include "host/app/Exports.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFileInfo>

namespace host {

namespace {
using InitFn = void (*)(ui::ErrorManager *, ui::Ini *);
using VoidFn = void (*)();
using SeamsFn = void (*)(ui::Seams *);
using CountFn = int (*)();
using NameFn = const char *(*)(int);
using SymbolFn = const char *(*)(const char *);
} // namespace

// Without a completed call of init() there is nothing to end. If kill() was already called, its
// own flag makes this second call harmless.
ModuleLoader::~ModuleLoader()
{
    if (initCalled_)
        kill();
    // The library stays mapped: Qt objects it made may outlive this object
    // until the application ends.
}

QString ModuleLoader::defaultFile()
{
    // When the application folder is not known, the link /proc/self/exe leads to the running
    // program, and its resolved folder is used.
    const std::string folder = ui::applicationFolder();
    QString dir = !folder.empty() ? QString::fromStdString(folder)
                                  : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir(dir).filePath(QStringLiteral("libtravo.so"));
}

bool ModuleLoader::load(const QString &file, std::string *error)
{
    QString path = file;
    // A relative name is taken from the folder of defaultFile(), not from the current directory:
    // with the program in /opt/app, "x.so" becomes /opt/app/x.so.
    if (QFileInfo(path).isRelative())
        path = QDir(QFileInfo(defaultFile()).path()).filePath(path);
    lib_.setFileName(path);
    // With this hint an unresolved symbol makes load() fail with a message, instead of surfacing
    // later at the first call that needs it.
    lib_.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!lib_.load()) {
        if (error)
            *error = lib_.errorString().toStdString();
        return false;
    }
    // None of its entries has been called at this point, so the library can still be let go.
    if (!symbol("TRAVO_INIT") || !symbol("TRAVO_KILL")) {
        if (error)
            *error = path.toStdString() + " no exporta TRAVO_INIT y TRAVO_KILL";
        lib_.unload();
        return false;
    }
    return true;
}

// The test matters because QLibrary::resolve() would try to load the library by itself. It is also
// why lib_ is mutable: resolving is not a const operation.
QFunctionPointer ModuleLoader::symbol(const char *name) const
{
    return lib_.isLoaded() ? lib_.resolve(name) : nullptr;
}

void ModuleLoader::init(ui::ErrorManager *errors, ui::Ini *ini)
{
    if (initCalled_)
        return;
    // The flag is set only when the entry is found, so a call before load() does not use up the
    // single start. Setting it before the call also stops a nested init().
    if (auto f = reinterpret_cast<InitFn>(symbol("TRAVO_INIT"))) {
        initCalled_ = true;
        f(errors, ini);
    }
}

// Looks only at its own flag, not at whether init() ran; the destructor makes that check before
// calling.
void ModuleLoader::kill()
{
    if (killCalled_)
        return;
    if (auto f = reinterpret_cast<VoidFn>(symbol("TRAVO_KILL"))) {
        killCalled_ = true;
        f();
    }
}

void ModuleLoader::setSeams(ui::Seams *seams)
{
    if (auto f = reinterpret_cast<SeamsFn>(symbol("TRAVO_SETSEAMS")))
        f(seams);
}

std::vector<std::string> ModuleLoader::exportNames() const
{
    std::vector<std::string> out;
    for (const ExportedProcedure &p : exports())
        out.push_back(p.exportName);
    return out;
}

std::vector<ExportedProcedure> ModuleLoader::exports() const
{
    using KindFn = int (*)(int);
    std::vector<ExportedProcedure> out;
    auto count = reinterpret_cast<CountFn>(symbol("TRAVO_EXPORT_COUNT"));
    auto name = reinterpret_cast<NameFn>(symbol("TRAVO_EXPORT_NAME"));
    auto procedure = reinterpret_cast<NameFn>(symbol("TRAVO_EXPORT_PROCEDURE"));
    auto title = reinterpret_cast<NameFn>(symbol("TRAVO_EXPORT_TITLE"));
    auto called = reinterpret_cast<KindFn>(symbol("TRAVO_EXPORT_CALLED"));
    auto group = reinterpret_cast<NameFn>(symbol("TRAVO_EXPORT_GROUP"));
    auto security = reinterpret_cast<NameFn>(symbol("TRAVO_EXPORT_SECURITY"));
    // Count and name are indispensable; without either the list is empty. The remaining tables are
    // optional.
    if (!count || !name)
        return out;
    for (int i = 0, n = count(); i < n; ++i) {
        const char *s = name(i);
        // The start and end entries belong to init() and kill() and must not be offered as
        // procedures.
        if (!s || std::string_view(s) == "TRAVO:INIT" || std::string_view(s) == "TRAVO:KILL")
            continue;
        const char *p = procedure ? procedure(i) : nullptr;
        const char *t = title ? title(i) : nullptr;
        const char *g = group ? group(i) : nullptr;
        const char *r = security ? security(i) : nullptr;
        const int kind = called ? called(i) : 0;
        // A missing or empty procedure name or title falls back to the export name. The kind sets
        // both flags: 0, also used when the table is absent, gives false and true, 1 gives true
        // and true, 2 gives true and false.
        out.push_back({s, p && *p ? p : s, t && *t ? t : s, kind != 0, g ? g : "", r ? r : "", kind != 2});
    }
    return out;
}

// The module gives no count: the loop ends at the first null it returns.
std::vector<demo::ModuleRows::Variable> ModuleLoader::variables() const
{
    using VariableFn = const demo::ModuleRows::Variable *(*)(int);
    std::vector<demo::ModuleRows::Variable> out;
    if (auto variable = reinterpret_cast<VariableFn>(symbol("TRAVO_SYSTEM_VARIABLE")))
        for (int i = 0; const demo::ModuleRows::Variable *v = variable(i); ++i)
            out.push_back(*v);
    return out;
}

ModuleLoader::ProcedureEntry ModuleLoader::procedure(std::string_view exportName) const
{
    std::string sym;
    // When the module has its own table, its answer is final: a null there means an unknown name,
    // and entryName() is not tried.
    if (auto map = reinterpret_cast<SymbolFn>(symbol("TRAVO_EXPORT_SYMBOL"))) {
        const char *s = map(std::string(exportName).c_str());
        if (!s)
            return nullptr;
        sym = s;
    } else {
        sym = entryName(exportName);
    }
    // These entries take other parameters than a single session, so calling them through
    // ProcedureEntry would be wrong.
    if (sym == "TRAVO_INIT" || sym == "TRAVO_KILL" || sym == "COT810")
        return nullptr;
    return reinterpret_cast<ProcedureEntry>(symbol(sym.c_str()));
}

bool ModuleLoader::run(std::string_view exportName, host::Session &session) const
{
    // Handled before the lookup because procedure() refuses this name.
    if (text::upper(text::clip(exportName)) == "COT810") {
        auto f = reinterpret_cast<VoidFn>(symbol("COT810"));
        if (f)
            f();
        return f != nullptr;
    }
    ProcedureEntry entry = procedure(exportName);
    if (!entry)
        return false;
    entry(&session);
    return true;
}

void ModuleLoader::preparePicture(std::string_view exportName, host::Session &session) const
{
    using PrepareFn = void (*)(const char *, host::Session *);
    if (auto f = reinterpret_cast<PrepareFn>(symbol("TRAVO_PREPARE_PICTURE")))
        f(std::string(exportName).c_str(), &session);
}

} // namespace host
