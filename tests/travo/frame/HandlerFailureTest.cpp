// An exception an event handler raises while the procedure's window runs:
// shown at the procedure's entry, the window closed through its kill path,
// the handler's transaction rolled back; on both engines.

#include "FrameFixture.h"
#include "support/DbTest.h"

#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

using frametest::FakeSecurity;
using frametest::SampleProcedure;

// "?Button5" stores a row in a transaction and then fails.
class Failing : public SampleProcedure {
public:
    Failing(host::Session &s, travo::Module &m) : SampleProcedure(s, m, "travo:Failing") {}

protected:
    void ready() override
    {
        // A zero timer fires once the event loop runs, so the click comes while the procedure is
        // waiting for events and not during its start.
        QTimer::singleShot(0, this, [this] { QTest::mouseClick(control<QPushButton>("?Button5"), Qt::LeftButton); });
    }
    ui::Level TakeAccepted(const ui::Event &e) override
    {
        if (e.is("?Button5")) {
            // A local object, so the throw below destroys it without a commit. The test then
            // expects no open transaction and no row in T_FALLO.
            db::Transaction t(session().db(), 1000);
            session().db().exec("INSERT INTO T_FALLO (A) VALUES (1)");
            throw std::runtime_error("fila incompleta");
        }
        return SampleProcedure::TakeAccepted(e);
    }
    void closeTables() override
    {
        ++closedTables;
        SampleProcedure::closeTables();
    }

public:
    // Static because runProcedure() creates the procedure from its name, which leaves the test no
    // instance to ask.
    static inline int closedTables = 0;
};

} // namespace

namespace travo {
// Makes the class available under a name, as the test starts it with runProcedure("travo:Failing")
// and not through its constructor.
TRAVO_REGISTER_PROCEDURE(Failing)
}

namespace {

class HandlerFailureTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(db().exec("CREATE TABLE T_FALLO (A INTEGER)"));
        session = std::make_unique<host::Session>(connect());
        module.setSeams(&seams);
        module.setSecurityFactory([this](host::Session &s, ui::Seams &) {
            // A fresh fake for each request is enough here: its defaults allow everything and the
            // test does not read its record.
            auto f = std::make_unique<FakeSecurity>();
            f->session = &s;
            return f;
        });
        // The counter outlives a single test, so without this reset the run on the next engine
        // would start from the previous count.
        Failing::closedTables = 0;
    }
    int64_t rows()
    {
        auto c = db().query("SELECT COUNT(*) FROM T_FALLO");
        // A failed query gives -1, which cannot be mistaken for the empty table the test expects.
        return c && c->next() ? c->integer(0) : -1;
    }

    ui::ScriptedSeams seams;
    travo::Module module{""};   // no INI file: nothing in the current folder
    std::unique_ptr<host::Session> session;
};

TEST_P(HandlerFailureTest, isShownClosesTheWindowAndStoresNothing)
{
    // A name different from the procedure's own, so the later check proves that the caller's name
    // was put back after the failure.
    module.errors().setProcedureName("travo:Caller");
    session->GlobalRequest = ui::Request::Change;
    EXPECT_EQ(travo::runProcedure("travo:Failing", *session, module), ui::RequestCancelled);
    EXPECT_EQ(session->GlobalResponse, ui::RequestCancelled);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Error interno en travo:Failing:|fila incompleta");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Hand);
    EXPECT_EQ(Failing::closedTables, 1);
    EXPECT_EQ(module.errors().procedureName(), "travo:Caller");
    // Rollback is checked twice: no transaction is left open on the session's connection, and the
    // inserted row is gone.
    EXPECT_FALSE(session->db().inTransaction());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(ui::WindowManager::activeWindow(), nullptr);
}

TRAVO_INSTANTIATE_DB_TESTS(HandlerFailureTest);

} // namespace
