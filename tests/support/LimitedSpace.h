#pragma once
// A SQLite database with little room left to grow, as on a nearly full disk.
//
// Where the test may mount one, the database is a copy of the given file on
// a tmpfs of its own with `room` bytes free beside it, and connect() keeps
// a small page cache, so that a long transaction's pages reach the file
// (and fail there) before its commit, as a large run's do. Elsewhere the
// database is the file itself and connect() caps its size (PRAGMA
// max_page_count) at `room` bytes more than it holds: a write that needs
// a page more fails as on a full disk. Either way SQLite answers
// SQLITE_FULL and may roll the open transaction back by itself.
//
// TRAVO_TEST_NO_MOUNT=1 takes the second way where the first would work.
// The file is copied when the object is made: close its connections
// first. The mount and the copy are removed with the object.

#include "platform/db/Connection.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace testsupport {

class LimitedSpace {
public:
    LimitedSpace(const std::filesystem::path &file, std::size_t room);
    ~LimitedSpace();
    LimitedSpace(const LimitedSpace &) = delete;
    LimitedSpace &operator=(const LimitedSpace &) = delete;

    // Whether the database is on a tmpfs of its own (else its pages are capped).
    bool onTmpfs() const { return mounted_; }
    std::string url() const { return "sqlite:" + file_.string(); }
    // A connection with the limit in force; null (with a test failure) when it cannot be opened.
    std::unique_ptr<db::Connection> connect() const;

private:
    std::filesystem::path dir_;    // the mount point, when mounted
    std::filesystem::path file_;   // the database used
    std::size_t room_;
    bool mounted_ = false;
};

} // namespace testsupport
