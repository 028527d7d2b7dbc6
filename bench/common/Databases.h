#pragma once
// Throwaway databases of one engine, by name: SQLite files in a work
// folder, or databases of a PostgreSQL cluster (the benchmarks' own
// cluster: names are dropped and made at will). A copy of a prepared
// database gives each measured run the same starting rows.

#include "platform/db/Connection.h"

#include <memory>
#include <string>

namespace bench {

class Databases {
public:
    // engine "sqlite" (files under workDir) or "postgres" (pgUrl names a
    // database of the cluster to connect to for administration).
    static std::unique_ptr<Databases> make(const std::string &engine, const std::string &workDir,
                                           const std::string &pgUrl, std::string *error);
    virtual ~Databases() = default;

    virtual db::Engine engine() const = 0;
    std::string engineName() const { return engine() == db::Engine::Sqlite ? "SQLite" : "PostgreSQL"; }
    // What db::Connection::open and travo-batch --db take.
    virtual std::string url(const std::string &name) const = 0;
    virtual bool exists(const std::string &name) = 0;
    virtual bool drop(const std::string &name) = 0;
    // `to` becomes a copy of `from` (dropped first when present).
    virtual bool copy(const std::string &from, const std::string &to) = 0;
    virtual bool rename(const std::string &from, const std::string &to) = 0;
    // An empty database (SQLite: nothing to do, the file is made on opening).
    virtual bool create(const std::string &name) = 0;
    // Bytes the database takes (0 when unknown).
    virtual long long size(const std::string &name) = 0;
    const std::string &error() const { return error_; }

protected:
    std::string error_;
};

} // namespace bench
