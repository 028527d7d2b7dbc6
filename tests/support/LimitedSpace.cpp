/*
 * Makes SQLite run out of space after a chosen amount of growth. The constructor tries to mount a
 * small tmpfs and copy the database there; when it returns early, mounted_ stays false and file_
 * remains the original. connect() picks the matching limit from mounted_, and the destructor
 * unmounts only what was mounted.
 */
#include "support/LimitedSpace.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace testsupport {

namespace {
int nextNumber()
{
    static int n = 0;
    return ++n;
}

constexpr std::size_t kPage = 4096;
// Rounds up to whole pages: 4096 bytes give 1, 4097 give 2.
std::size_t pages(std::size_t bytes) { return (bytes + kPage - 1) / kPage; }
} // namespace

LimitedSpace::LimitedSpace(const fs::path &file, std::size_t room) : file_(file), room_(room)
{
    // TRAVO_TEST_NO_MOUNT=1 tries the page cap where a mount would work.
    if (const char *v = std::getenv("TRAVO_TEST_NO_MOUNT"); v && *v && *v != '0')
        return;
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path() /
                         ("travo-small-" + std::to_string(::getpid()) + "-" + std::to_string(nextNumber()));
    fs::create_directories(dir, ec);
    if (ec)
        return;
    // The copy, its WAL index (32 KiB) and the room.
    const std::size_t size = (pages(fs::file_size(file, ec)) + 8 + pages(room)) * kPage;
    // A 10000-byte file with a room of 5000 gives (3 + 8 + 2) * 4096 = 53248 bytes.
    const std::string options = "size=" + std::to_string(size) + ",mode=0700";
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        fs::remove(dir, ec);
        return;
    }
    dir_ = dir;
    mounted_ = true;
    file_ = dir / file.filename();
    fs::copy_file(file, file_, ec);
    if (ec)
        ADD_FAILURE() << "cannot copy " << file << " to the tmpfs: " << ec.message();
}

LimitedSpace::~LimitedSpace()
{
    if (!mounted_)
        return;
    // MNT_DETACH succeeds even while a connection still has the file open, and leaves the folder
    // free to remove.
    if (::umount2(dir_.c_str(), MNT_DETACH) != 0)
        ADD_FAILURE() << "cannot unmount " << dir_;
    std::error_code ec;
    fs::remove(dir_, ec);
}

std::unique_ptr<db::Connection> LimitedSpace::connect() const
{
    std::string message;
    auto c = db::Connection::open(url(), &message, db::OpenMode::Existing);
    if (!c) {
        ADD_FAILURE() << "cannot open " << url() << ": " << message;
        return c;
    }
    if (mounted_) {
        EXPECT_TRUE(c->exec("PRAGMA cache_size = 20")) << c->error().message;
        return c;
    }
    int64_t count = 0;
    if (auto cur = c->query("PRAGMA page_count"); cur && cur->next())
        count = cur->integer(0);
    // The cap is a total: 10 pages and a room of 5000 give 12. SQLite does not store it in the
    // file, so each connection sets it again.
    const std::string cap = "PRAGMA max_page_count = " + std::to_string(count + int64_t(pages(room_)));
    auto cur = c->query(cap);
    EXPECT_TRUE(cur && cur->next()) << cap << ": " << c->error().message;
    return c;
}

} // namespace testsupport
