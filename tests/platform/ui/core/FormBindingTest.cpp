/*
 * Checks how typed text becomes a field value and how a value is shown again. The first tests call
 * the static read() and shown() with only a type and a picture; the fixture then binds bare Qt
 * controls to member variables and moves values with display() and update(); the last test opens a
 * window, sends it key strokes and looks at the messages gathered by the scripted seams. Variables
 * and controls are checked separately, because a refused text has to stay in its control while the
 * variable behind it keeps its old value.
 */
#include "platform/date/Date.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/ScriptedSeams.h"
#include "platform/ui/WindowManager.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using file::Type;

// Type and picture decide together: "12.5" is refused for a Long under "@n5" but read as 12.5 for
// a Real under a picture with a decimal.
struct ReadCase {
    const char *name;
    const char *typed;
    Type type;
    const char *picture;
    db::Value expected;      // when accepted
    // Must not be null: the loop looks at its first character to choose which outcome to check.
    const char *error;       // the message when refused, "" when accepted
};

// Gives the DayNumber a date entry should yield; the time row of the table expects a plain int64_t
// instead.
db::Value day(int y, int m, int d) { return db::DayNumber{date::fromYmd(y, m, d)}; }

TEST(FormBindingRead, typedTextsThroughPictures)
{
    // The limits in the messages come from the width of the picture, where separators and the
    // point take places too. "@n5" has five places, which 9,999 fills, so 123456 is refused with
    // that maximum; "@n5.1" spends two of its five on the point and the decimal, which leaves
    // 999.9. A Byte is held to 255 although three digits would fit "@n3", and the minimum is 0
    // unless the picture has a minus sign.
    const ReadCase cases[] = {
        {"text as typed", "ab c ", Type::CString, "@s16", std::string("ab c "), ""},
        {"number with separators", " -2,000.25 ", Type::Real, "@n-12.2", -2000.25, ""},
        {"blank number is zero", "  ", Type::Real, "@n5.1", int64_t(0), ""},
        {"per cent suffix", "12.5%", Type::Real, "@n6.1~%~", 12.5, ""},
        {"decimals in an integer picture", "12.5", Type::Long, "@n5", {},
         "El valor \"12.5\" tiene decimales y este campo lleva números enteros."},
        {"decimals in a real shown whole", "1.5", Type::Real, "@n6.0", {},
         "El valor \"1.5\" tiene decimales y este campo lleva números enteros."},
        {"more decimals than the picture", "5.000", Type::Real, "@n-12.2", {},
         "El valor \"5.000\" tiene 3 decimales y este campo lleva 2 (el punto separa los decimales, la coma los "
         "miles)."},
        {"as many decimals as the picture", "5.10", Type::Real, "@n-12.2", 5.1, ""},
        {"thousands with commas", "5,000", Type::Real, "@n-12.2", 5000.0, ""},
        {"zero decimals typed", "12.", Type::Long, "@n5", int64_t(12), ""},
        {"below zero without a sign in the picture", "-5", Type::Real, "@n12.2", {},
         "El número -5 no cabe en este campo (mínimo 0)."},
        {"below zero of an integer", "-1", Type::Long, "@n4", {}, "El número -1 no cabe en este campo (mínimo 0)."},
        {"below zero with a sign in the picture", "-5", Type::Real, "@n-12.2", -5.0, ""},
        {"zero without a sign", "0", Type::Real, "@n12.2", 0.0, ""},
        {"widest that fits", "9,999", Type::Long, "@n5", int64_t(9999), ""},
        {"letters in a number", "12a", Type::Real, "@n5.1", {}, "El valor \"12a\" no es un número."},
        {"two points", "1.2.3", Type::Real, "@n12.2", {}, "El valor \"1.2.3\" no es un número."},
        {"wider than the picture", "123456", Type::Long, "@n5", {},
         "El número 123456 no cabe en este campo (máximo 9,999)."},
        {"decimals count in the width", "1000", Type::Real, "@n5.1", {},
         "El número 1000 no cabe en este campo (máximo 999.9)."},
        {"byte range", "300", Type::Byte, "@n3", {}, "El número 300 no cabe en este campo (máximo 255)."},
        {"byte below zero", "-1", Type::Byte, "@n3", {}, "El número -1 no cabe en este campo (mínimo 0)."},
        {"date", "18.12.2026", Type::Date, "@d6.", day(2026, 12, 18), ""},
        {"date one-digit parts", "1.2.2026", Type::Date, "@d6.", day(2026, 2, 1), ""},
        {"date two-digit year", "01.02.26", Type::Date, "@d6.", day(2026, 2, 1), ""},
        {"blank date is none", " ", Type::Date, "@d6.", db::Null{}, ""},
        {"impossible date", "31.02.2026", Type::Date, "@d6.", {},
         "La fecha \"31.02.2026\" no es válida; escríbala como dd.mm.aaaa."},
        {"date with letters", "1.feb.2026", Type::Date, "@d6.", {},
         "La fecha \"1.feb.2026\" no es válida; escríbala como dd.mm.aaaa."},
        {"date missing its year", "18.12", Type::Date, "@d6.", {},
         "La fecha \"18.12\" no es válida; escríbala como dd.mm.aaaa."},
        {"month first", "12/18/2026", Type::Date, "@d2", day(2026, 12, 18), ""},
        {"time", "10.30.15", Type::Long, "@t4.", int64_t(date::timeFromHms(10, 30, 15)), ""},
        {"impossible time", "25.00.00", Type::Long, "@t4.", {},
         "La hora \"25.00.00\" no es válida; escríbala como hh.mm.ss."},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui::Reading r = ui::FormBinding::read(c.typed, c.type, c.picture);
        if (*c.error) {
            EXPECT_FALSE(r.ok());
            EXPECT_EQ(r.error, c.error);
        } else {
            // Has to be an ASSERT, since the next line dereferences the value; when it fails the
            // whole test ends and the remaining rows are not tried.
            ASSERT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(*r.value, c.expected);
        }
    }
}

