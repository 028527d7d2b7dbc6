/*
 * Decides from the text of a URL which engine it belongs to and hands it to that engine's driver
 * to open. The SQLite test runs first and the PostgreSQL tests see only what it turned down, so
 * classifying, opening and masking agree about the same text. The rest is what a connection does
 * alike on either engine: telling lost lines and lock waits from other errors, and keeping
 * prepared statements in a least-recently-used cache that is emptied once the line has been
 * reopened.
 */
#include "platform/db/Connection.h"

#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"

#include <cctype>
#include <optional>

namespace db {
namespace {

bool startsWith(const std::string &s, std::string_view head)
{
    return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

bool endsWith(const std::string &s, std::string_view tail)
{
    // The length test must come first: with a shorter s the unsigned subtraction would wrap and
    // compare() would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isPostgresUrl(const std::string &url) { return startsWith(url, "postgresql://") || startsWith(url, "postgres://"); }

// A libpq connection string starts with "keyword=" (blanks allowed around "=").
bool isConninfo(const std::string &url)
{
    std::size_t i = 0;
    while (i < url.size() && std::isspace(static_cast<unsigned char>(url[i])))
        ++i;
    const std::size_t start = i;
    while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '_'))
        ++i;
    // A text starting with "=" has no keyword and is refused.
    if (i == start)
        return false;
    while (i < url.size() && url[i] == ' ')
        ++i;
    return i < url.size() && url[i] == '=';
}

// What SQLite is to open for an URL; nullopt when the URL is not SQLite's.
// A connection string ("dbname=x.db") or URL ("postgresql://h/x.db") may end
// like a file name, so those are told apart first.
std::optional<std::string> sqliteTarget(const std::string &url)
{
    // The prefix is tested before the "=" and "://" checks, so "sqlite:a=b.db" opens "a=b.db",
    // while a bare "a=b.db" is left to the connection string test.
    if (startsWith(url, "sqlite:"))
        return url.substr(7);
    if (url.find('=') != std::string::npos || url.find("://") != std::string::npos)
        return std::nullopt;
    if (url == ":memory:" || endsWith(url, ".db") || endsWith(url, ".sqlite") || endsWith(url, ".sqlite3"))
        return url;
    return std::nullopt;
}

// The connection string with every password value as "***".
std::string maskConninfo(const std::string &s)
{
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            out += s[i++];
            continue;
        }
        std::size_t k = i;
        while (k < s.size() && s[k] != '=' && !std::isspace(static_cast<unsigned char>(s[k])))
            ++k;
        const std::string keyword = s.substr(i, k - i);
        std::size_t e = k;
        while (e < s.size() && s[e] == ' ')
            ++e;
        // A word without "=" is copied as it stands, and scanning resumes right after it.
        if (e >= s.size() || s[e] != '=') {
            out += s.substr(i, k - i);
            i = k;
            continue;
        }
        ++e;
        while (e < s.size() && s[e] == ' ')
            ++e;
        std::size_t v = e;
        // A quoted value may hold blanks, and a backslash keeps the next character from closing
        // it, so 'a\'b c' is passed over whole.
        if (v < s.size() && s[v] == '\'') {
            for (++v; v < s.size() && s[v] != '\''; ++v)
                if (s[v] == '\\')
                    ++v;
            if (v < s.size())
                ++v;
        } else {
            while (v < s.size() && !std::isspace(static_cast<unsigned char>(s[v])))
                ++v;
        }
        // Keyword, "=" and the blanks around it are kept: "password = x host=h" becomes "password
        // = *** host=h".
        out += s.substr(i, e - i);
        out += keyword == "password" ? std::string("***") : s.substr(e, v - e);
        i = v;
    }
    return out;
}

// The URL with the password of its user part and of a "password=" query
// parameter as "***".
std::string maskUrl(const std::string &url)
{
    std::string out = url;
    const std::size_t scheme = out.find("://");
    const std::size_t authorityEnd = out.find_first_of("/?", scheme + 3);
    const std::size_t at = out.rfind('@', authorityEnd == std::string::npos ? out.size() : authorityEnd);
    if (at != std::string::npos && at > scheme) {
        const std::size_t colon = out.find(':', scheme + 3);
        if (colon != std::string::npos && colon < at)
            out.replace(colon + 1, at - colon - 1, "***");
    }
    for (std::size_t p = out.find('?'); p != std::string::npos; p = out.find('&', p + 1)) {
        if (out.compare(p + 1, 9, "password=") != 0)
            continue;
        // 10 is the separator plus the nine characters of "password=".
        const std::size_t start = p + 10, end = out.find('&', start);
        out.replace(start, (end == std::string::npos ? out.size() : end) - start, "***");
    }
    return out;
}

} // namespace

