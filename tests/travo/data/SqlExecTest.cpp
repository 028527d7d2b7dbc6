/*
 * Runs SQL text through the send helpers on a one-table database and checks what reaches the user
 * when the engine refuses it. The fixture ties a FileManager to one record buffer, so an accepted
 * SELECT shows up as buffer contents after next(). Refused statements go to one of three outlets:
 * clipboard plus stop message, stop message with the error code, or a trace line plus a flag.
 * ScriptedSeams records the user-facing calls, so an empty call list proves that nothing was
 * shown. The closing tests build error texts from hand-made errors and need no database.
 */
#include "travo/data/SqlExec.h"

#include "platform/file/FileManager.h"
#include "platform/text/Text.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/DbTest.h"
#include "travo/data/SqlStatement.h"
#include "travo/data/TraceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

// Maps the ITEM table that SetUp creates. Column names and types here must match the CREATE TABLE
// text there, as a SELECT * is read back into these two members.
struct ItemRecord : file::RecordOf<ItemRecord> {
    text::CString<11> CODE;
    double QTY = 0;
    static const file::TableDef &table()
    {
        // Being a function-local static, the definition is built on the first call and the same
        // object is returned after that.
        static const file::TableDef def =
            file::TableBuilder<ItemRecord>("ITEM").text("CODE", &ItemRecord::CODE).real("QTY", &ItemRecord::QTY).primary("ITEMLLAVE", {"CODE"});
        return def;
    }
};

// Declares buffer before items, so the record the manager was built on is destroyed after the
// manager.
class SqlExecTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in DbTest::SetUp does not leave this function, so it has to return itself
        // before it touches db().
        if (IsSkipped())
            return;
        ASSERT_TRUE(db().exec("CREATE TABLE ITEM (CODE VARCHAR(10) PRIMARY KEY, QTY DOUBLE PRECISION)"));
        // The doubled quote is SQL escaping: the stored code is B'2, three characters, which the
        // row test expects back.
        ASSERT_TRUE(db().exec("INSERT INTO ITEM VALUES ('A1', 2.5), ('B''2', 4)"));
        items = std::make_unique<file::FileManager>(db(), buffer);
    }

    ItemRecord buffer;
    std::unique_ptr<file::FileManager> items;
    ui::ScriptedSeams seams;
};

TEST_P(SqlExecTest, acceptedSelectFillsTheTableBufferRowByRow)
{
    // Leading, inner and trailing blanks are part of the input: the statement must still be
    // accepted. Exactly two rows come back, in CODE order, and the third next() is false.
    ASSERT_TRUE(travo::sendOrStopWithClipboard(seams, *items, " SELECT * FROM ITEM  ORDER BY CODE   "));
    ASSERT_TRUE(items->next());
    EXPECT_EQ(buffer.CODE, "A1");
    EXPECT_DOUBLE_EQ(buffer.QTY, 2.5);
    ASSERT_TRUE(items->next());
    EXPECT_EQ(buffer.CODE, "B'2");
    EXPECT_FALSE(items->next());
    EXPECT_TRUE(seams.calls.empty());
}

TEST_P(SqlExecTest, stopWithClipboardPutsTheStatementOnTheClipboard)
{
    // The leading blank and the double blanks inside must survive as they are; the three blanks
    // added at the call are clipped before the text reaches the clipboard and the message.
    const std::string statement = " SELECT * FROM NO_SUCH_TABLE  WHERE  X = 'a'";
    EXPECT_FALSE(travo::sendOrStopWithClipboard(seams, *items, statement + "   "));
    // Copied rather than referenced, so the later next() cannot change the error that the messages
    // are compared with.
    const db::Error err = items->error();
    ASSERT_TRUE(bool(err));
    EXPECT_FALSE(items->next());   // going on reads no rows
    EXPECT_EQ(seams.clipboardText, statement);
    ASSERT_EQ(seams.stops.size(), 1u);
    // Three parts joined by single blanks: error text, clipped statement, driver message.
    EXPECT_EQ(seams.stops[0], travo::errorText(err) + " " + statement + " " + err.message);
    EXPECT_FALSE(travo::errorText(err).empty());
    // The clipboard is filled before the stop message shows.
    ASSERT_GE(seams.calls.size(), 2u);
    EXPECT_EQ(seams.calls[0].kind, "setClipboard");
    EXPECT_EQ(seams.calls[1].kind, "stop");
}