TEST(FormBindingRead, shownTextReadsBackToTheSameValue)
{
    EXPECT_EQ(ui::FormBinding::shown(-2000.25, Type::Real, "@n-12.2"), "-2,000.25");
    EXPECT_EQ(ui::FormBinding::shown(day(2026, 12, 18), Type::Date, "@d6."), "18.12.2026");
    EXPECT_EQ(ui::FormBinding::shown(db::Null{}, Type::Date, "@d6."), "");
    // Trailing blanks are dropped when shown, whereas read() keeps typed ones, as the "ab c " row
    // proves. The round trip below therefore covers a number, a date and an integer but no string.
    EXPECT_EQ(ui::FormBinding::shown(std::string("CT-0001   "), Type::CString, "@s16"), "CT-0001");
    for (auto [v, type, pic] : {std::tuple{db::Value(-2000.25), Type::Real, "@n-12.2"},
                                std::tuple{day(2026, 12, 18), Type::Date, "@d6."},
                                std::tuple{db::Value(int64_t(45)), Type::Long, "@n5"}})
        EXPECT_EQ(*ui::FormBinding::read(ui::FormBinding::shown(v, type, pic), type, pic).value, v) << pic;
}

TEST(FieldTest, getAndSetThroughOneReference)
{
    // Size 5 leaves room for four characters, so "ABCDEFG" set below is cut to "ABCD".
    text::CString<5> code;
    int32_t when = 0;
    uint8_t flag = 0;
    // The explicit Type::Date is what makes a plain int32_t behave as a date; the other two fields
    // take their type from the variable.
    ui::Field c = ui::fieldOf(code), d = ui::fieldOf(when, Type::Date), f = ui::fieldOf(flag);
    c.set(std::string("ABCDEFG"));
    EXPECT_EQ(code, "ABCD");
    EXPECT_EQ(c.get(), db::Value(std::string("ABCD")));
    // A date variable holding 0 means no date and comes out as Null, not as day number 0.
    EXPECT_EQ(d.get(), db::Value(db::Null{}));
    d.set(db::DayNumber{80000});
    EXPECT_EQ(when, 80000);
    f.set(int64_t(300));
    // A value too large stops at the top of the range; plain narrowing would have left 300 - 256 =
    // 44.
    EXPECT_EQ(flag, 255);
    EXPECT_TRUE(ui::Field(c) == c);
    EXPECT_FALSE(c.empty());
    // Null has no form of its own in a string variable, so setting it leaves the text empty.
    c.set(db::Null{});
    EXPECT_TRUE(c.empty());
}

