#pragma once
// FormatLibrary: finds and calls the procedure of a format library (see
// FormatProcedure.h for what a library holds).
//
//   library    clip(GLO:PATHDLL) as a folder, then the code in lower case
//              and ".so":  /opt/travo/formats/ + cf1 -> /opt/travo/formats/cf1.so
//   procedure  the code upper-cased:  cf1 -> CF1
//
// A code that is not a plain name (letters, digits and "_", not starting
// with a digit) is refused before any file is opened. A blank GLO:PATHDLL
// is the "formats" folder beside the module's library.

#include <string>
#include <string_view>

namespace host { class Session; }

namespace travo {

class Module;

struct FormatCallResult {
    enum class Status {
        Called,       // the procedure ran; `code` is its answer
        Refused,      // not a plain name; nothing opened
        NoLibrary,    // code kNoLibrary
        NoProcedure,  // code kNoProcedure
    };
    Status status = Status::Refused;
    int code = 0;               // 0 = done (printed, or ended by the user)
    std::string library;        // the path tried
    std::string procedure;
    std::string reason;         // the loader's text for a missing library/procedure
    bool succeeded() const { return status == Status::Called && code == 0; }
};

class FormatLibrary {
public:
    // The error numbers of a library or procedure that cannot be found.
    static constexpr int kNoLibrary = 126;
    static constexpr int kNoProcedure = 127;
    static constexpr const char *kSessionSetter = "TRAVO_FORMAT_SESSION";

    static bool plainName(std::string_view code);
    static std::string libraryPath(std::string_view pathdll, std::string_view code);
    static std::string procedureName(std::string_view code);
    // The folder a blank GLO:PATHDLL stands for.
    static std::string defaultFolder();

    // Loads the library and calls the procedure with the session handed
    // over first; the library stays loaded (a format may leave objects the
    // caller still holds).
    static FormatCallResult call(host::Session &session, Module &module, std::string_view code);

    // "Error de Ejecución del DLL : <number> <library>" (and the loader's reason).
    static std::string errorMessage(const FormatCallResult &result);
};

} // namespace travo
