// travo-batch answer, run as a program on the test database.

#include "ResponsesFixture.h"
#include "support/BatchCommandTest.h"

#include "platform/date/Date.h"

#include <QProcess>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

using namespace responsestest;

namespace {

// Each test prepares rows through session(), runs the program with batch() and then checks three
// things: the exit code, the text on its outputs and the rows left in the tables. The codes tell
// the outcomes apart: 0 when the answer is stored, 1 when a rule, a right or the database refuses
// it, 2 when the options themselves do not fit together. Reading the rows again matters as much as
// the code, because a refusal must leave no trace.
class AnswerCommandTest : public testsupport::BatchCommandTest<ResponsesTest> {
protected:
    // Counts the cost lines of the whole table, not those of one quotation, so a test compares it
    // with the lines it caused itself. A failed query gives -1, which cannot be mistaken for an
    // empty table.
    int costLines()
    {
        auto c = session().db().query("SELECT COUNT(*) FROM CTZC");
        return c && c->next() ? int(c->integer(0)) : -1;
    }
};

// The steps build on each other: the quotation needs its response date before its items can be
// answered, and the later checks read what the earlier calls stored.
TEST_P(AnswerCommandTest, answersHeaderItemsAndCostsAsTheWindowsDo)
{
    addCatalogues();
    addQuote("Q1", "00000001", "1", 0);
    addItem("Q1", "0001", "1", 0);
    addItem("Q1", "0002", "2", 4);

    // Q1 starts without a response date (the 0 given to addQuote), so a well-formed offer is still
    // refused until the header is answered.
    Result r = batch({"answer", "00000001", "--item", "0001", "--qty", "5", "--price", "10"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Revise: Debe Responder la Cotizacion\n");

    // 31 February has the right form but is no calendar day. It must be refused rather than rolled
    // over into March, and the date stays 0.
    r = batch({"answer", "00000001", "--response-date", "31.02.2026"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Respuestas a Cotizaciones: La fecha \"31.02.2026\" no es válida; escríbala como dd.mm.aaaa.\n");
    EXPECT_EQ(quote("Q1").F_RESPUESTA, 0);

    // This answer opens the way for the item answers below. Status "1" is kept because the header
    // rule moves a blank status only.
    r = batch({"answer", "00000001", "--response-date", "20.12.2025"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Cotización 00000001: respuesta 20.12.2025\n");   // the status stays: not told

    // Each set spoils one argument and leaves the others good: a quantity that is no number, a
    // price too large, a unit and a currency that are not in the catalogues, and days given as a
    // word.
    for (QStringList bad : {QStringList{"--qty", "5x", "--price", "10"},
                            QStringList{"--qty", "5", "--price", "999999999999"},
                            QStringList{"--qty", "5", "--price", "10", "--unit", "KG"},
                            QStringList{"--qty", "5", "--price", "10", "--currency", "EUR"},
                            QStringList{"--qty", "5", "--price", "10", "--days", "dos"}}) {
        r = batch(QStringList{"answer", "00000001", "--item", "0001"} + bad);
        EXPECT_EQ(r.code, 1) << bad.join(' ').toStdString();
        EXPECT_FALSE(r.err.empty());
        // bad[1] is the value after --qty, so this picks out the first set, the one whose message
        // is compared in full.
        if (bad[1] == "5x") {
            EXPECT_EQ(r.err, "Respuesta de Items de Cotizacion: El valor \"5x\" no es un número.\n");
        }
        // Read inside the loop, so that an answer stored in part is reported under the arguments
        // that caused it.
        const host::CTZIRecord i = item("Q1", "0001");
        EXPECT_EQ(i.Q_OFRECIDA, 0);
        EXPECT_EQ(i.ADJUDICADO.str(), "1");
    }

    // The comma groups thousands and the point marks decimals, so "1,250.50" is stored as 1250.5.
    // The unit is keyed in lower case and stored as "UND". A positive quantity on flag "1" makes
    // it "2", and as the quotation already has its date, its status goes from "1" to "2" too.
    r = batch({"answer", "00000001", "--item", "0001", "--qty", "5", "--price", "1,250.50", "--unit", "und",
               "--currency", "COP", "--days", "8"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Cotización 00000001, item 0001: ofrecida 5 a 1250.5; adjudicado \"1\" -> \"2\"; estado \"1\" -> "
                     "\"2\"\n");
    host::CTZIRecord i = item("Q1", "0001");
    EXPECT_EQ(i.UND_OFR.str(), "UND");
    EXPECT_EQ(i.MONEDA_OFR.str(), "COP");
    EXPECT_EQ(i.DIAS_ENTR, 8);
    EXPECT_EQ(quote("Q1").STATUS.str(), "2");

    // Item 0002 came with an offer of 4 and flag "2". A quantity of 0 is a valid answer that
    // withdraws it: the flag returns to "1" and the offered unit is emptied.
    r = batch({"answer", "00000001", "--item", "0002", "--qty", "0", "--price", "0"});
    EXPECT_EQ(r.code, 0) << r.err;
    i = item("Q1", "0002");
    EXPECT_EQ(i.ADJUDICADO.str(), "1");
    EXPECT_EQ(i.UND_OFR.str(), "");

    r = batch({"answer", "00000001", "--cost", "FLETE", "--amount", "45000"});
    EXPECT_EQ(r.code, 0) << r.err;
    // A cost amount may be negative, unlike an offered quantity or price. The imputation is put in
    // capitals before it is stored, and the line gets the next number, 0002.
    r = batch({"answer", "00000001", "--cost", "seguro", "--amount", "-1,000", "--dbcr", "CR"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Cotización 00000001: costo 0002 SEGURO -1000 CR\n");
    // An imputation outside the catalogue and an amount that is no number are both refused, so the
    // count below stays at the two lines stored before.
    r = batch({"answer", "00000001", "--cost", "NADA", "--amount", "1"});
    EXPECT_EQ(r.code, 1);
    r = batch({"answer", "00000001", "--cost", "FLETE", "--amount", "mucho"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(costLines(), 2);
    auto c = session().db().query("SELECT ITEM_CTZC, IMPUTACION, COSTO, DBCR FROM CTZC ORDER BY ITEM_CTZC");
    ASSERT_TRUE(c && c->next());
    // The first cost was given without --dbcr, which leaves that column blank; hence the space at
    // the end of the expected text.
    EXPECT_EQ(c->text(0) + " " + c->text(1) + " " + c->text(3), "0001 FLETE ");
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->text(0) + " " + c->text(1) + " " + c->text(3), "0002 SEGURO CR");
    EXPECT_EQ(c->real(2), -1000);
}

// A quotation is open to answers while it is printed and has an item below awarded. Q3 meets this
// through item 0002 alone, which lets the test reach the refusal of a single item.
TEST_P(AnswerCommandTest, refusesWhatTheResponsesBrowseDoesNotList)
{
    addQuote("Q1", "00000001", "", 0);   // generated, not printed
    addItem("Q1", "0001", "1");
    addQuote("Q2", "00000002", "4");     // all awarded
    addItem("Q2", "0001", "4");
    addQuote("Q3", "00000003", "2");
    addItem("Q3", "0001", "4");
    addItem("Q3", "0002", "2");
    // The first number is not printed yet, the second has its one item awarded, and the third
    // belongs to no quotation. The valid date makes sure that the quotation is what gets refused.
    for (const char *n : {"00000001", "00000002", "00000009"}) {
        Result r = batch({"answer", n, "--response-date", "01.12.2025"});
        EXPECT_EQ(r.code, 1) << n;
    }
    // Item 0001 has flag "4" although its quotation is still listed. The quantity of 0 would
    // withdraw an offer below that flag, so the unit still being "CJA" shows that nothing was
    // withdrawn.
    Result r = batch({"answer", "00000003", "--item", "0001", "--qty", "0", "--price", "0"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("ya no se responde"), std::string::npos) << r.err;
    EXPECT_EQ(item("Q3", "0001").UND_OFR.str(), "CJA");
    // An item without quantity and price, and a response date together with a cost, are errors of
    // usage. They end with 2, so a calling script can tell them from an answer that was understood
    // and refused.
    r = batch({"answer", "00000003", "--item", "0001"});
    EXPECT_EQ(r.code, 2);
    r = batch({"answer", "00000003", "--response-date", "01.12.2025", "--cost", "X", "--amount", "1"});
    EXPECT_EQ(r.code, 2);
}

// With ADMIN at 0 the rights come from the user's group, and this test gives group CMP no row in
// ZPRC. The absence of a row therefore counts as no right to run the browse.
TEST_P(AnswerCommandTest, aUserWithoutTheResponsesRightIsRefused)
{
    addQuote("Q1", "00000001", "1", 0);
    addItem("Q1", "0001", "1");
    ASSERT_TRUE(session().db().exec("UPDATE ZUSR SET ADMIN = 0, GRUPO = 'CMP' WHERE USUARIO = 'ADMIN'"));
    Result r = batch({"answer", "00000001", "--response-date", "01.12.2025"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("travo:BrwCTZrpt: No tiene derechos para ejecutar este procedimiento"), std::string::npos)
        << r.err;
    EXPECT_EQ(quote("Q1").F_RESPUESTA, 0);
}

// The responses browse and the form each answer opens decide together, as
// in the windows: the browse's item and header buttons open their forms for
// change when it holds any right (else for view only, storing nothing), its
// "Insertar" is hidden without its add right; each form needs its own
// procedure right and its change (header) or add (cost line) right.
TEST_P(AnswerCommandTest, theRightsOfTheResponsesWindowAndOfItsFormsDecide)
{
    addCatalogues();
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1");
    ASSERT_TRUE(session().db().exec("UPDATE ZUSR SET ADMIN = 0, GRUPO = 'CMP' WHERE USUARIO = 'ADMIN'"));
    // The switches of one ZPRC row, in the order in which the INSERT below binds them. The right
    // to delete is not among them and is written as 0.
    struct Rights {
        int run, add, change, view;
    };
    // The view switch is 0 in "all": it stands for view only and is not one more right on top of
    // the others.
    const Rights none{0, 0, 0, 0}, all{1, 1, 1, 0};
    // A case pairs the rights on the browse and the two forms with the start of the expected
    // refusals. In "browse for view only", for example, viewing counts as a right held, so the
    // header form opens for change and the date is stored, while the missing add right hides
    // "Insertar" and the cost line is refused.
    const struct {
        const char *name;
        Rights browse, header, cost;
        const char *headerRefusal, *costRefusal;   // null: stored
    } cases[] = {
        {"every right", all, all, all, nullptr, nullptr},
        {"browse for view only", {1, 0, 0, 1}, all, all, nullptr,
         "travo:BrwCTZrpt: \"Insertar\" (?Insert) está oculto: no tiene derecho de adicionar"},
        {"browse without any right", {1, 0, 0, 0}, all, all,
         "travo:FrmCTZrpt: Respuestas a Cotizaciones se abre solo para consulta",
         "TravO:FrmCTZC: Respuesta a Costos de Cotizacion se abre solo para consulta"},
        {"forms without change or add", all, {1, 1, 0, 1}, {1, 0, 1, 1},
         "travo:FrmCTZrpt: No tiene derecho de modificar en Respuestas a Cotizaciones",
         "TravO:FrmCTZC: No tiene derecho de adicionar en Respuesta a Costos de Cotizacion"},
        {"forms not to be run", all, none, none,
         "travo:FrmCTZrpt: No tiene derechos para ejecutar este procedimiento",
         "TravO:FrmCTZC: No tiene derechos para ejecutar este procedimiento"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rights left from the case before would mix with the new ones, so the table is emptied
        // and the three procedures are written again for each case.
        ASSERT_TRUE(session().db().exec("DELETE FROM ZPRC"));
        for (const auto &[procedure, r] : {std::pair{"travo:BrwCTZrpt", c.browse}, std::pair{"travo:FrmCTZrpt", c.header},
                                           std::pair{"TravO:FrmCTZC", c.cost}})
            ASSERT_TRUE(session().db().exec(
                "INSERT INTO ZPRC (APLICACION, PROCESO, GRUPO, EJECUTAR, A_ADI, A_MOD, A_BOR, A_VERONLY) "
                "VALUES ('COMPRAS', ?, 'CMP', ?, ?, ?, 0, ?)",
                {std::string(procedure), int64_t(r.run), int64_t(r.add), int64_t(r.change), int64_t(r.view)}));
        Result r = batch({"answer", "00000001", "--response-date", "01.12.2025"});
        EXPECT_EQ(r.code, c.headerRefusal ? 1 : 0) << r.err;
        if (c.headerRefusal) {
            // rfind with position 0 matches at the start of the text only, so the message must
            // begin with the procedure that refused and not merely mention it.
            EXPECT_EQ(r.err.rfind(c.headerRefusal, 0), 0u) << r.err;
        }
        // Lines stored by earlier cases remain in the table. The expected number is therefore
        // relative: one more when the cost is accepted, the same when it is refused.
        const int before = costLines();
        r = batch({"answer", "00000001", "--cost", "FLETE", "--amount", "100"});
        EXPECT_EQ(r.code, c.costRefusal ? 1 : 0) << r.err;
        if (c.costRefusal) {
            EXPECT_EQ(r.err.rfind(c.costRefusal, 0), 0u) << r.err;
        }
        EXPECT_EQ(costLines(), before + (c.costRefusal ? 0 : 1));
    }
}

// Values the fields' pictures cannot hold are refused with the field's
// message, and nothing is stored; a quantity of 0 still withdraws the offer.
TEST_P(AnswerCommandTest, valuesTheFieldsCannotHoldAreRefused)
{
    addCatalogues();
    addQuote("Q1", "00000001", "1");
    // The item starts with an offer of 8 and flag "2", so a refused answer that still wrote a
    // value, or withdrew the offer, would show.
    addItem("Q1", "0001", "2", 8);
    // The message is a fragment to be found in the error output. An empty or blank quantity is
    // reported as missing and not read as 0, since 0 would withdraw the offer. "5.000" is read as
    // five with three decimals, not as five thousand, and is refused because the field holds two.
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"--item", "0001", "--qty", "-1", "--price", "10"}, "El número -1 no cabe en este campo (mínimo 0)."},
        {{"--item", "0001", "--qty", "", "--price", "10"}, "Falta la cantidad ofrecida"},
        {{"--item", "0001", "--qty", " ", "--price", "10"}, "Falta la cantidad ofrecida"},
        {{"--item", "0001", "--qty", "5", "--price", "-3"}, "El número -3 no cabe en este campo (mínimo 0)."},
        {{"--item", "0001", "--qty", "5", "--price", "10", "--days", "-2"},
         "El número -2 no cabe en este campo (mínimo 0)."},
        {{"--item", "0001", "--qty", "5", "--price", "10", "--days", "1.5"},
         "El valor \"1.5\" tiene decimales y este campo lleva números enteros."},
        {{"--item", "0001", "--qty", "5.000", "--price", "10"}, "tiene 3 decimales y este campo lleva 2"},
        {{"--cost", "FLETE", "--amount", "5.000"}, "tiene 3 decimales y este campo lleva 2"},
        {{"--cost", "", "--amount", "0"}, "Una línea de costo lleva su imputación o su valor"},
        {{"--response-date", ""}, "Falta la fecha de respuesta: sin ella no se pueden responder los items"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Result r = batch(QStringList{"answer", "00000001"} + c.args);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The price of 12.5 and the 15 days are what the fixture gives an item. Together with the
        // quantity and the flag they show that no part of the answer reached the row.
        const host::CTZIRecord i = item("Q1", "0001");
        EXPECT_EQ(i.Q_OFRECIDA, 8);
        EXPECT_EQ(i.PCIO_UNT_OFR, 12.5);
        EXPECT_EQ(i.DIAS_ENTR, 15);
        EXPECT_EQ(i.ADJUDICADO.str(), "2");
        EXPECT_EQ(quote("Q1").F_RESPUESTA, 80010);
    }
    EXPECT_EQ(costLines(), 0);
    // The same command with an explicit 0 goes through, which shows that the refusals above came
    // from the values and not from the state of the item.
    Result r = batch({"answer", "00000001", "--item", "0001", "--qty", "0", "--price", "0"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(item("Q1", "0001").ADJUDICADO.str(), "1");
}

// The field rights of the response forms hold in answer as well: a field
// the form would show hidden, disabled or (on a change) change-only is not
// set, a required one must hold a value, and rights that close the form
// store nothing. A refusal names the field.
TEST_P(AnswerCommandTest, fieldRightsOfTheFormsHoldInAnswer)
{
    addCatalogues();
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1", 0);
    db::Connection &db = session().db();
    // Only the group is set here. ADMIN is not turned off and no ZPRC rows are written, so the
    // refusals below come from the field rights and not from the procedure rights.
    ASSERT_TRUE(db.exec("UPDATE ZUSR SET GRUPO = 'CMP' WHERE USUARIO = 'ADMIN'"));
    // An offer that is complete and valid by itself. Cases add one option to it, or use it as it
    // is, so that the field right alone decides.
    const QStringList offer{"--item", "0001", "--qty", "3", "--price", "1"};
    // One row of ZSFL and at most one of ZSFC describe the rights of a case. The names of the
    // controls carry their own table, so a cost field such as ?CTZC:COSTO can stand under the CTZI
    // row, as the cost cases do.
    const struct Case {
        const char *name;
        const char *table;    // ZSFL row: apply, by group
        const char *close;    // "1": the form closes at once
        const char *control;  // ZSFC row of the group
        const char *column;   // its switch set to "1"
        // These follow the quotation number on the command line. Leaving an option out matters:
        // days that are change-only refuse "--days 4" but do not disturb an offer without days,
        // and a required weight that is 0 in the row is refused although the offer does not
        // mention it.
        QStringList args;
        const char *refusal;  // "" when the answer goes through
    } cases[] = {
        {"the brief's two fields", "CTZI", "0", "?CTZI:Q_OFRECIDA", "DESHABILITAR", offer, "?CTZI:Q_OFRECIDA"},
        {"hidden price", "CTZI", "0", "?CTZI:PCIO_UNT_OFR", "OCULTAR", offer, "?CTZI:PCIO_UNT_OFR"},
        {"days change-only, given", "CTZI", "0", "?CTZI:DIAS_ENTR", "DESHABCAMBIO", offer + QStringList{"--days", "4"},
         "?CTZI:DIAS_ENTR"},
        {"days change-only, not given", "CTZI", "0", "?CTZI:DIAS_ENTR", "DESHABCAMBIO", offer, ""},
        {"required unit kept", "CTZI", "0", "?CTZI:UND_OFR", "REQUERIDO", offer, ""},
        {"required unit cleared", "CTZI", "0", "?CTZI:UND_OFR", "REQUERIDO", offer + QStringList{"--unit", ""},
         "?CTZI:UND_OFR"},
        {"required weight never keyed", "CTZI", "0", "?CTZI:KG_NETOS", "REQUERIDO", offer, "?CTZI:KG_NETOS"},
        {"items' form closed", "CTZI", "1", "", "", offer, "CTZI"},
        {"hidden cost amount", "CTZI", "0", "?CTZC:COSTO", "OCULTAR", QStringList{"--cost", "FLETE", "--amount", "9"},
         "?CTZC:COSTO"},
        {"cost change-only, on an insert", "CTZI", "0", "?CTZC:COSTO", "DESHABCAMBIO",
         QStringList{"--cost", "FLETE", "--amount", "9"}, ""},
        {"disabled response date", "CTZ", "0", "?CTZ:F_RESPUESTA", "DESHABILITAR",
         QStringList{"--response-date", "02.12.2025"}, "?CTZ:F_RESPUESTA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without rights and without cost lines, so that the count of 0 after a
        // refusal holds whatever an accepted case stored before.
        ASSERT_TRUE(db.exec("DELETE FROM ZSFL") && db.exec("DELETE FROM ZSFC") && db.exec("DELETE FROM CTZC"));
        // Puts the item back as the checks expect it. No WHERE is needed with a single item. The
        // unit "CJA" satisfies the required-unit case, and the weight of 0 is what makes the
        // required-weight case fail.
        ASSERT_TRUE(db.exec("UPDATE CTZI SET Q_OFRECIDA = 0, PCIO_UNT_OFR = 12.5, ADJUDICADO = '1', UND_OFR = 'CJA', "
                            "KG_NETOS = 0"));
        // The response date must be there, or the item answers would be refused for its absence
        // before any field right counted. It differs from the 2 December that the last case tries
        // to set, so a wrongly stored date would show.
        ASSERT_TRUE(db.exec("UPDATE CTZ SET STATUS = '1', F_RESPUESTA = ?",
                            {db::Value(db::DayNumber{date::fromYmd(2025, 12, 1)})}));
        ASSERT_TRUE(db.exec("INSERT INTO ZSFL (TABLA, APLICAR, USAGRUPO, CERRAR) VALUES (?, '1', '1', ?)",
                            {std::string(c.table), std::string(c.close)}));
        // The case of the closed form has no control: the CERRAR switch of its ZSFL row is enough
        // to refuse the answer.
        if (*c.control) {
            ASSERT_TRUE(db.exec("INSERT INTO ZSFC (TABLA, CONTROL, GRUPO, PROMPT, DESHABILITAR, NOREQUERIDO, "
                                "REQUERIDO, OCULTAR, DESHABCAMBIO) VALUES (?, ?, 'CMP', '', '0', '0', '0', '0', '0')",
                                {std::string(c.table), std::string(c.control)}));
            // A column name cannot be bound as a parameter, so it is joined into the statement
            // from the table above. The row was written with its switches at "0" and is the only
            // one, so exactly one switch is on.
            ASSERT_TRUE(db.exec(std::string("UPDATE ZSFC SET ") + c.column + " = '1'"));
        }
        Result r = batch(QStringList{"answer", "00000001"} + c.args);
        const host::CTZIRecord i = item("Q1", "0001");
        // An accepted answer changes the row or adds a cost line, so the checks for an untouched
        // database are skipped; the next case restores the rows.
        if (!*c.refusal) {
            EXPECT_EQ(r.code, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        EXPECT_EQ(i.Q_OFRECIDA, 0);
        EXPECT_EQ(i.PCIO_UNT_OFR, 12.5);
        EXPECT_EQ(i.UND_OFR.str(), "CJA");
        EXPECT_EQ(costLines(), 0);
        EXPECT_EQ(quote("Q1").F_RESPUESTA, date::fromYmd(2025, 12, 1));
    }
}

// A database role that may only read: every answer is refused with the
// engine's reason, and nothing is stored.
TEST_P(AnswerCommandTest, aRoleThatMayOnlyReadIsToldWhyNothingIsStored)
{
    if (!isPostgres())
        GTEST_SKIP() << "database roles are PostgreSQL's";
    addCatalogues();
    addQuote("Q1", "00000001", "1", 0);
    addItem("Q1", "0001", "1", 0);
    db::Connection &db = session().db();
    // PostgreSQL roles belong to the whole server and not to a schema. Putting the schema in the
    // role's name keeps test runs in different schemas from meeting on the same role.
    auto c = db.query("SELECT current_schema()");
    ASSERT_TRUE(c && c->next());
    const std::string schema = c->text(0);
    c.reset();
    const std::string role = "travo_lector_" + schema;
    ASSERT_TRUE(db.exec("CREATE ROLE " + role + " LOGIN")) << db.error().message;
    // Removes the role when the test ends, also when an ASSERT returns early. It is set up only
    // after CREATE ROLE succeeded. DROP OWNED comes first because PostgreSQL refuses to drop a
    // role that still holds privileges.
    struct DropRole {
        db::Connection &db;
        std::string role;
        ~DropRole()
        {
            db.exec("DROP OWNED BY " + role);
            db.exec("DROP ROLE " + role);
        }
    } dropRole{db, role};
    // Reading a table takes USAGE on its schema as well as SELECT on the table. With no right to
    // write granted, the program can sign on and look up the quotation, and fails only when it
    // stores.
    ASSERT_TRUE(db.exec("GRANT USAGE ON SCHEMA " + schema + " TO " + role));
    ASSERT_TRUE(db.exec("GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + role));
    const std::string url = freshUrl() + " user=" + role;

    for (QStringList args : {QStringList{"--response-date", "01.12.2025"},
                             QStringList{"--item", "0001", "--qty", "5", "--price", "10"},
                             QStringList{"--cost", "FLETE", "--amount", "100"}}) {
        // The header answer before was refused, so the date is set here through the test's own
        // connection. Without it the item would be turned away for the missing date and the
        // engine's refusal would not be reached.
        if (args[0] != "--response-date") {
            ASSERT_TRUE(db.exec("UPDATE CTZ SET F_RESPUESTA = DATE '2025-12-01'"));
        }
        Result r = batchOn(url, QStringList{"answer", "00000001"} + args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find("No se pudo guardar"), std::string::npos) << r.err;
        // The engine's own words must come through beside the program's message, and the empty
        // output shows that no success was reported.
        EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 0);
    EXPECT_EQ(costLines(), 0);

    // Nor may it read the items: the read is what is refused, and said so.
    ASSERT_TRUE(db.exec("REVOKE SELECT ON CTZI FROM " + role));
    // The arguments are those of an answer refused above on saving. Now the message must speak of
    // reading, and it names the table in lower case, as PostgreSQL folds unquoted names.
    Result r = batchOn(url, {"answer", "00000001", "--item", "0001", "--qty", "5", "--price", "10"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No se pudo leer"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("permission denied for table ctzi"), std::string::npos) << r.err;
}

// The offer and the flag it triggers are one storing: when the flag cannot
// be stored, the offer is not stored either.
TEST_P(AnswerCommandTest, anOfferWhoseFlagIsRefusedIsNotStoredEither)
{
    addCatalogues();
    addQuote("Q1", "00000001", "1");
    addItem("Q1", "0001", "1", 0);   // no offer yet: an offer makes it "2"
    addItem("Q1", "0002", "2", 8);   // offered: a quantity of 0 withdraws it
    refuseFlagChanges();
    // The two directions of the rule: 5 on an item without offer would raise its flag to "2", and
    // 0 on an offered one would lower it to "1". The stored values are those from before the
    // answer.
    const struct {
        const char *item, *qty;
        double storedQty;
        const char *storedFlag;
    } cases[] = {{"0001", "5", 0, "1"}, {"0002", "0", 8, "2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // The price of 10 differs from the stored 12.5, so the price check below proves that the
        // offer itself was undone and not just the flag.
        Result r = batch({"answer", "00000001", "--item", c.item, "--qty", c.qty, "--price", "10"});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.err.find("adjudicado rechazado"), std::string::npos) << r.err;
        const host::CTZIRecord i = item("Q1", c.item);
        EXPECT_EQ(i.Q_OFRECIDA, c.storedQty);
        EXPECT_EQ(i.ADJUDICADO.str(), c.storedFlag);
        EXPECT_EQ(i.PCIO_UNT_OFR, 12.5);
    }
    EXPECT_EQ(quote("Q1").STATUS.str(), "1");
}

// Buyers answering different quotations at once, with two order generations
// and status lists beside them: no answer deadlocks, none is half stored
// (an offer with the flag of no offer, or the other way round), and one
// that could not have its locks in time says so and stores nothing.
TEST_P(AnswerCommandTest, buyersAnsweringAtOnceBesideGenerationsStoreWholeAnswers)
{
    Result init = batch({"init", "--scale", "1000"});
    ASSERT_EQ(init.code, 0) << init.err;
    std::vector<QString> numbers;
    {
        auto c = session().db().query("SELECT NRO_CTZ FROM CTZ WHERE STATUS = '1' ORDER BY NRO_CTZ");
        ASSERT_TRUE(c);
        while (c->next() && numbers.size() < 30)
            numbers.push_back(QString::fromStdString(c->text(0)));
    }
    // With only a few quotations the commands would hardly overlap, and the test would pass
    // without having tried anything.
    ASSERT_GE(numbers.size(), 10u);
    const QStringList signOn{"--db", QString::fromStdString(freshUrl()), "--user", "ADMIN"};
    // A QProcess cannot be copied or moved, so it is held by pointer; that lets a Run be moved
    // into the vector while its process is already running.
    struct Run {
        std::unique_ptr<QProcess> process;
        bool answer;
        QString what;
    };
    // Starts every command at once, then waits for them all.
    auto runAtOnce = [&](std::vector<std::pair<QStringList, bool>> commands) {
        // Starting and waiting are two separate loops. Waiting inside the first would run the
        // commands one after the other, and no locks would ever meet.
        std::vector<Run> runs;
        for (auto &[args, answer] : commands) {
            Run r{std::make_unique<QProcess>(), answer, args.join(' ')};
            r.process->start(TRAVO_BATCH, signOn + args);
            runs.push_back(std::move(r));
        }
        for (Run &r : runs) {
            EXPECT_TRUE(r.process->waitForFinished(120000)) << r.what.toStdString();
            const std::string err = r.process->readAllStandardError().toStdString();
            EXPECT_EQ(err.find("deadlock"), std::string::npos) << r.what.toStdString() << ": " << err;
            // An answer may lose the race, but then only for rows in use by another process. For
            // the other commands the exit code is not judged, just that they end and report no
            // deadlock.
            if (r.answer && r.process->exitCode() != 0) {
                EXPECT_NE(err.find("en uso por otro proceso"), std::string::npos) << r.what.toStdString() << ": "
                                                                                  << err;
            }
        }
    };
    // The response dates go in as a round of their own, since an item is refused while its
    // quotation has none. runAtOnce returns after its processes were waited for, so the items
    // start afterwards.
    std::vector<std::pair<QStringList, bool>> headers;
    for (const QString &n : numbers)
        headers.push_back({{"answer", n, "--response-date", "01.12.2026"}, true});
    runAtOnce(headers);

    std::vector<std::pair<QStringList, bool>> items;
    for (const QString &n : numbers)
        items.push_back({{"answer", n, "--item", "0001", "--qty", "3", "--price", "10"}, true});
    for (int i = 0; i < 3; ++i)
        items.push_back({{"generate-orders"}, false});
    for (int i = 0; i < 5; ++i)
        items.push_back({{"status"}, false});
    runAtOnce(items);

    // A failed query gives "?", which differs from the "0" expected below and so cannot pass for a
    // count of no bad rows.
    auto value = [&](const std::string &sql) {
        auto c = session().db().query(sql);
        return c && c->next() ? c->text(0) : std::string("?");
    };
    // Comparing two conditions with <> finds the rows where just one holds. A quantity of 3 with
    // flag "1" is counted, and so is 0 with flag "2"; 3 with "2" and 0 with "1" are not.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CTZI WHERE (Q_OFRECIDA > 0) <> (ADJUDICADO >= '2')"), "0");
    // An answered item's quotation is answered too.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CTZI JOIN CTZ ON CTZ.CNSCTZ = CTZI.CNSCTZ "
                    "WHERE CTZI.ADJUDICADO = '2' AND CTZ.STATUS < '2'"),
              "0");
    EXPECT_GT(std::stoi(value("SELECT COUNT(*) FROM OCP")), 0);
}

// The bodies of TEST_P run only for the parameters they are instantiated with; without this line
// the tests above would not be run on a database.
TRAVO_INSTANTIATE_DB_TESTS(AnswerCommandTest);

} // namespace