bool isConnectionLoss(const Error &e)
{
    // SQLite errors carry no state or "25P02", so they never count as a lost line.
    if (!e || e.sqlState.size() != 5)
        return false;
    return e.sqlState.compare(0, 2, "08") == 0 || e.sqlState == "57P01" || e.sqlState == "57P02" ||
           e.sqlState == "57P03";
}

// Runs after the driver's own members are gone, which is why a driver must empty the cache before
// it closes its handle.
Connection::~Connection() = default;

bool lockNotHad(const Error &e)
{
    if (!e)
        return false;
    // The numeric codes are SQLite's, so they are consulted only when there is no SQLSTATE.
    if (!e.sqlState.empty())
        return e.sqlState == "55P03";
    // SQLITE_BUSY, SQLITE_LOCKED
    return e.code == 5 || e.code == 6;
}

// The cache owns the statement returned. The pointer ends when its text is evicted, the cache is
// cleared, or the first call after a reconnect empties it, so callers should ask again rather than
// store it.
Statement *Connection::prepareCached(const std::string &sql)
{
    // The statements of a line that went are dropped here, where no caller
    // holds one any more.
    if (cacheLine_ != reconnects()) {
        clearStatementCache();
        cacheLine_ = reconnects();
    }
    if (auto it = cache_.find(sql); it != cache_.end()) {
        // splice moves the node without invalidating the iterator kept in the cache entry.
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return it->second.statement.get();
    }
    std::unique_ptr<Statement> st = prepareForCache(sql);
    if (!st)
        return nullptr;
    // Room is made only after the new text was prepared, so a refused one evicts nothing. The map
    // entry goes first because its key is read from the list's last node.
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
    // Both go together, since each entry holds an iterator into uses_.
    cache_.clear();
    uses_.clear();
}

// The default for an engine whose query() already suits long results; batch size and cursor choice
// are ignored.
std::unique_ptr<Cursor> Connection::stream(const std::string &sql, int, Outside, const std::vector<Value> &params)
{
    return query(sql, params);
}

std::string Connection::sqliteFile(const std::string &url)
{
    std::optional<std::string> target = sqliteTarget(url);
    return target && *target != ":memory:" ? *target : std::string();
}

UrlKind Connection::urlKind(const std::string &url)
{
    // "sqlite:" with nothing after it is a SQLite target without a file, hence Invalid.
    if (std::optional<std::string> target = sqliteTarget(url))
        return target->empty() ? UrlKind::Invalid : UrlKind::Sqlite;
    if (isPostgresUrl(url))
        return UrlKind::Postgres;
    if (url.find("://") != std::string::npos)
        return UrlKind::Invalid;
    return isConninfo(url) ? UrlKind::Postgres : UrlKind::Invalid;
}

std::string Connection::shownUrl(const std::string &url)
{
    if (sqliteTarget(url))
        return url;
    return url.find("://") != std::string::npos ? maskUrl(url) : maskConninfo(url);
}

std::unique_ptr<Connection> Connection::open(const std::string &url, std::string *errorMessage, OpenMode mode)
{
    auto refuse = [&](const std::string &message) -> std::unique_ptr<Connection> {
        if (errorMessage)
            *errorMessage = message;
        return nullptr;
    };
    if (url.empty())
        return refuse("no se indicó la base de datos");
    switch (urlKind(url)) {
    case UrlKind::Sqlite:
        // The dereference holds because urlKind() answers Sqlite only when sqliteTarget() gave a
        // non-empty target.
        return SqliteConnection::open(*sqliteTarget(url), errorMessage, mode == OpenMode::Create);
    case UrlKind::Postgres:
        return PgConnection::open(url, errorMessage);
    case UrlKind::Invalid:
        break;
    }
    // The message quotes the URL through shownUrl(), as it may end up on a screen or in a log.
    return refuse("\"" + shownUrl(url) + "\" no es una base de datos: use sqlite:ARCHIVO o postgresql://...");
}

} // namespace db
