// Which URLs open a database and which are refused, what a refusal leaves
// behind (nothing), read-only SQLite files, and URLs shown with their
// password masked.

#include "platform/db/Connection.h"
#include "support/DbTest.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using db::Connection;
using db::OpenMode;
using db::UrlKind;

class OpenRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("travo-open-rules-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir_ / "ro.db", fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    std::string file(const std::string &name) const { return (dir_ / name).string(); }
    static std::string contents(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The folder's entries, to show a refusal made nothing.
    std::string listing() const
    {
        std::string out;
        for (const auto &e : fs::directory_iterator(dir_))
            out += e.path().filename().string() + " ";
        return out;
    }

    fs::path dir_;
};

TEST_F(OpenRules, urlKinds)
{
    const struct {
        const char *url;
        UrlKind kind;
    } cases[] = {
        {"sqlite:/data/c.db", UrlKind::Sqlite},
        {"sqlite:relative/c", UrlKind::Sqlite},
        {"/data/c.sqlite3", UrlKind::Sqlite},
        {":memory:", UrlKind::Sqlite},
        {"postgresql://u@h/c", UrlKind::Postgres},
        {"postgres://h/c", UrlKind::Postgres},
        {"host=db dbname=compras", UrlKind::Postgres},
        {" dbname = x.db", UrlKind::Postgres},
        {"service=compras", UrlKind::Postgres},
        {"sqlite:", UrlKind::Invalid},
        {"mysql://h/c", UrlKind::Invalid},
        {"file:///tmp/c.db", UrlKind::Invalid},
        {"/data/compras", UrlKind::Invalid},
        {"compras", UrlKind::Invalid},
        {"c.txt", UrlKind::Invalid},
        {"=x", UrlKind::Invalid},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Connection::urlKind(c.url), c.kind) << c.url;
}

TEST_F(OpenRules, refusedUrlsAndPathsCreateNothing)
{
    const struct {
        std::string url;
        OpenMode mode;
        std::string message;
    } cases[] = {
        {"mysql://u:pw@h/c", OpenMode::Create, "\"mysql://u:***@h/c\" no es una base de datos: use sqlite:ARCHIVO o postgresql://..."},
        {file("plain"), OpenMode::Create, "no es una base de datos: use sqlite:ARCHIVO o postgresql://..."},
        {"sqlite:" + file("no/such/c.db"), OpenMode::Create, "no existe la carpeta " + file("no/such")},
        {"sqlite:" + file("missing.db"), OpenMode::Existing, "no existe la base de datos " + file("missing.db")},
        {"sqlite:" + dir_.string(), OpenMode::Create, "no es un archivo de base de datos"},
        {"", OpenMode::Create, "no se indicó la base de datos"},
    };
    for (const auto &c : cases) {
        std::string message;
        EXPECT_FALSE(Connection::open(c.url, &message, c.mode)) << c.url;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.url << ": " << message;
    }
    EXPECT_EQ(listing(), "") << "nothing made";
    // With Create a missing file in an existing folder is made.
    EXPECT_TRUE(Connection::open("sqlite:" + file("new.db"), nullptr, OpenMode::Create));
    EXPECT_TRUE(fs::exists(file("new.db")));
}

TEST_F(OpenRules, emptyAndForeignFilesAreRefusedUntouched)
{
    { std::ofstream(file("empty.db")); }
    { std::ofstream(file("notes.db")) << "Lista de compras: 3 resmas de papel\n"; }
    const std::string notes = contents(file("notes.db"));
    for (OpenMode mode : {OpenMode::Create, OpenMode::Existing}) {
        std::string message;
        EXPECT_FALSE(Connection::open("sqlite:" + file("empty.db"), &message, mode));
        EXPECT_EQ(message, "el archivo " + file("empty.db") + " está vacío: no es una base de datos");
        EXPECT_FALSE(Connection::open("sqlite:" + file("notes.db"), &message, mode));
        EXPECT_EQ(message, "el archivo " + file("notes.db") + " no es una base de datos SQLite");
    }
    EXPECT_EQ(fs::file_size(file("empty.db")), 0u);
    EXPECT_EQ(contents(file("notes.db")), notes);
    EXPECT_EQ(listing().size(), std::string("empty.db notes.db ").size()) << listing();
}

TEST_F(OpenRules, readOnlyFileOpensForReadingAndRefusesWrites)
{
    const std::string url = "sqlite:" + file("ro.db");
    {
        auto c = Connection::open(url);
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->exec("CREATE TABLE t (a INTEGER)"));
        ASSERT_TRUE(c->exec("INSERT INTO t VALUES (1), (2)"));
    }
    fs::permissions(file("ro.db"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string message;
    auto c = Connection::open(url, &message, OpenMode::Existing);
    ASSERT_TRUE(c) << "the WAL journal does not stop the open: " << message;
    auto rows = c->query("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(rows && rows->next()) << c->error().message;
    EXPECT_EQ(rows->integer(0), 2);
    rows.reset();
    EXPECT_FALSE(c->exec("INSERT INTO t VALUES (3)"));
    EXPECT_EQ(c->error().message.rfind("La base de datos es de solo lectura: no se guardó el cambio", 0), 0u)
        << c->error().message;
    EXPECT_TRUE(c->readOnly());
    EXPECT_FALSE(c->begin(100));
    EXPECT_EQ(c->error().message, Connection::kReadOnlyText);
    c.reset();
    fs::permissions(file("ro.db"), fs::perms::owner_all);
    auto again = Connection::open(url);
    auto n = again->query("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(n && n->next());
    EXPECT_EQ(n->integer(0), 2);
}

// A database in a folder where no file can be made (a read-only mount, or
// a folder closed to writing): SQLite cannot make its WAL index there, yet
// the file opens for looking.
TEST_F(OpenRules, databaseInAReadOnlyFolderOpensForReading)
{
    const fs::path folder = dir_ / "cerrada";
    fs::create_directories(folder);
    // Root writes in any folder: it gets a file system of its own, made read-only.
    const bool mounted = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
    if (::geteuid() == 0 && !mounted)
        GTEST_SKIP() << "root needs a read-only mount for this";
    struct Reopen {
        fs::path folder;
        bool mounted;
        ~Reopen()
        {
            std::error_code ec;
            if (mounted)
                ::umount2(folder.c_str(), MNT_DETACH);
            else
                fs::permissions(folder, fs::perms::owner_all, ec);
        }
    } reopen{folder, mounted};
    const std::string url = "sqlite:" + (folder / "c.db").string();
    {
        auto c = Connection::open(url);
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->exec("CREATE TABLE t (a INTEGER)"));
        ASSERT_TRUE(c->exec("INSERT INTO t VALUES (1), (2), (3)"));
    }
    ASSERT_FALSE(fs::exists(folder / "c.db-wal")) << "closed without its journal";
    if (mounted)
        ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    else
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

    std::string message;
    auto c = Connection::open(url, &message, OpenMode::Existing);
    ASSERT_TRUE(c) << message;
    auto rows = c->query("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(rows && rows->next()) << c->error().message;
    EXPECT_EQ(rows->integer(0), 3);
    rows.reset();
    EXPECT_TRUE(c->readOnly());
    EXPECT_FALSE(c->exec("INSERT INTO t VALUES (4)"));
    EXPECT_FALSE(c->begin(100));
    EXPECT_EQ(c->error().message, Connection::kReadOnlyText);
    c.reset();
    EXPECT_FALSE(fs::exists(folder / "c.db-shm"));
}

TEST(ShownUrl, passwordsAreMasked)
{
    const struct {
        const char *url, *shown;
    } cases[] = {
        {"postgresql://ana:s3cr3t@db.example:5432/compras", "postgresql://ana:***@db.example:5432/compras"},
        {"postgres://ana@db/compras?password=s3cr3t&sslmode=require",
         "postgres://ana@db/compras?password=***&sslmode=require"},
        {"postgresql://db/compras", "postgresql://db/compras"},
        {"host=db dbname=compras user=ana password=s3cr3t", "host=db dbname=compras user=ana password=***"},
        {"host=db password = 'con espacio \\' s3cr3t' dbname=c", "host=db password = *** dbname=c"},
        {"sqlite:/data/compras.db", "sqlite:/data/compras.db"},
        {"mysql://ana:s3cr3t@h/c", "mysql://ana:***@h/c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Connection::shownUrl(c.url), c.shown) << c.url;
}

} // namespace
