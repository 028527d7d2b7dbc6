/*
 * Opens a sample procedure under scripted rights and message answers, works it with simulated keys
 * and clicks, and checks what it asked, showed and left in the session. The request travels in
 * through session.GlobalRequest and the result comes back through session.GlobalResponse, so tests
 * set the request and the rights before open() and read the response after closing. Control rights
 * are covered by a table of cases run through one parameterized test. Near the end, three small
 * procedures are registered by name to exercise runProcedure: one that completes, one that throws
 * while building its window, and one with no security name.
 */
#include "FrameFixture.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using frametest::FrameFixture;
using frametest::SampleProcedure;

// GoogleTest builds a new fixture object for each test, so the rights, queued answers and recorded
// calls held by FrameFixture do not carry over.
class ProcedureFrameTest : public ::testing::Test, public FrameFixture {};

TEST_F(ProcedureFrameTest, refusedProcedureOpensNothingAndSaysNothing)
{
    security.allow = false;
    // A recognisable caller name, so the check further down can tell that a refused opening leaves
    // the module's error context as it was.
    module.errors().setProcedureName("caller");
    session.GlobalRequest = ui::Request::Change;
    SampleProcedure p(session, module);
    EXPECT_FALSE(p.open());
    EXPECT_FALSE(p.allowed());
    EXPECT_EQ(p.tablesOpened, 0);
    EXPECT_EQ(p.tablesClosed, 0);
    EXPECT_EQ(p.prepared, 0);
    EXPECT_FALSE(p.window().isVisible());
    EXPECT_TRUE(seams.messages.empty());
    // Only "not completed" is required here: a caller that tests for RequestCompleted must not
    // take a refusal for a finished job.
    EXPECT_NE(session.GlobalResponse, ui::RequestCompleted);
    EXPECT_EQ(module.errors().procedureName(), "caller");
    // ASSERT rather than EXPECT, because the next line indexes asked[0] and must not run on an
    // empty list.
    ASSERT_EQ(security.count("O_VERIFI"), 1);
    EXPECT_EQ(security.asked[0].args, (std::vector<std::string>{"PEDRO", "COMPRAS", "travo:WinGenOCP"}));
    // The security name is written to ZUL.PROCESO even when the answer is no.
    EXPECT_EQ(session.ZUL.PROCESO, "travo:WinGenOCP");
    // The refusal ends the opening before the procedure's control rights are read.
    EXPECT_EQ(security.count("LEERSPR"), 0);
}

TEST_F(ProcedureFrameTest, openingRunsTheFrameAndClosingLeavesTheResponse)
{
    module.errors().setProcedureName("caller");
    session.GlobalRequest = ui::Request::Change;
    // Starts nonzero so that the 0 expected after open() proves the opening cleared it, and not
    // that it was never set.
    session.GlobalResponse = 1;
    // Two rights are granted with the value 1 each, and anyRight() is expected to give 2.
    security.rights[1] = 1;
    security.rights[3] = 1;
    SampleProcedure p(session, module);
    ASSERT_TRUE(p.open());
    // Opening consumes the request: the procedure keeps Change for itself and the session's copy
    // goes back to 0, so a later call does not inherit it.
    EXPECT_EQ(p.openingRequest(), ui::Request::Change);
    EXPECT_EQ(session.GlobalRequest, 0);
    EXPECT_EQ(session.GlobalResponse, 0);
    EXPECT_EQ(p.anyRight(), 2);
    EXPECT_EQ(p.tablesOpened, 1);
    EXPECT_TRUE(p.tablesOpened);
    EXPECT_EQ(module.errors().procedureName(), "travo:WinGenOCP");
    EXPECT_TRUE(p.isAlerted(ui::Key::AltF11));
    EXPECT_TRUE(p.isAlerted(ui::Key::AltF12));

    // Closing by the button with nothing completed gives RequestCancelled, closes the tables once
    // and puts the caller's name back in the error context.
    QTest::mouseClick(p.control<QPushButton>("?Close"), Qt::LeftButton);
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(p.tablesClosed, 1);
    EXPECT_EQ(session.GlobalResponse, ui::RequestCancelled);
    EXPECT_EQ(module.errors().procedureName(), "caller");
}

