/*
 * Turns a format code into a shared library and an entry point, loads the one, calls the other and
 * reports the outcome as a FormatCallResult. In call(), plainName() admits the code, libraryPath()
 * and procedureName() derive the two names, and the session travels through an optional setter
 * exported by the library. A step that fails returns early, so status tells how far the call got.
 */
#include "travo/printing/FormatLibrary.h"

#include "host/session/Session.h"
#include "platform/text/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace travo {

namespace {

using Procedure = int (*)();
using SessionSetter = void (*)(host::Session *, Module *);

} // namespace

bool FormatLibrary::plainName(std::string_view code)
{
    // The code is judged as clipped, the form the path and procedure name also use. '/' and '.' do
    // not pass, so "../x" cannot lead the path out of its folder.
    const std::string_view c = text::clipView(code);
    if (c.empty() || (c[0] >= '0' && c[0] <= '9'))
        return false;
    for (char ch : c)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_'))
            return false;
    return true;
}

std::string FormatLibrary::procedureName(std::string_view code) { return text::upper(text::clip(code)); }

std::string FormatLibrary::libraryPath(std::string_view pathdll, std::string_view code)
{
    std::string folder = text::clip(pathdll);
    if (folder.empty())
        folder = defaultFolder();
    // defaultFolder() answers without a final slash too, so both sources need this step: "/srv/f"
    // with code Cf_2 gives /srv/f/cf_2.so.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string name = text::clip(code);
    for (char &ch : name)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return folder + name + ".so";
}

std::string FormatLibrary::defaultFolder()
{
    // dladdr() finds the shared object that holds this very function; without an answer the
    // relative "formats" is left, which resolves against the working directory.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&FormatLibrary::defaultFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath("formats").toStdString();
    return "formats";
}

FormatCallResult FormatLibrary::call(host::Session &session, Module &module, std::string_view code)
{
    FormatCallResult r;
    if (!plainName(code))
        return r;
    r.library = libraryPath(session.GLO.PATHDLL.str(), code);
    r.procedure = procedureName(code);
    // Only a regular file of that exact path is loaded: never a search of
    // the loader's own folders.
    QLibrary library(QString::fromStdString(r.library));
    // The file test comes first, so load() is not tried on a missing file; the loader then has no
    // text for the case and the fixed reason below is used.
    if (!QFileInfo(QString::fromStdString(r.library)).isFile() || !library.load()) {
        r.status = FormatCallResult::Status::NoLibrary;
        r.code = kNoLibrary;
        r.reason = library.isLoaded() ? std::string() : library.errorString().toStdString();
        if (!QFileInfo(QString::fromStdString(r.library)).isFile())
            r.reason = "No existe el archivo";
        return r;
    }
    auto procedure = reinterpret_cast<Procedure>(library.resolve(r.procedure.c_str()));
    if (!procedure) {
        r.status = FormatCallResult::Status::NoProcedure;
        r.code = kNoProcedure;
        r.reason = "No existe el procedimiento " + r.procedure;
        return r;
    }
    auto setter = reinterpret_cast<SessionSetter>(library.resolve(kSessionSetter));
    if (setter)
        setter(&session, &module);
    r.status = FormatCallResult::Status::Called;
    // Called as a procedure: with the request the frame leaves one (0), so
    // that the request 2 of an earlier cancelled device dialog does not
    // read as a cancel of this print's.
    session.GlobalRequest = 0;
    r.code = procedure();
    // The library stays loaded and may outlive this session, so its pointers are dropped; one
    // built with TRAVO_FORMAT_PROCEDURE answers 1 until the next handover.
    if (setter)
        setter(nullptr, nullptr);
    return r;
}

std::string FormatLibrary::errorMessage(const FormatCallResult &result)
{
    std::string text = "Error de Ejecución del DLL : " + std::to_string(result.code) + " " + result.library;
    if (!result.reason.empty())
        text += "|" + result.reason;
    return text;
}

} // namespace travo
