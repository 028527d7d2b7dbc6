#pragma once
// The cost lines of a generation run's quotations (CTZC) copied into the
// orders that took their items (OCPC), read through the view's row reader.
//
// The lines of kChunk quotations are read ahead in one statement; when it
// is refused (or its rows cannot all be read), each quotation's lines are
// read on their own, as the run describes them, so that the failure is
// traced with its statement. A line number another quotation of the same
// order brought already takes the next free one of that order.

#include "travo/orders/OrderWriter.h"

#include "host/session/Session.h"
#include "platform/file/View.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace travo {

class CostLineCopier {
public:
    // Quotations whose cost lines are read in one statement.
    static constexpr std::size_t kChunk = 500;

    CostLineCopier(host::Session &session, OrderWriter &writer, RunFailures &failures);
    ~CostLineCopier();
    CostLineCopier(const CostLineCopier &) = delete;
    CostLineCopier &operator=(const CostLineCopier &) = delete;

    // Prepares the one quotation's read; false with its text.
    bool prepare(std::string &refused);

    // Reads the lines of these quotations, for copy() to take.
    void readAhead(const std::vector<std::string> &quotations);

    // The quotation's lines inserted under the order (its index in the run
    // and its key).
    void copy(const std::string &cnsctz, std::size_t order, const std::string &orderKey);

    int copied() const { return copied_; }

private:
    void readOne(const std::string &cnsctz, std::size_t order, const std::string &orderKey);
    file::ValueRow rowOf(const db::Cursor &c) const;
    void store(const std::string &cnsctz, std::size_t order, const std::string &orderKey, const file::ValueRow &row);
    std::string lineNumber(std::size_t order, const std::string &orderKey, const std::string &cnsctz,
                           const std::string &item);

    host::Session &s_;
    db::Connection &db_;
    OrderWriter &writer_;
    RunFailures &failures_;
    std::unique_ptr<db::Statement> select_;
    bool aheadRead_ = false;
    bool aheadFailed_ = false;   // a read ahead was refused: one read per quotation from then on
    std::unordered_map<std::string, std::vector<file::ValueRow>> ahead_;
    std::unordered_map<std::size_t, std::unordered_set<std::string>> linesOfOrder_;
    int copied_ = 0;
};

} // namespace travo
