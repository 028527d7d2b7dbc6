/*
 * Opens the database, builds a session over the connection and copies the sign-on values into the
 * globals without checking them. The remaining methods pass straight through to the file managers.
 */
#include "host/session/Session.h"

#include "platform/date/Date.h"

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

// Members are initialized in declaration order, so db_ already owns the connection when Access
// binds to *db_ and rec. The connection must not be null.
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

} // namespace host
