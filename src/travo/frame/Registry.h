#pragma once
// The classes of the procedures, by name. The list of procedures with their
// titles is travo/frame/Exports.h; each class listed there registers itself
// from its own .cpp:
//
//   TRAVO_REGISTER_PROCEDURE(BrwCTZadj)
//
// after the class definition, with the bare class name (no "::"), where
// that name is visible (e.g. inside namespace travo); the class must be
// constructible from (host::Session &, travo::Module &). Names compare case-insensitively and
// a "TRAVO:" prefix is ignored, so "TRAVO:BRWCTZADJ", "BrwCTZadj" and
// "brwctzadj" find the same procedure.
//
// The registration ties the class to its row of the export list (the row
// whose procedure is the class's name): a procedure built from
// Procedure(session, module) takes its security name from there.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace host { class Session; }

namespace travo {

class Module;
class Procedure;
struct Export;

class ProcedureRegistry {
public:
    using Factory = std::function<std::unique_ptr<Procedure>(host::Session &, Module &)>;

    // The registry of the procedures linked into this library (filled by
    // static registration, read-only afterwards).
    static ProcedureRegistry &global();

    bool add(std::string name, std::type_index type, Factory factory);
    // Null when not registered.
    const Factory *find(std::string_view name) const;
    std::vector<std::string> names() const;
    // The export row of a registered class; null for a class that is not
    // registered or not exported.
    const Export *exportOf(std::type_index type) const;

    // "TRAVO:BrwCTZadj" -> "BRWCTZADJ".
    static std::string key(std::string_view name);

private:
    struct Entry {
        std::string key;
        std::string name;
        std::type_index type;
        const Export *row;
        Factory factory;
    };
    std::vector<Entry> entries_;
};

// Runs a procedure by name in a session: the window runs modally and
// session.GlobalResponse holds its response afterwards. A name not
// registered shows "Procedimiento no disponible todavía" and leaves the
// response cancelled. An exception raised by the procedure (a programming
// error), while its window is built or by an event handler while it runs,
// is shown as "Error interno en <name>:|<what>", its window and tables are
// closed and the response is cancelled. Returns the response.
int runProcedure(std::string_view name, host::Session &session, Module &module);

} // namespace travo

#define TRAVO_REGISTER_PROCEDURE(Class)                                                            \
    namespace {                                                                                    \
    const bool travoRegistered_##Class = ::travo::ProcedureRegistry::global().add(                 \
        #Class, typeid(Class),                                                                    \
        [](::host::Session &s, ::travo::Module &m) -> std::unique_ptr<::travo::Procedure> {          \
            return std::make_unique<Class>(s, m);                                                  \
        });                                                                                        \
    }
