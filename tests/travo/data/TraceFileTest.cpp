/*
 * Checks how a run's trace text file is created, named, shown and emptied, and which paths it
 * refuses. Each test gets a folder of its own, and startRun writes the two header lines and
 * returns the size reached. That size goes to showOrClear at the end of the run, which tells by it
 * whether anything was traced after the header. What was opened or reported is then read back from
 * the scripted seams, and the text from the file itself.
 */
#include "travo/data/TraceFile.h"

#include "platform/ui/ScriptedSeams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads in binary, so line ends are compared as written. A file that cannot be opened gives an
// empty string, so a check that some text is absent does not show that the file exists.
std::string contents(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TraceFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test programs running at once out of each other's
        // folders. The removal below clears what an earlier process with the same id may have
        // left.
        dir = fs::temp_directory_path() / ("travo-trace-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        path = dir / "sub" / "RRU.txt";
    }
    void TearDown() override { fs::remove_all(dir); }

    // A run as the order generation makes it: reset, header, body, end.
    std::uintmax_t startRun(travo::TraceFile &t)
    {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a size cannot do.
        EXPECT_TRUE(t.reset());
        t.add("Para el Proceso travo:WinGenOCP - Generacion de Ordenes de Compra 01.02.2026");
        t.add("        El Usuario ADMIN De la Empresa Demo");
        return t.size();
    }

    fs::path dir, path;
    ui::ScriptedSeams seams;
};

TEST_F(TraceFileTest, eachRunRecreatesTheFile)
{
    travo::TraceFile t(path);
    startRun(t);
    t.add("from the first run");
    t.close();
    // The same object runs twice. The exact comparison below shows that the second reset started
    // from nothing instead of appending, as the header is there only once.
    startRun(t);
    const std::string text = contents(path);
    EXPECT_EQ(text.find("from the first run"), std::string::npos);
    EXPECT_EQ(text,
              "Para el Proceso travo:WinGenOCP - Generacion de Ordenes de Compra 01.02.2026\n"
              "        El Usuario ADMIN De la Empresa Demo\n");
}

TEST_F(TraceFileTest, aRunBesideAnotherKeepsItsOwnFile)
{
    // Two generations of one user at once: the second must neither fail on
    // the first one's file nor take it away from under it.
    travo::TraceFile first(path);
    startRun(first);
    first.add("from the first run");
    travo::TraceFile second(path);
    startRun(second);
    second.add("from the second run");
    ASSERT_NE(second.name(), first.name());
    EXPECT_EQ(first.name(), path);
    EXPECT_EQ(second.name().parent_path(), path.parent_path());
    EXPECT_NE(contents(first.name()).find("from the first run"), std::string::npos);
    EXPECT_NE(contents(second.name()).find("from the second run"), std::string::npos);
    EXPECT_EQ(contents(second.name()).find("from the first run"), std::string::npos);

    // Once the first has ended, the next run takes the usual name again.
    first.close();
    // The second run is still open here, so the usual name depends only on whether that one file
    // is free, not on all runs being over.
    travo::TraceFile third(path);
    startRun(third);
    EXPECT_EQ(third.name(), path);
}

