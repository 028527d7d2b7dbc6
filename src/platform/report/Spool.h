#pragma once
// Records of bytes kept in a temporary file instead of memory, for what a
// long report must keep until its end (rows printed later, the export
// data). Only the file's write buffer stays in memory; a record is read
// back by the id append() gave, or all of them in the order written. The
// file is removed with the Spool.
//
//   report::Spool spool;
//   report::Spool::Id id = spool.append(report::Spool::pack({"P1", "Ferretería"}));
//   std::vector<std::string> fields = report::Spool::unpack(spool.read(id));
//   spool.forEach([](std::string_view record) { ...; return true; });

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTemporaryFile;

namespace report {

class Spool {
public:
    using Id = int64_t;

    Spool();
    ~Spool();
    Spool(const Spool &) = delete;
    Spool &operator=(const Spool &) = delete;

    // When the temporary file cannot be made or written, the records stay
    // in memory and ok() turns false (error() says why); none is lost.
    Id append(std::string_view record);
    // The record of that id; empty when it cannot be read.
    std::string read(Id id) const;
    // Every record in the order written; the callback answers whether to go on.
    void forEach(const std::function<bool(std::string_view record)> &each) const;
    long size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    // Drops every record.
    void clear();

    // Text fields as one record and back.
    static std::string pack(const std::vector<std::string> &fields);
    static std::vector<std::string> unpack(std::string_view record);

private:
    bool open();
    bool flush();

    std::unique_ptr<QTemporaryFile> file_;
    std::string buffer_;           // records not yet in the file
    int64_t written_ = 0;          // bytes in the file
    long count_ = 0;
    mutable std::string error_;
};

} // namespace report
