#include "platform/db/Connection.h"

#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"

#include <optional>

namespace db {
namespace {

bool endsWith(const std::string &s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What SQLite is to open for an URL; nullopt when the URL is for PostgreSQL.
// A connection string ("dbname=x.db") or URL ("postgresql://h/x.db") may end
// like a file name, so those are told apart first.
std::optional<std::string> sqliteTarget(const std::string &url)
{
    if (url.rfind("sqlite:", 0) == 0)
        return url.substr(7);
    if (url.find('=') != std::string::npos || url.find("://") != std::string::npos)
        return std::nullopt;
    if (url == ":memory:" || endsWith(url, ".db") || endsWith(url, ".sqlite") || endsWith(url, ".sqlite3"))
        return url;
    return std::nullopt;
}

} // namespace

std::string Connection::sqliteFile(const std::string &url)
{
    std::optional<std::string> target = sqliteTarget(url);
    return target && *target != ":memory:" ? *target : std::string();
}

std::unique_ptr<Connection> Connection::open(const std::string &url, std::string *errorMessage)
{
    if (url.empty()) {
        if (errorMessage)
            *errorMessage = "no database given";
        return nullptr;
    }
    if (std::optional<std::string> target = sqliteTarget(url))
        return SqliteConnection::open(*target, errorMessage);
    return PgConnection::open(url, errorMessage);
}

} // namespace db
