/*
 * Opens sessions and finds the settings around them. A normal session takes its globals from the
 * sign-on; a reading session opens a second database, checks its layout, and takes copies of the
 * primary session's globals while pointing back to it for rights. The path functions build file
 * names from the environment and create nothing on disk.
 */
#include "host/session/Session.h"

#include "host/dictionary/Schema.h"

#include "platform/date/Date.h"
#include "platform/text/Text.h"

#include <cctype>
#include <cstdlib>

namespace host {

std::unique_ptr<Session> Session::open(const SignOn &signOn, std::string *errorMessage, file::ErrorSink *errors)
{
    std::unique_ptr<db::Connection> db = db::Connection::open(
        signOn.url, errorMessage, signOn.create ? db::OpenMode::Create : db::OpenMode::Existing);
    if (!db)
        return nullptr;
    auto s = std::make_unique<Session>(std::move(db), errors);
    s->GLO.CIAUSR = signOn.company;
    s->GLO.BODEGA = signOn.warehouse;
    s->GLO.IDSEDE = signOn.site;
    s->GLO.USUARIO = signOn.user;
    s->ZUL.USUARIO = signOn.user;
    return s;
}

std::unique_ptr<Session> Session::openReading(const std::string &url, Session &primary, std::string *errorMessage,
                                              file::ErrorSink *errors)
{
    // The messages below show this form of the url, never the url itself.
    const std::string shown = db::Connection::shownUrl(url);
    std::string error;
    std::unique_ptr<db::Connection> db = db::Connection::open(url, &error, db::OpenMode::Existing);
    if (!db) {
        if (errorMessage)
            *errorMessage = "no se puede abrir la base de datos de lectura " + shown + ": " + error;
        return nullptr;
    }
    // Checked before a session exists, so no file manager is built over a database whose tables
    // cannot be used.
    const OpenCheck layout = checkForOpen(*db);
    if (layout.kind != OpenCheck::Kind::Ready && layout.kind != OpenCheck::Kind::Adopted) {
        if (errorMessage)
            *errorMessage = "la base de datos de lectura " + shown + " no se usa: " +
                            (layout.kind == OpenCheck::Kind::NoTables ? std::string("no tiene las tablas") : layout.message);
        return nullptr;
    }
    auto s = std::make_unique<Session>(std::move(db), errors);
    // Copies taken now: later changes to the primary's globals do not reach this session. FECHA
    // and HORA set by the constructor are replaced too, so both sessions work with the same date
    // and time.
    s->GLO = primary.GLO;
    s->ZUL = primary.ZUL;
    s->userSettings = primary.userSettings;
    s->primary = &primary;
    return s;
}

Session::Session(std::unique_ptr<db::Connection> db, file::ErrorSink *errors)
    : db_(std::move(db)), Access(rec, *db_, errors)
{
    GLO.FECHA = date::today();
    GLO.HORA = date::clockNow();
}

Session::~Session() = default;

void Session::setErrorSink(file::ErrorSink *errors)
{
    Access.setErrorSink(errors);
}

file::FileManager *Session::access(std::string_view table)
{
    return Access.find(table);
}

std::string readDatabaseUrl(const std::string &given)
{
    if (!given.empty())
        return given;
    const char *set = std::getenv("TRAVO_READ_DB");
    return set ? set : "";
}

namespace {
// $XDG_CONFIG_HOME, else ~/.config.
std::string configFolder()
{
    // A variable that is set but empty counts as unset, here and for HOME; with neither, the
    // current folder is used.
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return config;
    if (const char *home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return ".";
}
} // namespace

std::string hostSettingsPath()
{
    return configFolder() + "/travo/travo/COMPRAS.INI";
}

std::string userSettingsPath(std::string_view user)
{
    const std::string folder = configFolder();
    std::string name;
    // For example, "ana b/1" becomes "ANA_B_1", so a user code cannot add a folder to the path.
    // The cast is needed because isalnum is undefined for negative char values.
    for (char c : text::upper(text::clip(user)))
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
    // A blank code still gets a file name, and a leading dot is covered so the file is not hidden:
    // ".ana" becomes "_.ANA".
    if (name.empty() || name[0] == '.')
        name = "_" + name;
    return folder + "/travo/usuarios/" + name + ".ini";
}

} // namespace host