TEST_F(ProcedureFrameTest, aProcedureThatDoesNotOpenItsWindowStillClosesItsTables)
{
    SampleProcedure p(session, module);
    // The refusal comes after the tables are open, so tablesOpened and tablesClosed must both
    // reach 1 or the opening would leave tables behind.
    p.refuseToOpen = true;
    EXPECT_FALSE(p.open());
    EXPECT_EQ(p.tablesOpened, 1);
    EXPECT_EQ(p.tablesClosed, 1);
    EXPECT_EQ(session.GlobalResponse, ui::RequestCancelled);
}

// One row of the control-rights table: what security answers for ?Button4 under a given request,
// and the state the control must end in. The answer is read as a level character followed by a
// mode letter.
struct ControlCase {
    const char *name;
    std::string procedureRights;
    std::string answer;         // LEERSCC's for "?Button4"
    uint8_t request;
    bool hidden;
    bool disabled;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes of the struct.
void PrintTo(const ControlCase &c, std::ostream *os) { *os << c.name; }

class ControlSecurityTest : public ::testing::TestWithParam<ControlCase>, public FrameFixture {};

TEST_P(ControlSecurityTest, followsTheTableOfAnswers)
{
    const ControlCase &c = GetParam();
    security.procedureRights = c.procedureRights;
    // Only ?Button4 is given an answer; ?Button5 is left without one, to show that a right on one
    // control does not spill over to its neighbour.
    security.controlRights["?Button4"] = c.answer;
    session.GlobalRequest = c.request;
    SampleProcedure p(session, module);
    ASSERT_TRUE(p.open());
    EXPECT_EQ(p.isHidden("?Button4"), c.hidden);
    EXPECT_EQ(p.isDisabled("?Button4"), c.disabled);
    EXPECT_FALSE(p.isHidden("?Button5"));
    EXPECT_FALSE(p.isDisabled("?Button5"));

    // The queue holds every control as the list spells it, whatever the rights.
    ASSERT_EQ(p.controlsQueue().size(), 4u);
    EXPECT_EQ(p.controlsQueue()[0].NOMBRECONTROL, "?loc:debug");
    EXPECT_EQ(p.controlsQueue()[2].NOMBRECONTROL, "?Button4");
    // Control rights are read only when the procedure's own answer is "1": four controls then mean
    // four LEERSCC questions, while "0" or a blank means none.
    bool applies = c.procedureRights == "1";
    EXPECT_EQ(security.count("LEERSCC"), applies ? 4 : 0);
    if (applies) {
        // Questions follow the order of the queue, so the last one is about ?Button5, the fourth
        // control.
        const auto &args = security.asked.back().args;
        EXPECT_EQ(args, (std::vector<std::string>{"COMPRAS", "travo:WinGenOCP", "?Button5", "COMP", "1"}));
    }
    p.finish();
}

// Level 1 acts on any request: "1D" or "1d" disables, while another letter, a blank or a missing
// letter hides. Level 2 acts only on Change and only with a nonblank letter, and it disables: "2x"
// disables on Change, "2D" does nothing on Insert. Other levels leave the control alone. The
// lambda turns the case name into the test name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, ControlSecurityTest,
    ::testing::Values(ControlCase{"level1LowerDDisables", "1", "1d", ui::Request::Insert, false, true},
                      ControlCase{"level1UpperDDisables", "1", "1D", ui::Request::Select, false, true},
                      ControlCase{"level1OtherLetterHides", "1", "1X", ui::Request::Insert, true, false},
                      ControlCase{"level1BlankHides", "1", "1 ", ui::Request::Change, true, false},
                      ControlCase{"level1ShortAnswerHides", "1", "1", ui::Request::Change, true, false},
                      ControlCase{"level2DisablesOnChange", "1", "2D", ui::Request::Change, false, true},
                      ControlCase{"level2AnyLetterOnChange", "1", "2x", ui::Request::Change, false, true},
                      ControlCase{"level2LeftOnInsert", "1", "2D", ui::Request::Insert, false, false},
                      ControlCase{"level2BlankLeftOnChange", "1", "2 ", ui::Request::Change, false, false},
                      ControlCase{"noRightLeft", "1", "  ", ui::Request::Change, false, false},
                      ControlCase{"otherLevelLeft", "1", "3D", ui::Request::Change, false, false},
                      ControlCase{"procedureRightsZeroLeaveAll", "0", "1D", ui::Request::Change, false, false},
                      ControlCase{"procedureRightsBlankLeaveAll", " ", "1 ", ui::Request::Change, false, false}),
    [](const ::testing::TestParamInfo<ControlCase> &i) { return std::string(i.param.name); });

