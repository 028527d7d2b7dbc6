/*
 * Carries out the named-database operations for two engines: on SQLite as work on files in a
 * folder, on PostgreSQL as administrative SQL over one connection kept open. make chooses the
 * class and checks the folder or the connection first, so an object it returns has somewhere to
 * work. Copy and rename clear the target before they fill it, so a failure after that leaves no
 * old target behind; the text of the failure is then in error().
 */
#include "common/Databases.h"

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace bench {

namespace {

class SqliteDatabases : public Databases {
public:
    explicit SqliteDatabases(fs::path dir) : dir_(std::move(dir)) {}
    db::Engine engine() const override { return db::Engine::Sqlite; }
    std::string url(const std::string &name) const override { return "sqlite:" + file(name).string(); }
    bool exists(const std::string &name) override { return fs::exists(file(name)); }
    bool drop(const std::string &name) override
    {
        std::error_code ec;
        // The side files must go as well: a write-ahead log left behind would sit beside a new
        // database of the same name. Errors are ignored, since a file that is absent is already
        // dropped.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(file(name).string() + suffix, ec);
        return true;
    }
    bool copy(const std::string &from, const std::string &to) override
    {
        drop(to);
        std::error_code ec;
        // Committed rows may still be only in the -wal file, so it travels with the main file. The
        // -shm index is left out because SQLite rebuilds it from the log. No connection should be
        // writing to the source meanwhile.
        for (const char *suffix : {"", "-wal"}) {
            const fs::path src = file(from).string() + suffix;
            if (!fs::exists(src))
                continue;
            if (!fs::copy_file(src, file(to).string() + suffix, fs::copy_options::overwrite_existing, ec)) {
                error_ = "cannot copy " + src.string() + ": " + ec.message();
                return false;
            }
        }
        return true;
    }
    bool rename(const std::string &from, const std::string &to) override
    {
        drop(to);
        std::error_code ec;
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const fs::path src = file(from).string() + suffix;
            if (fs::exists(src))
                fs::rename(src, file(to).string() + suffix, ec);
            if (ec) {
                error_ = ec.message();
                return false;
            }
        }
        return true;
    }
    bool create(const std::string &) override { return true; }
    long long size(const std::string &name) override
    {
        // Only the main file is measured, not a -wal beside it.
        std::error_code ec;
        auto n = fs::file_size(file(name), ec);
        return ec ? 0 : (long long)n;
    }

private:
    fs::path file(const std::string &name) const { return dir_ / (name + ".db"); }
    fs::path dir_;
};

class PgDatabases : public Databases {
public:
    PgDatabases(std::string adminUrl, std::unique_ptr<db::Connection> admin)
        : adminUrl_(std::move(adminUrl)), admin_(std::move(admin))
    {
    }
    db::Engine engine() const override { return db::Engine::Postgres; }
    std::string url(const std::string &name) const override
    {
        // Works on the keyword=value form: host=/tmp dbname=postgres becomes host=/tmp dbname=q1,
        // and a text without dbname gets one appended.
        static const std::regex dbname(R"(dbname\s*=\s*\S+)");
        if (std::regex_search(adminUrl_, dbname))
            return std::regex_replace(adminUrl_, dbname, "dbname=" + name);
        return adminUrl_ + " dbname=" + name;
    }
    bool exists(const std::string &name) override
    {
        auto c = admin_->query("SELECT 1 FROM pg_database WHERE datname = ?", {name});
        return c && c->next();
    }
    // FORCE ends sessions still connected, which would otherwise make the drop fail. Names go in
    // unquoted, so they must be plain lower-case identifiers to match what exists looks up.
    bool drop(const std::string &name) override { return run("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"); }
    bool copy(const std::string &from, const std::string &to) override
    {
        // PostgreSQL copies a template only while nobody else is connected to it, so close
        // connections to the source first.
        return drop(to) && run("CREATE DATABASE " + to + " TEMPLATE " + from);
    }
    bool rename(const std::string &from, const std::string &to) override
    {
        return drop(to) && run("ALTER DATABASE " + from + " RENAME TO " + to);
    }
    bool create(const std::string &name) override { return drop(name) && run("CREATE DATABASE " + name); }
    long long size(const std::string &name) override
    {
        auto c = admin_->query("SELECT pg_database_size(?)", {name});
        return c && c->next() ? c->integer(0) : 0;
    }

private:
    // DROP and CREATE DATABASE are refused inside a transaction block, so admin_ must have none
    // open.
    bool run(const std::string &sql)
    {
        if (admin_->exec(sql))
            return true;
        error_ = sql + ": " + admin_->error().message;
        return false;
    }
    std::string adminUrl_;
    std::unique_ptr<db::Connection> admin_;
};

} // namespace

std::unique_ptr<Databases> Databases::make(const std::string &engine, const std::string &workDir,
                                           const std::string &pgUrl, std::string *error)
{
    if (engine == "sqlite") {
        std::error_code ec;
        fs::create_directories(workDir, ec);
        if (ec) {
            if (error)
                *error = "cannot create " + workDir + ": " + ec.message();
            return nullptr;
        }
        return std::make_unique<SqliteDatabases>(fs::absolute(workDir));
    }
    if (engine == "postgres") {
        if (pgUrl.empty()) {
            if (error)
                *error = "no PostgreSQL cluster (set TRAVO_TEST_PG_URL or --pg-url)";
            return nullptr;
        }
        auto admin = db::Connection::open(pgUrl, error);
        if (!admin)
            return nullptr;
        return std::make_unique<PgDatabases>(pgUrl, std::move(admin));
    }
    if (error)
        *error = "unknown engine " + engine + " (sqlite or postgres)";
    return nullptr;
}

} // namespace bench
