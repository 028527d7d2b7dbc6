#pragma once
// Loads libtravo.so with QLibrary and finds its C entries. Export names
// ("TRAVO:BRWCTZADJ") are mapped to symbols by the module itself
// (TRAVO_EXPORT_SYMBOL); a module without that table is asked for the
// symbol named like the export ("TRAVO_BRWCTZADJ").

#include "host/app/Exports.h"
#include "host/demo/DemoData.h"

#include <QLibrary>

#include <string>
#include <string_view>
#include <vector>

namespace host { class Session; }
namespace ui {
class ErrorManager;
class Ini;
class Seams;
} // namespace ui

namespace host {

class ModuleLoader {
public:
    using ProcedureEntry = void (*)(host::Session *);

    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader &) = delete;
    ModuleLoader &operator=(const ModuleLoader &) = delete;

    // Loads the library file (an absolute path, or a name found beside the
    // executable). False with the loader's message in *error.
    bool load(const QString &file, std::string *error);
    bool loaded() const { return lib_.isLoaded(); }
    // libtravo.so in the executable's folder (also before the application
    // object exists).
    static QString defaultFile();

    // TRAVO_INIT once at start, TRAVO_KILL once at the end (also from the
    // destructor when still due).
    void init(ui::ErrorManager *errors, ui::Ini *ini);
    void kill();
    void setSeams(ui::Seams *seams);

    // The module's export names, in its order ("TRAVO:SLCCTZASG", ..., "COT810").
    std::vector<std::string> exportNames() const;
    // The procedure exports with their titles, as the module lists them
    // (TRAVO_EXPORT_PROCEDURE / _TITLE / _CALLED; a module without them
    // gives the export names only).
    std::vector<ExportedProcedure> exports() const;
    // The system variables the module reads (TRAVO_SYSTEM_VARIABLE), for
    // the demo data loaded for it; none when the module lists none.
    std::vector<demo::ModuleRows::Variable> variables() const;
    // The entry of a procedure export; null when the module has none.
    ProcedureEntry procedure(std::string_view exportName) const;
    // Runs a procedure export in the session (COT810 takes no session).
    // False when the module has no such entry.
    bool run(std::string_view exportName, host::Session &session) const;
    // Before a picture of the procedure (--screenshots): the module puts
    // into the session what the procedure's caller would hand it
    // (TRAVO_PREPARE_PICTURE); nothing when the module has no such entry.
    void preparePicture(std::string_view exportName, host::Session &session) const;

private:
    QFunctionPointer symbol(const char *name) const;

    mutable QLibrary lib_;
    bool initCalled_ = false;
    bool killCalled_ = false;
};

} // namespace host
