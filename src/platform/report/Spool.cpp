/*
 * Keeps length-prefixed records as one continuous run of bytes, its head in a temporary file and
 * its tail in buffer_. A record's id is its byte offset in that run, so written_ tells read()
 * which side to look on. append() fills the buffer and flush() moves it out whole, so a record is
 * never split between the two. After an error append() stops flushing until clear(), and the
 * records stay in memory with their ids still good.
 */
#include "platform/report/Spool.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstring>

namespace report {

namespace {

// Records wait in memory up to this size before they go to the file.
constexpr std::size_t kBuffer = 256 * 1024;

void putLength(std::string &out, uint32_t n)
{
    char b[4];
    std::memcpy(b, &n, 4);
    out.append(b, 4);
}

bool getLength(std::string_view in, std::size_t at, uint32_t *n)
{
    if (at + 4 > in.size())
        return false;
    std::memcpy(n, in.data() + at, 4);
    return true;
}

} // namespace

Spool::Spool() = default;

// Defined here because the unique_ptr can destroy a QTemporaryFile only where that type is
// complete.
Spool::~Spool() = default;

bool Spool::open()
{
    if (file_)
        return true;
    file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/travo-spool-XXXXXX");
    if (!file_->open()) {
        error_ = "No se pudo crear el archivo temporal: " + file_->errorString().toStdString();
        file_.reset();
        return false;
    }
    return true;
}

bool Spool::flush()
{
    if (buffer_.empty())
        return true;
    if (!open())
        return false;
    // read() and forEach() move the same file position, so each write first goes back to the end
    // of the counted bytes.
    if (!file_->seek(written_) || file_->write(buffer_.data(), qint64(buffer_.size())) != qint64(buffer_.size())) {
        error_ = "No se pudo escribir el archivo temporal: " + file_->errorString().toStdString();
        return false;
    }
    // Both change together, and only after a full write, so ids already given keep naming the same
    // bytes.
    written_ += int64_t(buffer_.size());
    buffer_.clear();
    return true;
}

Spool::Id Spool::append(std::string_view record)
{
    // In an empty Spool a 3-byte record gets id 0 and takes 4 + 3 bytes, so the next one gets id
    // 7.
    const Id id = written_ + int64_t(buffer_.size());
    putLength(buffer_, uint32_t(record.size()));
    buffer_.append(record);
    ++count_;
    if (buffer_.size() >= kBuffer && error_.empty())
        flush();
    return id;
}

std::string Spool::read(Id id) const
{
    if (id < 0)
        return {};
    if (id >= written_) {
        // Still in the buffer.
        const std::size_t at = std::size_t(id - written_);
        uint32_t n = 0;
        if (!getLength(buffer_, at, &n) || at + 4 + n > buffer_.size())
            return {};
        return buffer_.substr(at + 4, n);
    }
    if (!file_ || !file_->seek(id))
        return {};
    uint32_t n = 0;
    char b[4];
    if (file_->read(b, 4) != 4)
        return {};
    std::memcpy(&n, b, 4);
    std::string out(n, '\0');
    if (n && file_->read(out.data(), qint64(n)) != qint64(n))
        return {};
    return out;
}

void Spool::forEach(const std::function<bool(std::string_view record)> &each) const
{
    // Passes on the complete records and sets used to the bytes they took; false means the
    // callback asked to stop. The view points into chunk or buffer_, so it is good only during the
    // call.
    auto walk = [&](std::string_view records, std::size_t *used) {
        std::size_t at = 0;
        uint32_t n = 0;
        while (getLength(records, at, &n) && at + 4 + n <= records.size()) {
            if (!each(records.substr(at + 4, n)))
                return false;
            at += 4 + n;
        }
        if (used)
            *used = at;
        return true;
    };
    if (file_ && written_ > 0) {
        if (!file_->seek(0))
            return;
        std::string chunk;
        int64_t left = written_;
        while (left > 0) {
            const std::size_t want = std::size_t(std::min<int64_t>(left, int64_t(kBuffer)));
            const std::size_t had = chunk.size();
            // A record longer than kBuffer stays in chunk, which grows with each read until the
            // record is complete.
            chunk.resize(had + want);
            const qint64 got = file_->read(chunk.data() + had, qint64(want));
            if (got <= 0) {
                error_ = "No se pudo leer el archivo temporal: " + file_->errorString().toStdString();
                return;
            }
            chunk.resize(had + std::size_t(got));
            left -= got;
            std::size_t used = 0;
            if (!walk(chunk, &used))
                return;
            // The unread tail is the start of a record the next read completes.
            chunk.erase(0, used);
        }
    }
    walk(buffer_, nullptr);
}

// Offsets start again at 0, so ids given before must not be used afterwards.
void Spool::clear()
{
    file_.reset();
    buffer_.clear();
    written_ = 0;
    count_ = 0;
    error_.clear();
}

// {"P1", ""} takes 4 + (4 + 2) + (4 + 0) = 14 bytes. Lengths instead of separators let a field be
// empty or hold any byte.
std::string Spool::pack(const std::vector<std::string> &fields)
{
    std::string out;
    putLength(out, uint32_t(fields.size()));
    for (const std::string &f : fields) {
        putLength(out, uint32_t(f.size()));
        out += f;
    }
    return out;
}

std::vector<std::string> Spool::unpack(std::string_view record)
{
    std::vector<std::string> fields;
    uint32_t count = 0;
    if (!getLength(record, 0, &count))
        return fields;
    std::size_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        if (!getLength(record, at, &n) || at + 4 + n > record.size())
            break;
        fields.emplace_back(record.substr(at + 4, n));
        at += 4 + n;
    }
    return fields;
}

} // namespace report
