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

Connection::~Connection() = default;

Statement *Connection::prepareCached(const std::string &sql)
{
    if (auto it = cache_.find(sql); it != cache_.end()) {
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return it->second.statement.get();
    }
    std::unique_ptr<Statement> st = prepare(sql);
    if (!st)
        return nullptr;
    if (cache_.size() >= kStatementCacheLimit) {
        cache_.erase(uses_.back());
        uses_.pop_back();
    }
    uses_.push_front(sql);
    Statement *out = st.get();
    cache_.emplace(sql, Cached{std::move(st), uses_.begin()});
    return out;
}

void Connection::clearStatementCache()
{
    cache_.clear();
    uses_.clear();
}

std::unique_ptr<Cursor> Connection::stream(const std::string &sql, int) { return query(sql); }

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
