#pragma once
// travo-batch run as the administrator on a session fixture's own database
// (SQLite or PostgreSQL), in a temporary folder of its own:
//
//   class AwardCommandTest : public testsupport::BatchCommandTest<AwardTest> {};
//   Result r = batch({"award", "00000001"});   // --db <freshUrl()> --user ADMIN award 00000001
//
// Base is a testsupport::SessionTest; BatchCommandTest's SetUp registers
// ADMIN as the administrator of company 01, warehouse 01 (BatchOnSession
// leaves that to the test, for a database init makes). The test program
// names the tool in TRAVO_BATCH.

#include "support/BatchRunner.h"
#include "support/SignOnRows.h"

#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Runs the tool on the fixture's database, as ADMIN, whoever made it.
template <class Base>
class BatchOnSession : public Base {
protected:
    using Result = BatchResult;

    Result batch(QStringList args) { return batchOn(this->freshUrl(), std::move(args)); }
    Result batchOn(const std::string &url, const QStringList &args) const
    {
        std::vector<std::string> all{"--db", url, "--user", "ADMIN"};
        for (const QString &a : args)
            all.push_back(a.toStdString());
        return runner_.exec(all);
    }
    // The same with the database to the program alone: the session is closed
    // for the run and opened again after it.
    Result batchAlone(QStringList args)
    {
        this->session_.reset();
        Result r = batch(std::move(args));
        std::string error;
        this->session_ = host::Session::open(this->signOn(), &error);
        return r;
    }
    // The program's current folder, and a file in it.
    const std::filesystem::path &batchFolder() const { return runner_.dir(); }
    QString batchFile(const QString &name) const
    {
        return QString::fromStdString((runner_.dir() / name.toStdString()).string());
    }

private:
    BatchRunner runner_{TRAVO_BATCH, "travo-b"};
};

// ADMIN signed on by SetUp.
template <class Base>
class BatchCommandTest : public BatchOnSession<Base> {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        registerAdministrator(this->session(), "ADMIN");
        registerPlaces(this->session(), "01", {"01"}, {"01"});
    }
};

} // namespace testsupport
