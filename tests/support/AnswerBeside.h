#pragma once
// Another buyer's answer beside a test's own writing on PostgreSQL, on
// connections of its own: hold() begins it as an answer begins (beside the
// other writers of CTZ, CTZI and CTZC) and locks the quotation's row;
// writeWhenWaitedFor() then, on a thread, waits until a session waits for
// the answer's locks (or gives up looking after a while),
// runs its write and commits. Only a session waiting for the answer
// counts: the tests of a run share one database, and a wait of another
// test beside it would let the answer go too early. The thread is joined when finish() is called
// or the object goes, and the transaction rolled back if it is still open.

#include "platform/db/Connection.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class AnswerBeside {
public:
    AnswerBeside(std::unique_ptr<db::Connection> answer, std::unique_ptr<db::Connection> watch)
        : answer_(std::move(answer)), watch_(std::move(watch))
    {
    }
    ~AnswerBeside()
    {
        finish();
        if (answer_ && answer_->inTransaction())
            answer_->rollback();
    }
    AnswerBeside(const AnswerBeside &) = delete;
    AnswerBeside &operator=(const AnswerBeside &) = delete;

    bool hold(const std::string &cnsctz)
    {
        if (!answer_ || !watch_)
            return false;
        if (!answer_->beginWriting(10000, {"CTZ", "CTZI", "CTZC"}))
            return false;
        // Asked inside the transaction: through a pooler it is its server's.
        if (auto pid = answer_->query("SELECT pg_backend_pid()"); pid && pid->next())
            pid_ = pid->integer(0);
        auto c = answer_->query(answer_->lockingSelect("SELECT CNSCTZ FROM CTZ WHERE CNSCTZ = ?"), {cnsctz});
        if (!c)
            return false;
        while (c->next()) {
        }
        return !c->error();
    }

    void writeWhenWaitedFor(std::string sql)
    {
        thread_ = std::thread([this, sql = std::move(sql)] {
            for (int i = 0; i < 2000 && !waitedFor(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stored_ = answer_->exec(sql) && answer_->commit();
            if (!stored_)
                error_ = answer_->error();
        });
    }

    void finish()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // After finish(): whether the write and its commit went through, or why not.
    bool stored() const { return stored_; }
    const db::Error &error() const { return error_; }

private:
    bool waitedFor()
    {
        auto c = watch_->query("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                               "AND wait_event_type = 'Lock' AND ? = ANY(pg_blocking_pids(pid))",
                               {pid_});
        return c && c->next() && c->integer(0) > 0;
    }

    std::unique_ptr<db::Connection> answer_, watch_;
    std::thread thread_;
    int64_t pid_ = 0;   // the answer's server process
    bool stored_ = false;
    db::Error error_;
};

} // namespace testsupport