// Plain controls, no window: the binding alone.
class FormBindingTest : public ::testing::Test {
protected:
    text::CString<17> NRO;
    double COSTO = 7;
    int32_t FECHA = 0;
    uint8_t DEBUG = 0;
    QLineEdit nro, costo, fecha;
    QCheckBox debug;
    QLabel shownOnly;
    // Declared last, so it is destroyed first, while the controls and variables it was bound to
    // still exist.
    ui::FormBinding b;

    void SetUp() override
    {
        // These names are what display() and update() are given to pick out one control.
        nro.setObjectName("?CTZ:NRO_CTZ");
        costo.setObjectName("?CTZC:COSTO");
        fecha.setObjectName("?LOC:FECHA");
        b.bind(&nro, ui::fieldOf(NRO), "@s16");
        b.bind(&costo, ui::fieldOf(COSTO), "@n-12.2");
        b.bind(&fecha, ui::fieldOf(FECHA, Type::Date), "@d6.");
        b.bind(&debug, ui::fieldOf(DEBUG), {});
        // A second control on NRO. No one types into a label, so its text tells whether display()
        // reached it.
        b.bind(&shownOnly, ui::fieldOf(NRO), "@s16");
    }
};

// update() is all or nothing: nro and debug hold acceptable input, yet NRO and DEBUG stay as they
// were until every bound text can be read.
TEST_F(FormBindingTest, aRefusedTextChangesNoFieldAndNamesItsControl)
{
    NRO = "CT-0001";
    b.display();
    EXPECT_EQ(costo.text(), "7.00");
    EXPECT_EQ(nro.maxLength(), 16);
    EXPECT_TRUE(costo.alignment() & Qt::AlignRight);

    nro.setText("CT-0002");
    costo.setText("12,5x");
    fecha.setText("31.02.2026");
    debug.setChecked(true);
    // The result is true when something was refused, so a false one means the values were stored.
    // Two texts are bad here, and the one reported is costo, bound before fecha; once it is mended
    // the next call reports fecha.
    ui::BindingFailure fail = b.update();
    ASSERT_TRUE(fail);
    EXPECT_EQ(fail.control, &costo);
    EXPECT_EQ(fail.message, "El valor \"12,5x\" no es un número.");
    EXPECT_EQ(NRO, "CT-0001");
    EXPECT_DOUBLE_EQ(COSTO, 7);
    EXPECT_EQ(DEBUG, 0);

    costo.setText("12.5");
    fail = b.update();
    ASSERT_TRUE(fail);
    EXPECT_EQ(fail.control, &fecha);
    EXPECT_DOUBLE_EQ(COSTO, 7);

    fecha.setText("28.02.2026");
    EXPECT_FALSE(b.update());
    EXPECT_EQ(NRO, "CT-0002");
    EXPECT_DOUBLE_EQ(COSTO, 12.5);
    EXPECT_EQ(FECHA, date::fromYmd(2026, 2, 28));
    EXPECT_EQ(DEBUG, 1);
    // The name is matched without regard to case.
    b.display("?ctz:nro_ctz");
    EXPECT_EQ(shownOnly.text(), "CT-0001");   // only the named control was shown again
    b.display();
    EXPECT_EQ(shownOnly.text(), "CT-0002");
}