TEST_P(SqlExecTest, stopWithCodeShowsTheCodeAndTheDriverMessage)
{
    EXPECT_FALSE(travo::sendOrStopWithCode(seams, *items, "DELETE FROM NO_SUCH_TABLE"));
    const db::Error &err = items->error();
    ASSERT_EQ(seams.stops.size(), 1u);
    EXPECT_EQ(seams.stops[0], travo::errorCodeText(err) + " " + err.message);
    // 42P01 is PostgreSQL's SQLSTATE for an undefined table. The other engine's case expects the
    // numeric code in decimal.
    EXPECT_EQ(travo::errorCodeText(err), isPostgres() ? "42P01" : std::to_string(err.code));
    EXPECT_TRUE(seams.clipboardText.empty());
}

TEST_P(SqlExecTest, traceVariantWritesTheLineAndSetsTheFlag)
{
    // Process id and engine name keep parallel runs, and the runs for different engines, from
    // sharing one trace file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("travo-sqlexec-" + std::to_string(::getpid()) + "-" + testsupport::engineName(engine()) + ".txt");
    travo::TraceFile trace(path);
    trace.reset();
    bool errorFlag = false;
    // The accepted UPDATE must leave both the flag and the file untouched; the single line
    // expected below proves the latter.
    EXPECT_TRUE(travo::sendOrTrace(trace, "ERROR EN SENTENCIA SQL CTZI", *items, "UPDATE ITEM SET QTY = 1", errorFlag));
    EXPECT_FALSE(errorFlag);
    const std::string bad = " UPDATE NO_SUCH_TABLE SET X = '5'";
    EXPECT_FALSE(travo::sendOrTrace(trace, "ERROR EN SENTENCIA SQL CTZI", *items, bad + "  ", errorFlag));
    EXPECT_TRUE(errorFlag);
    trace.close();
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    // Label and message are joined without a blank, while one blank stands between message and
    // statement. The two trailing blanks of the sent text are gone.
    EXPECT_EQ(ss.str(), "ERROR EN SENTENCIA SQL CTZI" + text::clip(items->error().message) + " " + bad + "\n");
    EXPECT_TRUE(seams.calls.empty());
    std::filesystem::remove(path);
}

TEST_P(SqlExecTest, overlongStatementIsSentCutAtTheBufferSize)
{
    travo::SqlStatement s("SELECT * FROM ITEM WHERE CODE = 'A1'");
    // Fills the 36-character statement with blanks up to the capacity, so the next append falls
    // wholly outside it. Had that tail been sent, the engine would have refused the statement.
    s += std::string(travo::SqlStatement::capacity - s.length(), ' ');
    s += " AND NOT VALID SQL";   // beyond the buffer: never sent
    ASSERT_TRUE(s.cut());
    EXPECT_TRUE(travo::sendOrStopWithClipboard(seams, *items, s));
    ASSERT_TRUE(items->next());
    EXPECT_EQ(buffer.CODE, "A1");
    EXPECT_TRUE(seams.stops.empty());
}

TRAVO_INSTANTIATE_DB_TESTS(SqlExecTest);

TEST(SqlErrorLine, labelsJoinTheDriverTextAsGiven)
{
    // The message ends in two blanks to show that it is clipped before the statement is joined on
    // with one blank.
    db::Error e{1, "", "near \"X\": syntax error  "};
    EXPECT_EQ(travo::sqlErrorLine("ERROR EN SENTENCIA SQL CTZ ", e, "UPDATE CTZ SET STATUS = '5'  "),
              "ERROR EN SENTENCIA SQL CTZ near \"X\": syntax error UPDATE CTZ SET STATUS = '5'");
    // The label is not padded: without its own trailing blank it runs straight into the message,
    // giving "CTZCnear".
    EXPECT_EQ(travo::sqlErrorLine("ERROR EN SENTENCIA SQL CTZC", e, "S"), "ERROR EN SENTENCIA SQL CTZCnear \"X\": syntax error S");
}

TEST(ErrorText, emptyWithoutAnError)
{
    // A default-constructed error means success, so both stop helpers must return without touching
    // the clipboard or showing a message.
    ui::ScriptedSeams seams;
    travo::stopWithClipboard(seams, "SELECT 1", db::Error{});
    travo::stopWithCode(seams, db::Error{});
    EXPECT_TRUE(seams.calls.empty());
    EXPECT_EQ(travo::errorText(db::Error{}), "");
}

} // namespace
