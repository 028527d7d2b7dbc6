#pragma once
// The numbers and keys of the orders of one generation run.
//
// The order number (NRO_OC) comes from the host's consecutive numbers for
// the prefix "OCP", a block at a time (host::ConsecutiveBlock); when they
// give none the user is told, and a number made from the date and time is
// taken, the next one not given in this run nor stored in OCP. The order
// key (CNSOCP) is the company, site, warehouse, date, clock value and the
// run's order counter; a key given in this run or stored moves the counter
// part on. The stored keys of the day are read once, in one statement.

#include "host/session/Session.h"
#include "platform/ui/Seams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace host {
class ConsecutiveBlock;
}

namespace travo {

struct GenerationClock;

class OrderNumbers {
public:
    OrderNumbers(host::Session &session, ui::Seams &seams, const GenerationClock &clock);
    ~OrderNumbers();
    OrderNumbers(const OrderNumbers &) = delete;
    OrderNumbers &operator=(const OrderNumbers &) = delete;

    // Whether the next order's number has to be read from the database.
    bool needsDraw() const;

    // The next order's number, CSTRING(17) as the run holds it, and key,
    // CSTRING(41).
    struct Drawn {
        std::string number;
        std::string key;
    };
    Drawn draw();

    // Numbers drawn in the last block and not used go back (before the
    // commit; a rolled-back run gives them all back).
    void settle();

private:
    std::string fallbackNumber();
    bool keyStored(const std::string &prefix, const std::string &key);
    bool stored(std::unique_ptr<db::Statement> &lookup, const char *column, const std::string &value);

    host::Session &s_;
    ui::Seams &seams_;
    const GenerationClock &clock_;
    db::Connection &db_;
    std::unique_ptr<host::ConsecutiveBlock> block_;
    int32_t counter_ = 0;
    std::unordered_set<std::string> numbersTaken_;   // order numbers of this run
    std::unordered_set<std::string> keysTaken_;      // order keys of this run
    std::unique_ptr<db::Statement> numberLookup_, keyLookup_;
    // Keys of stored orders under a key prefix of this run, read once per
    // prefix: no other writer can add one while the run holds OCP.
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> storedKeys_;
};

} // namespace travo
