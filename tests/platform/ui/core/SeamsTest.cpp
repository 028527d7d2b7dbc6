/*
 * Checks the scripted replacement for talking to the user, then the real message box, the key
 * codes and the error manager. ScriptedSeams records calls and answers from queues or handlers
 * that the test fills, with a fixed fallback when there are none. The error manager is built on
 * the same kind of object, so its messages can be read back from the record.
 */
#include "platform/ui/ErrorManager.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptedSeams.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ScriptedSeams, recordsMessagesAndAnswersFromTheQueue)
{
    ui::ScriptedSeams s;
    // Serves the first call alone; the two after it find the queue empty.
    s.answers.push_back(ui::Cancel);
    EXPECT_EQ(s.message("Define|Seguridad", "TRAVO VERSION 1", ui::Icon::Information, ui::Yes | ui::Cancel), ui::Cancel);
    // Queue empty: the default button, else the first button given.
    EXPECT_EQ(s.message("b", "c", ui::Icon::Question, ui::Yes | ui::No, ui::No), ui::No);
    EXPECT_EQ(s.message("c", "c", ui::Icon::Question, ui::Yes | ui::No), ui::Yes);
    ASSERT_EQ(s.messages.size(), 3u);
    EXPECT_EQ(s.messages[0].text, "Define|Seguridad");
    EXPECT_EQ(s.messages[0].caption, "TRAVO VERSION 1");
    EXPECT_EQ(s.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(s.messages[0].buttons, ui::Yes | ui::Cancel);
    EXPECT_EQ(s.messages[0].answer, ui::Cancel);
}

TEST(ScriptedSeams, scriptedAndUnscriptedCalls)
{
    ui::ScriptedSeams s;
    int ran = 0;
    s.onProcedure["WinCTZadj"] = [&] { ran += 10; };
    // Handler names match in any letter case, so 10 is added and the real call is skipped.
    s.callProcedure("WINCTZADJ", [&] { ran += 1; });   // handler, not the real call
    s.callProcedure("FrmCTZC", [&] { ran += 1; });     // recorded, not run
    EXPECT_EQ(ran, 10);
    s.runUnscripted = true;
    s.callProcedure("FrmCTZC", [&] { ran += 1; });
    // 10 from the handler plus 1 from the real call, now that unscripted ones run.
    EXPECT_EQ(ran, 11);
    // Names are kept as passed, in order, including the call that was not run.
    EXPECT_EQ(s.procedures, (std::vector<std::string>{"WINCTZADJ", "FrmCTZC", "FrmCTZC"}));

    s.onLookup["BRWVIA"] = [] { return ui::LookupResult::Completed; };
    EXPECT_EQ(s.lookup("brwvia", {}), ui::LookupResult::Completed);
    s.runUnscripted = false;
    // No handler and unscripted calls off: the real lookup is not asked and the result is a
    // cancel.
    EXPECT_EQ(s.lookup("SLCFPF", [] { return ui::LookupResult::Completed; }), ui::LookupResult::Cancelled);

    s.setClipboard("SELECT 1");
    EXPECT_EQ(s.clipboard(), "SELECT 1");
    s.stopAnswers.push_back(true);
    EXPECT_TRUE(s.stop("x"));
    EXPECT_FALSE(s.stop("y"));
    s.shellResult = false;
    EXPECT_FALSE(s.shellOpen("/tmp/RRU.txt"));
    // With no answer queued the date passed in comes back.
    EXPECT_EQ(s.calendar(5000), 5000);
    s.calendarAnswers.push_back(6000);
    EXPECT_EQ(s.calendar(5000), 6000);
    EXPECT_EQ(s.calls.front().kind, "procedure");
}

TEST(MessageBox, linesAndSpanishButtons)
{
    EXPECT_EQ(ui::messageText("Define Seguridad en TRAVO| para el Procedimiento :| ? x"),
              QString("Define Seguridad en TRAVO\n para el Procedimiento :\n ? x"));
    EXPECT_EQ(ui::buttonText(ui::Yes), QString::fromUtf8("&Sí"));
    EXPECT_EQ(ui::buttonText(ui::Cancel), "&Cancelar");
    EXPECT_EQ(ui::buttonText(ui::Ok), "&Aceptar");

    // The real box: the button pressed is what comes back.
    QTimer::singleShot(0, [] {
        // showMessage blocks in its own event loop, so these checks run from a timer that fires
        // inside it and press the button that ends it.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Caption");
        EXPECT_EQ(box->text(), "a\nb");
        QStringList texts;
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8("&Sí")));
        EXPECT_TRUE(texts.contains("&Cancelar"));
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "&Cancelar")
                b->click();
    });
    EXPECT_EQ(ui::showMessage(nullptr, "a|b", "Caption", ui::Icon::Information, ui::Yes | ui::Cancel, ui::NoButton),
              ui::Cancel);
}

TEST(Keys, codesOfAlertKeys)
{
    // F11 is 122 and Alt adds 1024, which makes 1146; plain F12 below is 0x7B, or 123, and becomes
    // 1147 with Alt.
    EXPECT_EQ(ui::Key::fromQt(Qt::Key_F11, Qt::AltModifier), 1146);
    EXPECT_EQ(ui::Key::fromQt(Qt::Key_F12, Qt::AltModifier), 1147);
    EXPECT_EQ(ui::Key::fromQt(Qt::Key_F12, Qt::NoModifier), 0x7B);
    EXPECT_EQ(ui::Key::toSequence(1146), QKeySequence(Qt::ALT | Qt::Key_F11));
    EXPECT_TRUE(ui::Key::toSequence(ui::Key::MouseLeft).isEmpty());
}

TEST(ErrorManager, reportsFileErrorsUnderTheProcedureName)
{
    ui::ScriptedSeams s;
    ui::ErrorManager errors(&s);
    errors.setProcedureName("travo:FrmCTZC");
    db::Error e;
    e.code = 19;
    e.message = "UNIQUE constraint failed";
    errors.fileError("CTZC", "insert", e);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].caption, "travo:FrmCTZC");
    // The wording is free as long as it holds the table name and the database message.
    EXPECT_NE(s.messages[0].text.find("CTZC"), std::string::npos);
    EXPECT_NE(s.messages[0].text.find("UNIQUE constraint failed"), std::string::npos);
    EXPECT_EQ(s.messages[0].icon, ui::Icon::Hand);
    EXPECT_EQ(errors.errorCount(), 1);
    EXPECT_EQ(errors.lastError().procedure, "travo:FrmCTZC");
}

} // namespace