TEST_F(ProcedureFrameTest, altF11AsksForTheHelpDocument)
{
    SampleProcedure p(session, module, "TravO:FrmCTZC");
    ASSERT_TRUE(p.open());
    // The document name is the security name with the colon replaced by an underscore, its letter
    // case kept.
    EXPECT_EQ(p.helpDocument(), "TravO_FrmCTZC");
    // The key goes to a focused button and not to the window, so the test also shows that the
    // alert key is caught when a child control has the focus.
    p.control("?Button4")->setFocus();
    QTest::keyClick(p.control("?Button4"), Qt::Key_F11, Qt::AltModifier);
    ASSERT_EQ(security.count("O_TRAERTF"), 1);
    // Opening has already recorded other questions, so the help request is picked out by its
    // operation name.
    for (const auto &a : security.asked)
        if (a.op == "O_TRAERTF") {
            EXPECT_EQ(a.args, (std::vector<std::string>{"TravO_FrmCTZC", "COMPRAS", "TRAVO", "TravO:FrmCTZC"}));
        }
    EXPECT_TRUE(p.isOpen());
    p.finish();
}

TEST_F(ProcedureFrameTest, altF12AsksAndOpensTheRightsEditorWithTheControlsQueue)
{
    SampleProcedure p(session, module);
    ASSERT_TRUE(p.open());
    // The answer has to be queued before the key is sent, because the message is asked while the
    // key is being handled.
    seams.answers.push_back(ui::Yes);
    // Overwritten on purpose: Alt+F12 must put the procedure's own name back before the rights
    // editor opens, or rights would be defined for "other".
    session.ZUL.PROCESO = "other";
    QTest::keyClick(&p.window(), Qt::Key_F12, Qt::AltModifier);
    ASSERT_EQ(seams.messages.size(), 1u);
    const auto &m = seams.messages[0];
    EXPECT_EQ(m.text, "Define Seguridad en TRAVO| para el Procedimiento :| ? travo:WinGenOCP");
    EXPECT_EQ(m.caption, "TRAVO VERSION 2.1");
    EXPECT_EQ(m.icon, ui::Icon::Information);
    EXPECT_EQ(m.buttons, ui::Yes | ui::Cancel);
    EXPECT_EQ(security.asked.back().op, "O_VERIFI");   // ZUL045 itself asks nothing
    bool askedZul045 = false;
    // The operation is tested before args[2] is read, since operations take different numbers of
    // arguments and a shorter list would be indexed past its end.
    for (const auto &a : security.asked)
        askedZul045 = askedZul045 || (a.op == "O_VERIFI" && a.args[2] == "ZUL045");
    EXPECT_TRUE(askedZul045);
    EXPECT_EQ(session.ZUL.PROCESO, "travo:WinGenOCP");
    EXPECT_EQ(security.zul045Calls, 1);
    EXPECT_EQ(security.zul045Controls, (std::vector<std::string>{"?loc:debug", "?Close", "?Button4", "?Button5"}));

    // Cancel: nothing more.
    seams.answers.push_back(ui::Cancel);
    QTest::keyClick(&p.window(), Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(security.zul045Calls, 1);

    // Yes, but the user may not define security: nothing, no message.
    security.allowZul045 = false;
    // The question comes before the ZUL045 check, so this press still shows its message. That
    // makes three messages for three presses, and the refusal adds none.
    seams.answers.push_back(ui::Yes);
    QTest::keyClick(&p.window(), Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(security.zul045Calls, 1);
    EXPECT_EQ(seams.messages.size(), 3u);
    EXPECT_TRUE(p.isOpen());
    p.finish();
}

// Overrides the one hook that narrows the alert keys; with it Alt+F12 is not alerted and Alt+F11
// still asks for the help document.
class ReportLike : public SampleProcedure {
public:
    using SampleProcedure::SampleProcedure;

protected:
    bool helpKeysOnly() const override { return true; }
};

TEST_F(ProcedureFrameTest, reportsOfferOnlyTheHelpKey)
{
    ReportLike p(session, module, "travo:rptCTZ");
    ASSERT_TRUE(p.open());
    EXPECT_FALSE(p.isAlerted(ui::Key::AltF12));
    QTest::keyClick(&p.window(), Qt::Key_F12, Qt::AltModifier);
    EXPECT_TRUE(seams.messages.empty());
    QTest::keyClick(&p.window(), Qt::Key_F11, Qt::AltModifier);
    EXPECT_EQ(security.count("O_TRAERTF"), 1);
    p.finish();
}

TEST_F(ProcedureFrameTest, calledProceduresGetViewOnlyWithoutAnyRight)
{
    uint8_t requestSeen = 0;
    // Runs in place of the called procedure and records the request as the callee would see it,
    // then answers as a completed call.
    seams.onProcedure["FrmCTZC"] = [&] {
        requestSeen = session.GlobalRequest;
        session.GlobalResponse = ui::RequestCompleted;
    };
    {
        SampleProcedure p(session, module);   // every right 0
        ASSERT_TRUE(p.open());
        EXPECT_EQ(p.anyRight(), 0);
        EXPECT_EQ(p.callProcedure("FrmCTZC", ui::Request::Insert), ui::RequestCompleted);
        // With anyRight() at 0, the Insert asked for is lowered to View before the callee runs.
        EXPECT_EQ(requestSeen, ui::Request::View);
        // A host lookup is still opened to select a row (request 4).
        uint8_t lookupRequest = 0;
        seams.onLookup["BRWVIA"] = [&] {
            lookupRequest = session.GlobalRequest;
            return ui::LookupResult::Completed;
        };
        EXPECT_EQ(p.lookup("BRWVIA"), ui::LookupResult::Completed);
        EXPECT_EQ(lookupRequest, ui::Request::Select);
        p.finish();
    }
    // Set before the second procedure is opened. A single right is enough for the request to pass
    // unchanged, so Insert now arrives as Insert.
    security.rights[0] = 1;
    {
        SampleProcedure p(session, module);
        ASSERT_TRUE(p.open());
        EXPECT_EQ(p.callProcedure("FrmCTZC", ui::Request::Insert), ui::RequestCompleted);
        EXPECT_EQ(requestSeen, ui::Request::Insert);

        // Host lookups go through the seams the same way.
        uint8_t lookupRequest = 0;
        seams.onLookup["SLCIPFCT"] = [&] {
            lookupRequest = session.GlobalRequest;
            return ui::LookupResult::Completed;
        };
        EXPECT_EQ(p.lookup("SLCIPFCT"), ui::LookupResult::Completed);
        EXPECT_EQ(lookupRequest, ui::Request::Select);
        EXPECT_EQ(session.GlobalResponse, ui::RequestCompleted);
        p.finish();
    }
}

// A procedure registered by name runs through runProcedure in the caller's
// session, modally.
class Registered : public SampleProcedure {
public:
    Registered(host::Session &s, travo::Module &m) : SampleProcedure(s, m, "travo:Registered") {}

protected:
    // runProcedure blocks until the window closes, so the click is posted through a zero timer and
    // runs once the procedure's event loop is turning. Passing this as context drops the click if
    // the procedure is destroyed first.
    void ready() override
    {
        QTimer::singleShot(0, this, [this] {
            QTest::mouseClick(control<QPushButton>("?Button4"), Qt::LeftButton);
        });
    }
    // Closes with RequestCompleted on ?Button4, which is the value runProcedure then returns;
    // other events keep the base class handling.
    ui::Level TakeAccepted(const ui::Event &e) override
    {
        if (e.is("?Button4")) {
            close(ui::RequestCompleted);
            return ui::Level::Notify;
        }
        return SampleProcedure::TakeAccepted(e);
    }
};

// A programming error while the window is built.
class Broken : public SampleProcedure {
public:
    Broken(host::Session &s, travo::Module &m) : SampleProcedure(s, m, "travo:Broken") {}

protected:
    // The base builds the window first, so the exception arrives with a frame already set up and
    // the tidy-up has something to undo.
    void buildWindow() override
    {
        SampleProcedure::buildWindow();
        throw std::logic_error("unknown field NADA of CTZ");
    }
};

// Registered, but under a name the export list does not hold: it has no
// security name of its own to take.
class Unlisted : public travo::Procedure {
public:
    Unlisted(host::Session &s, travo::Module &m) : travo::Procedure(s, m) {}
};

} // namespace

namespace travo {
// The classes sit in an unnamed namespace at global scope, so their plain names still resolve from
// inside travo.
TRAVO_REGISTER_PROCEDURE(Registered)
TRAVO_REGISTER_PROCEDURE(Broken)
TRAVO_REGISTER_PROCEDURE(Unlisted)
}

namespace {

TEST_F(ProcedureFrameTest, registeredProcedureRunsModallyInTheCallersSession)
{
    session.GlobalRequest = ui::Request::Select;
    // The name is given in capitals while the class registers as travo:Registered: the lookup
    // ignores case, and ZUL.PROCESO receives the registered spelling.
    EXPECT_EQ(travo::runProcedure("TRAVO:REGISTERED", session, module), ui::RequestCompleted);
    EXPECT_EQ(session.GlobalResponse, ui::RequestCompleted);
    EXPECT_EQ(session.ZUL.PROCESO, "travo:Registered");
}

TEST_F(ProcedureFrameTest, anExceptionWhileTheWindowIsBuiltIsShownAndClosesEverything)
{
    module.errors().setProcedureName("travo:Caller");
    session.GlobalRequest = ui::Request::Change;
    // The exception does not escape runProcedure; the caller sees an ordinary cancelled call, plus
    // one message naming the procedure and the error text.
    EXPECT_EQ(travo::runProcedure("travo:Broken", session, module), ui::RequestCancelled);
    EXPECT_EQ(session.GlobalResponse, ui::RequestCancelled);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "Error interno en travo:Broken:|unknown field NADA of CTZ");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Hand);
    EXPECT_EQ(module.errors().procedureName(), "travo:Caller");   // the frame's tidy-up ran
}

TEST_F(ProcedureFrameTest, aClassWithoutAnExportRowHasNoSecurityNameAndDoesNotOpen)
{
    {
        Unlisted p(session, module);
        EXPECT_THROW(p.securityName(), std::logic_error);
    }
    module.errors().setProcedureName("travo:Caller");
    // The same logic_error, met on the way to opening, is turned into a message and a cancelled
    // response. The message uses the name passed to runProcedure, as there is no security name to
    // show.
    EXPECT_EQ(travo::runProcedure("Unlisted", session, module), ui::RequestCancelled);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text,
              "Error interno en Unlisted:|procedure without a row in the export list: (anonymous namespace)::Unlisted");
    EXPECT_EQ(security.count("O_VERIFI"), 0) << "no right was asked under a made-up name";
    EXPECT_EQ(module.errors().procedureName(), "travo:Caller");
}

} // namespace