TEST_F(TraceFileTest, nothingTracedEmptiesTheFileAndOpensNothing)
{
    travo::TraceFile t(path);
    const auto noted = startRun(t);
    // Nothing was added after the size was noted, so the result is false. The header goes too: the
    // file stays but has 0 bytes.
    EXPECT_FALSE(t.showOrClear(seams, noted));
    EXPECT_TRUE(seams.opened.empty());
    EXPECT_TRUE(seams.messages.empty());
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(TraceFileTest, tracedRunIsOpenedThroughTheShellAndStaysWritable)
{
    travo::TraceFile t(path);
    const auto noted = startRun(t);
    t.add("ERROR AL INSERTAR ORDEN DE COMPRA (OCP)");
    EXPECT_TRUE(t.showOrClear(seams, noted));
    ASSERT_EQ(seams.opened.size(), 1u);
    EXPECT_EQ(seams.opened[0], path.string());
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_TRUE(t.isOpen());
    // Read while the trace is still open, so an added line must reach the file without waiting for
    // close().
    EXPECT_NE(contents(path).find("ERROR AL INSERTAR ORDEN DE COMPRA (OCP)\n"), std::string::npos);
}

TEST_F(TraceFileTest, shellRefusalIsReportedWithTheFileName)
{
    seams.shellResult = false;
    travo::TraceFile t(path);
    const auto noted = startRun(t);
    t.add("x");
    EXPECT_FALSE(t.showOrClear(seams, noted));
    // One message carries both the text and the path, divided by a bar.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No program associated with this file|" + path.string());
}

TEST_F(TraceFileTest, withoutADesktopProgramTheViewerShowsTheFile)
{
    seams.shellResult = false;
    travo::TraceFile t(path);
    std::vector<fs::path> viewed;
    // The viewer's true counts as shown: showOrClear returns true although the shell refused, and
    // no message appears.
    t.setViewer([&](const fs::path &p) {
        viewed.push_back(p);
        return true;
    });
    const auto noted = startRun(t);
    t.add("x");
    EXPECT_TRUE(t.showOrClear(seams, noted));
    ASSERT_EQ(viewed.size(), 1u);
    EXPECT_EQ(viewed[0], path);
    EXPECT_TRUE(seams.messages.empty()) << "no English pop-up";
}

TEST_F(TraceFileTest, onlyARegularFileInAnExistingFolderIsReplaced)
{
    // Each path must be refused by check, reset and add alike, with an error that names it. For
    // the empty path the search for the name succeeds at position 0, so that case rests on the
    // error not being empty.
    struct Case {
        const char *name;
        fs::path path;
    } refused[] = {
        {"a directory", dir / "sub"},
        {"a device", "/dev/null"},
        {"a missing folder", dir / "missing" / "RRU.txt"},
        {"a symbolic link", dir / "link.txt"},
        {"no path", fs::path()},
    };
    // Shows after the loop that the refused directory kept what was in it.
    fs::create_directories(dir / "sub" / "keep");
    { std::ofstream(dir / "target.txt") << "keep me\n"; }
    // The target is a regular file, so a test that followed the link would accept it; the
    // unchanged text below shows that it was not replaced.
    fs::create_symlink(dir / "target.txt", dir / "link.txt");
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        travo::TraceFile t(c.path);
        std::string why;
        EXPECT_FALSE(t.check(&why));
        EXPECT_FALSE(t.reset());
        EXPECT_FALSE(t.add("x"));
        EXPECT_FALSE(t.lastError().empty());
        EXPECT_NE(t.lastError().find(c.path.string()), std::string::npos) << t.lastError();
    }
    EXPECT_TRUE(fs::is_directory(dir / "sub" / "keep"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_EQ(contents(dir / "target.txt"), "keep me\n");

    // A regular file is replaced by one its owner alone can read.
    { std::ofstream(path) << "old\n"; }
    // Opened to everybody first, so the owner's read and write rights checked below cannot simply
    // be those the old file had.
    fs::permissions(path, fs::perms::all);
    travo::TraceFile t(path);
    startRun(t);
    t.close();
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(contents(path).find("old"), std::string::npos);
}

TEST_F(TraceFileTest, theDefaultFileIsOnePerDatabaseAndUser)
{
    const char *keepRru = std::getenv("TRAVO_RRU");
    // Copied at once, because changing the environment may invalidate the pointer from getenv. The
    // pointer itself is later compared with null only, to tell an unset variable from an empty
    // one.
    const std::string keptRru = keepRru ? keepRru : "";
    const char *keepState = std::getenv("XDG_STATE_HOME");
    const std::string keptState = keepState ? keepState : "";
    ::unsetenv("TRAVO_RRU");
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
    const fs::path a = travo::TraceFile::defaultPath("ADMIN", "sqlite:/data/a.db");
    const fs::path b = travo::TraceFile::defaultPath("ADMIN", "sqlite:/data/b.db");
    const fs::path c = travo::TraceFile::defaultPath("COMPRAS", "sqlite:/data/a.db");
    EXPECT_EQ(a, travo::TraceFile::defaultPath("ADMIN", "sqlite:/data/a.db"));
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.parent_path(), dir / "travo");
    // Asking for the path also creates the folder, open to its owner alone.
    EXPECT_EQ((fs::status(dir / "travo").permissions() & fs::perms::all), fs::perms::owner_all);
    // No state folder at all: no fixed name in a shared folder either.
    ::unsetenv("XDG_STATE_HOME");
    const char *home = std::getenv("HOME");
    const std::string keptHome = home ? home : "";
    ::unsetenv("HOME");
    // An empty path is one that TraceFile refuses, as the test of refused paths shows, so such a
    // run has no trace file.
    EXPECT_TRUE(travo::TraceFile::defaultPath("ADMIN", "x").empty());
    // All three variables are unset by now, so only those that had a value are put back.
    if (home)
        ::setenv("HOME", keptHome.c_str(), 1);
    if (keepState)
        ::setenv("XDG_STATE_HOME", keptState.c_str(), 1);
    if (keepRru)
        ::setenv("TRAVO_RRU", keptRru.c_str(), 1);
}

TEST_F(TraceFileTest, eachLineIsOneRecordOfAtMost1500Characters)
{
    travo::TraceFile t(path);
    t.reset();
    // 1499 letters and the ñ make 1500 characters but 1501 bytes in UTF-8. The ñ is kept whole and
    // "zzz" is cut, so the limit counts characters, not bytes.
    t.add(std::string(1499, 'a') + "ñ" + "zzz");
    // A driver message of several lines stays one record.
    t.add("ERROR AL INSERTAR (OCPC) server closed the connection\n\tunexpectedly\r\n");
    t.close();
    // Each line feed or carriage return inside the text becomes one space and the tab stays: the
    // closing "\r\n" gives two spaces before the record's own line end.
    EXPECT_EQ(contents(path), std::string(1499, 'a') + "ñ\n"
                              "ERROR AL INSERTAR (OCPC) server closed the connection \tunexpectedly  \n");
}

TEST(ShellErrorText, knownAndUnknownCodes)
{
    EXPECT_EQ(travo::shellErrorText(2), "File not found");
    EXPECT_EQ(travo::shellErrorText(11), "Invalid program file.  Non Windows or corrupt .exe file");
    EXPECT_EQ(travo::shellErrorText(31), "No program associated with this file");
    // An unlisted code gives an empty text, whether it lies between listed ones, as 4 does, or
    // above them, as 33 does.
    EXPECT_EQ(travo::shellErrorText(4), "");
    EXPECT_EQ(travo::shellErrorText(33), "");
}

} // namespace
