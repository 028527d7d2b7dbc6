/*
 * Prepares benchmark databases and counts rows in them. openDatabases picks the store from the
 * options, prepareScaled fills a named database by running travo-batch as a child process, and the
 * count functions open a connection of their own for one query. A failed load is reported in
 * LoadResult::error, while the other functions print the error themselves.
 */
#include "common/Data.h"

#include "common/Harness.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace bench {

std::unique_ptr<Databases> openDatabases(const Options &o, const char *program)
{
    // The variable is only a default: --pg-url wins over it, and with neither the text is empty,
    // which Databases::make refuses for postgres.
    const char *envPg = std::getenv("TRAVO_TEST_PG_URL");
    std::string error;
    // Absolute, so that a program may change its current folder.
    const std::string work = std::filesystem::absolute(o.get("work", "/tmp/travo-bench")).string();
    auto dbs = Databases::make(o.get("engine", "sqlite"), work,
                               o.get("pg-url", envPg ? envPg : ""), &error);
    if (!dbs)
        std::cerr << program << ": " << error << "\n";
    return dbs;
}

LoadResult prepareScaled(Databases &dbs, const std::string &name, int quotations)
{
    LoadResult r;
    // Reuse goes by name alone, without looking at the scale of what is stored, so the name has to
    // differ for each scale.
    if (dbs.exists(name)) {
        r.ok = r.reused = true;
        return r;
    }
    const std::string tmp = name + "_loading";
    dbs.drop(tmp);
    // On PostgreSQL travo-batch can only connect to a database that exists already.
    if (dbs.engine() == db::Engine::Postgres && !dbs.create(tmp)) {
        r.error = dbs.error();
        return r;
    }
    std::cerr << "bench: travo-batch init --scale " << quotations << " (" << dbs.engineName() << ")" << std::endl;
    ChildResult c = runProgram(binDir() + "/travo-batch",
                               {"--db", dbs.url(tmp), "init", "--scale", std::to_string(quotations)}, true);
    r.seconds = c.wallSeconds;
    r.maxRssKb = c.maxRssKb;
    if (!c.ok()) {
        r.error = "travo-batch init --scale " + std::to_string(quotations) + " failed (exit " +
                  std::to_string(c.exitCode) + "):\n" + c.output;
        dbs.drop(tmp);
        return r;
    }
    if (!dbs.rename(tmp, name)) {
        r.error = dbs.error();
        return r;
    }
    r.ok = true;
    return r;
}

long long countRows(Databases &dbs, const std::string &name, const std::string &sql)
{
    std::string error;
    auto db = db::Connection::open(dbs.url(name), &error);
    if (!db) {
        std::cerr << "bench: " << error << "\n";
        return -1;
    }
    auto c = db->query(sql);
    if (!c || !c->next()) {
        std::cerr << "bench: " << sql << ": " << db->error().message << "\n";
        return -1;
    }
    return c->integer(0);
}

long long countAwarded(Databases &dbs, const std::string &name, const std::string &company,
                       const std::string &warehouse, const std::string &conditions)
{
    // Joins and filters as runBaseline's selection does, so on the same data the count equals the
    // order lines it makes.
    return countRows(dbs, name,
                     "SELECT COUNT(*) FROM CTZ,CTZI,RQUI WHERE CTZ.CNSCTZ = CTZI.CNSCTZ AND CTZI.CNSRQU = RQUI.CNSRQU"
                     " AND CTZI.ITEM_RQU = RQUI.ITEM_RQU AND CTZ.COMPANIA = '" + company + "' AND CTZ.BODEGA = '" +
                         warehouse + "' AND CTZ.STATUS = '4' AND CTZI.ADJUDICADO = '4'" + conditions);
}

} // namespace bench