TEST_F(FormBindingTest, oneControlIsReadAloneAndRequiredChecksFields)
{
    costo.setText("abc");
    nro.setText("X");
    // The unreadable "abc" in costo does not hinder this, because only the named control is read.
    EXPECT_FALSE(b.update("?CTZ:NRO_CTZ"));
    EXPECT_EQ(NRO, "X");
    EXPECT_TRUE(b.update(&costo));

    QWidget top;
    // requiredMissing() is given a parent widget to look under, so the entry has to be placed
    // inside it first.
    fecha.setParent(&top);
    fecha.setProperty("required", true);
    EXPECT_EQ(b.requiredMissing(&top), &fecha);
    // Only the variable is set and the entry's text is left alone, which shows that the check goes
    // by the field.
    FECHA = date::fromYmd(2026, 1, 1);
    EXPECT_EQ(b.requiredMissing(&top), nullptr);
    // fecha is a member of the fixture, but a QWidget deletes its children when destroyed; it must
    // be detached before top leaves scope.
    fecha.setParent(nullptr);
    b.unbind(&fecha);
    EXPECT_FALSE(b.isBound(&fecha));
}

// In a window: a refused entry tells the user and keeps the focus.
class EntryWindow : public ui::WindowManager {
public:
    using ui::WindowManager::WindowManager;
    double COSTO = 0;
    text::CString<17> NRO;
    // Goes up only when an accepted event for the cost entry arrives, so it stays 0 if the refused
    // text is stopped earlier.
    int accepted = 0;
    ui::Level Init() override
    {
        ui::WindowManager::Init();
        window().setWindowTitle("Costos");
        auto *form = new QFormLayout(&window());
        addEntry(form, "Costo :", "?CTZC:COSTO", ui::fieldOf(COSTO), "@n-12.2");
        addEntry(form, "Nro :", "?CTZ:NRO_CTZ", ui::fieldOf(NRO), "@s16");
        openWindow();
        return ui::Level::Benign;
    }
    ui::Level TakeAccepted(const ui::Event &e) override
    {
        accepted += e.is("?CTZC:COSTO");
        return ui::WindowManager::TakeAccepted(e);
    }
};

TEST(FormBindingWindow, refusedEntryIsToldAndKeepsTheFocus)
{
    // Declared before the window so that it outlives it.
    ui::ScriptedSeams seams;
    EntryWindow w(seams);
    ASSERT_TRUE(w.open());
    w.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window()));
    auto *entry = w.control<QLineEdit>("?CTZC:COSTO");
    entry->setFocus();
    // The middle character is the letter O, not a zero.
    QTest::keyClicks(entry, "1O0");
    QTest::keyClick(entry, Qt::Key_Tab);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "El valor \"1O0\" no es un número.");
    // The caption is the window title set in Init().
    EXPECT_EQ(seams.messages[0].caption, "Costos");
    EXPECT_EQ(seams.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(w.accepted, 0);
    EXPECT_DOUBLE_EQ(w.COSTO, 0);
    EXPECT_EQ(w.window().focusWidget(), entry);

    entry->setText("100");
    // setText() clears the modified flag of a QLineEdit; setting it again makes the text count as
    // typed by the user.
    entry->setModified(true);
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(w.accepted, 1);
    EXPECT_DOUBLE_EQ(w.COSTO, 100);

    entry->setText("x");
    // Here false means refused, the reverse of FormBinding::update(), whose result is true on
    // failure.
    EXPECT_FALSE(w.update());
    EXPECT_EQ(seams.messages.size(), 2u);
    EXPECT_DOUBLE_EQ(w.COSTO, 100);
    w.finish();
}

} // namespace
