#include "platform/db/Connection.h"

#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"

namespace db {
namespace {

bool endsWith(const std::string &s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::unique_ptr<Connection> Connection::open(const std::string &url, std::string *errorMessage)
{
    if (url.empty()) {
        if (errorMessage)
            *errorMessage = "no database given";
        return nullptr;
    }
    if (url.rfind("sqlite:", 0) == 0)
        return SqliteConnection::open(url.substr(7), errorMessage);
    if (url == ":memory:" || endsWith(url, ".db") || endsWith(url, ".sqlite") || endsWith(url, ".sqlite3"))
        return SqliteConnection::open(url, errorMessage);
    return PgConnection::open(url, errorMessage);
}

} // namespace db
