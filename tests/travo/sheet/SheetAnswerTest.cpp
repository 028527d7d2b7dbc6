// travo-batch answer --from-sheet: the response sheet written for a
// quotation, filled by openpyxl as the supplier's program saves it, and
// read back as the quotation's answer.

#include "travo/responses/ResponsesFixture.h"
#include "support/BatchCommandTest.h"
#include "support/Openpyxl.h"

#include "platform/date/Date.h"
#include "travo/sheet/ResponseSheet.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace responsestest;

namespace {

// Cells to fill: sheet, cell, value (a number, a text, or null to clear).
struct Fill {
    // The order of the members is the order in which filled() puts them into the JSON array and
    // kFillScript unpacks them; change one and the others must follow.
    const char *sheet, *cell;
    QJsonValue value;
};

// Takes the blank workbook, the file to save and the JSON list of fills, in that order. openpyxl
// does not enforce sheet protection or validations when it assigns a cell, so the tests can also
// change locked cells such as B2 and enter values the lists would not offer. Fills are applied in
// list order, so the last one for a cell wins.
const char *const kFillScript = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for sheet, cell, value in json.loads(sys.argv[3]):
    wb[sheet][cell] = value
wb.save(sys.argv[2])
)";

// A test stores a quotation with addQuotation(), gets a filled workbook from filled(), passes it
// to the command through batch(), and compares rowsOf() taken before and after to see what was
// stored.
class SheetAnswerTest : public testsupport::BatchCommandTest<ResponsesTest> {
protected:
    void SetUp() override
    {
        BatchCommandTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Sets the interpreter that filled() later passes to runPython, so it must come before a
        // test asks for a sheet.
        TRAVO_NEED_OPENPYXL(python);
        addCatalogues();
    }

    // A printed quotation with a response date: item 0001 without offer,
    // 0002 offered, 0003 without offer.
    void addQuotation(const std::string &cns, const std::string &nro)
    {
        // The response date is needed for the items to be answered: without it the command refuses
        // with "Debe Responder la Cotizacion", as a later test shows by clearing it.
        testsupport::insertQuote(session(), {cns, nro, "P001", "1"}, [](host::CTZRecord &c) {
            c.F_RESPUESTA = date::fromYmd(2026, 1, 10);
            c.F_CIERRE = date::fromYmd(2026, 1, 15);
        });
        // These two are inserted directly, with 10 requested and no offered unit, price or
        // currency, so a change is reported from "" or 0. Item 0002 comes from addItem() with an
        // offer of 8. On the sheet the items lie by number: 0001 in row 7, 0002 in row 8, 0003 in
        // row 9.
        for (const char *item : {"0001", "0003"})
            testsupport::insertItem(session(), {cns, item, std::string("ART") + item, std::string("Tornillo ") + item,
                                                "UND", 10, 0, "1"},
                                    [](host::CTZIRecord &i) {
                                        i.COMPANIA = "01";
                                        i.BODEGA = "01";
                                    });
        addItem(cns, "0002", "2");
    }

    // The sheet of Q1 written, filled with `cells` and saved by openpyxl.
    QString filled(const std::vector<Fill> &cells, const char *name = "llena.xlsx")
    {
        // The blank sheet is written anew from the rows Q1 has at this moment and overwrites the
        // previous blank. The filled one goes to `name`, so a test that needs several filled
        // sheets at once must give them different names.
        const QString blank = dir.filePath("blanca.xlsx"), out = dir.filePath(name);
        std::string error;
        EXPECT_TRUE(travo::writeResponseSheet(session().db(), "Q1", blank, &error)) << error;
        QJsonArray all;
        for (const Fill &f : cells)
            all.append(QJsonArray{f.sheet, f.cell, f.value});
        // The fills travel as one command argument of compact JSON, which keeps numbers and texts
        // apart: 5 reaches the cell as a number, "cinco" as a text.
        testsupport::PythonRun r = testsupport::runPython(
            python, kFillScript, {blank, out, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact))});
        // The ASSERT macros need a function returning void, so a failure here is recorded and the
        // path is returned all the same.
        EXPECT_EQ(r.code, 0) << r.err;
        return out;
    }

    // Every stored row of the quotation's items, cost lines and header, as
    // text, without the quotation's key.
    std::string rowsOf(const std::string &cns)
    {
        std::string out;
        // ORDER BY makes the text independent of the order in which the database returns rows.
        // With CNSCTZ only in the WHERE clause, two quotations with equal answers give equal
        // texts.
        for (const char *sql :
             {"SELECT ITEM_CTZ, Q_OFRECIDA, UND_OFR, PCIO_UNT_OFR, MONEDA_OFR, DIAS_ENTR, N_BULTOS, KG_BRUTOS, KG_NETOS, "
              "ADJUDICADO, Q_COTIZ, ARTICULO FROM CTZI WHERE CNSCTZ = ? ORDER BY ITEM_CTZ",
              "SELECT ITEM_CTZC, IMPUTACION, COSTO, DBCR FROM CTZC WHERE CNSCTZ = ? ORDER BY ITEM_CTZC",
              "SELECT STATUS, F_RESPUESTA FROM CTZ WHERE CNSCTZ = ?"}) {
            auto c = session().db().query(sql, {cns});
            EXPECT_TRUE(c) << session().db().error().message;
            // A failed query gives a false `c`; the expectation above records it and the loop is
            // passed over.
            while (c && c->next()) {
                // Columns are separated by "|" and rows end in a newline, so values cannot run
                // together: 1 and 23 give "1|23", not the "123" that 12 and 3 would also give.
                for (int k = 0; k < c->columnCount(); ++k)
                    out += (k ? "|" : "") + c->text(k);
                out += "\n";
            }
        }
        return out;
    }

    QString python;
    QTemporaryDir dir;
};

// The same answer through the sheet and by hand, item by item with
// answer --item and --cost, stores the same rows.
TEST_P(SheetAnswerTest, theSheetStoresWhatAnsweringByHandStores)
{
    addQuotation("Q1", "00000001");
    // Q2 starts with the same item rows as Q1 and is answered by hand, so any difference at the
    // end comes from the way the answer was given.
    addQuotation("Q2", "00000002");
    // Row 7 is a full offer for item 0001, and the 0 in F8 withdraws the offer of 0002. Row 9
    // stays blank, so the command counts 2 items. "und" and "seguro" are in lower case on purpose:
    // they are expected as UND and SEGURO.
    const QString sheet = filled({{"Items", "F7", 5},
                                  {"Items", "G7", "und"},
                                  {"Items", "H7", 1250.5},
                                  {"Items", "I7", "COP"},
                                  {"Items", "J7", 8},
                                  {"Items", "F8", 0},
                                  {"Costos", "A5", "FLETE"},
                                  {"Costos", "B5", 45000},
                                  {"Costos", "A6", "seguro"},
                                  {"Costos", "B6", -1000}});
    const std::string before = rowsOf("Q1");
    // The dry run must list the complete set of changes, finish with code 0 and leave the rows as
    // they were.
    Result r = batch({"answer", "00000001", "--from-sheet", sheet, "--dry-run"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Cotización 00000001, proveedor P001: 2 items, 2 costos nuevos\n"
                     "Item 0001: cantidad ofrecida 0 -> 5; unidad \"\" -> \"UND\"; precio 0 -> 1250.5; moneda \"\" -> "
                     "\"COP\"; días 0 -> 8\n"
                     "Item 0002: cantidad ofrecida 8 -> 0 (retira la oferta: unidad, moneda, precio y días en blanco)\n"
                     "Costo nuevo: FLETE 45000\n"
                     "Costo nuevo: SEGURO -1000\n"
                     "--dry-run: no se guardó nada\n");
    EXPECT_EQ(rowsOf("Q1"), before);

    r = batch({"answer", "00000001", "--from-sheet", sheet});
    ASSERT_EQ(r.code, 0) << r.err;
    // The lines about what was stored are searched for within the output, because the list of
    // changes is printed as well. Item 0001 goes from state "1" to "2" with its offer, and 0002
    // falls back from "2" to "1" when its offer is withdrawn.
    EXPECT_NE(r.out.find("Item 0001: ofrecida 5 a 1250.5; adjudicado \"1\" -> \"2\"\n"
                         "Item 0002: ofrecida 0 a 0; adjudicado \"2\" -> \"1\"\n"
                         "Costo 0001 FLETE 45000\n"
                         "Costo 0002 SEGURO -1000\n"
                         "Cotización 00000001: estado \"1\" -> \"2\"\n"),
              std::string::npos)
        << r.out;

    // Four separate runs of the command do for Q2 what the one sheet did for Q1, with the same
    // lower-case "und" and "seguro". The cost lines are given in the sheet's order so that they
    // get the same numbers, 0001 and 0002.
    for (QStringList byHand : {QStringList{"--item", "0001", "--qty", "5", "--price", "1250.5", "--unit", "und",
                                           "--currency", "COP", "--days", "8"},
                               QStringList{"--item", "0002", "--qty", "0", "--price", "0"},
                               QStringList{"--cost", "FLETE", "--amount", "45000"},
                               QStringList{"--cost", "seguro", "--amount", "-1000"}}) {
        Result h = batch(QStringList{"answer", "00000002"} + byHand);
        ASSERT_EQ(h.code, 0) << h.err;
    }
    EXPECT_EQ(rowsOf("Q1"), rowsOf("Q2"));
    // Guards the comparison above: two quotations that had both stayed unanswered would be equal
    // too.
    EXPECT_NE(rowsOf("Q1"), before);

    // Packages and weights, which only the form and the sheet give.
    r = batch({"answer", "00000001", "--from-sheet",
               filled({{"Items", "F9", 2}, {"Items", "H9", 7}, {"Items", "K9", 3}, {"Items", "L9", 41}, {"Items", "M9", 38}},
                      "pesos.xlsx")});
    ASSERT_EQ(r.code, 0) << r.err;
    // Unit, currency and days were left blank in row 9, and the list of changes does not mention
    // them. Quantity and price have to be there because an offer without a price is refused.
    EXPECT_NE(r.out.find("Item 0003: cantidad ofrecida 0 -> 2; precio 0 -> 7; bultos 0 -> 3; kg brutos 0 -> 41; "
                         "kg netos 0 -> 38\n"),
              std::string::npos)
        << r.out;
    // Reads the stored record back, since the printed line tells what would change but does not
    // prove that it was written.
    const host::CTZIRecord i = item("Q1", "0003");
    EXPECT_EQ(i.N_BULTOS, 3);
    EXPECT_EQ(i.KG_BRUTOS, 41);
    EXPECT_EQ(i.KG_NETOS, 38);
    // The rows left blank are no answer: item 0001 keeps what it had.
    EXPECT_EQ(item("Q1", "0001").PCIO_UNT_OFR, 1250.5);
}

// The same sheet read again changes nothing and stores nothing; its cost
// lines are new each time and only they are stored then.
TEST_P(SheetAnswerTest, theSameSheetReadAgainStoresOnlyItsNewCostLines)
{
    addQuotation("Q1", "00000001");
    const QString items = filled({{"Items", "F7", 5}, {"Items", "H7", 10}}, "items.xlsx");
    ASSERT_EQ(batch({"answer", "00000001", "--from-sheet", items}).code, 0);
    // The snapshot is taken after the first import, so it is the stored answer that the second
    // reading must leave alone.
    const std::string stored = rowsOf("Q1");
    Result r = batch({"answer", "00000001", "--from-sheet", items});
    EXPECT_EQ(r.code, 0) << r.err;
    // Having nothing to change is a success, not a refusal: the code is 0 and the message says
    // that nothing was saved.
    EXPECT_EQ(r.out, "Cotización 00000001, proveedor P001: 1 item, 0 costos nuevos\n"
                     "Item 0001: sin cambios\n"
                     "Nada que cambiar: la cotización 00000001 ya tiene lo que trae la hoja; no se guardó nada\n");
    EXPECT_EQ(rowsOf("Q1"), stored);

    // Repeats the stored offer of 5 at 10 and adds one cost line, so that the cost is the one
    // thing left to store.
    const QString withCost = filled(
        {{"Items", "F7", 5}, {"Items", "H7", 10}, {"Costos", "A5", "FLETE"}, {"Costos", "B5", 100}}, "costo.xlsx");
    r = batch({"answer", "00000001", "--from-sheet", withCost});
    EXPECT_EQ(r.code, 0) << r.err;
    // The item is still listed, as "sin cambios", but has no line about being stored; the cost has
    // both, the announced one and the one with its new number 0001.
    EXPECT_EQ(r.out, "Cotización 00000001, proveedor P001: 1 item, 1 costo nuevo\n"
                     "Item 0001: sin cambios\n"
                     "Costo nuevo: FLETE 100\n"
                     "Costo 0001 FLETE 100\n");
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 5);
}

// The given cells are compared as the sheet shows them: a description
// with blanks around it in the database is no changed cell.
TEST_P(SheetAnswerTest, givenTextsWithBlanksAroundAreNoChange)
{
    addQuotation("Q1", "00000001");
    // Must run before filled(), so that the sheet is written from the padded text. The text also
    // has a double blank inside. If the import compared the raw column with a trimmed cell, it
    // would take the description for a changed one and refuse the sheet.
    ASSERT_TRUE(session().db().exec("UPDATE CTZI SET DESCRIPCION = '  Tornillo  de 1/2' WHERE ITEM_CTZ = '0001'"));
    Result r = batch({"answer", "00000001", "--from-sheet", filled({{"Items", "F7", 5}, {"Items", "H7", 10}})});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 5);
}

// Whatever is refused names the sheet and cell, and nothing of the answer
// is stored, not even the rows before the refused one.
TEST_P(SheetAnswerTest, aRefusedSheetStoresNothing)
{
    addQuotation("Q1", "00000001");
    // A valid offer for item 0001, in the first item row. The cases that include it show that a
    // good row is not stored when another cell is refused.
    const Fill offer1{"Items", "F7", 5}, price1{"Items", "H7", 10};
    // Rows 7 to 9 hold the three items, so A10 is the first row below them, where the supplier
    // could add an item of his own. When something is missing, the cell named is the empty one to
    // be filled: H7 for a price, F7 for a quantity, B5 for a cost.
    const struct {
        const char *name;
        std::vector<Fill> cells;
        // Searched for anywhere in the error output. The first case also includes the "Importar
        // respuesta: " in front; the others start later in the message.
        const char *refusal;
    } cases[] = {
        {"another quotation's sheet", {offer1, price1, {"Items", "B2", "00000004"}},
         "Importar respuesta: Hoja Items, celda B2: la hoja es de la cotización 00000004, no de la 00000001\n"},
        {"its costs of another", {offer1, price1, {"Costos", "B2", "00000004"}},
         "Hoja Costos, celda B2: la hoja es de la cotización 00000004, no de la 00000001\n"},
        {"another supplier", {offer1, price1, {"Items", "B3", "P002"}}, "Hoja Items, celda B3: la hoja es del proveedor P002"},
        {"a changed article", {offer1, price1, {"Items", "B8", "ART9999"}},
         "Hoja Items, celda B8: se cambió el artículo del item 0002 (en la cotización: \"ART0002\")"},
        {"a changed requested quantity", {offer1, price1, {"Items", "D7", 11}},
         "Hoja Items, celda D7: se cambió la cantidad solicitada del item 0001 (en la cotización: 10)"},
        {"an item it does not have", {offer1, price1, {"Items", "A10", "0009"}, {"Items", "F10", 1}},
         "Hoja Items, celda A10: la cotización 00000001 no tiene el item 0009"},
        {"an item twice", {offer1, price1, {"Items", "A8", "0001"}},
         "Hoja Items, celda A8: el item 0001 ya está en la fila 7"},
        {"a negative price after a good row", {offer1, price1, {"Items", "F8", 2}, {"Items", "H8", -3}},
         "Hoja Items, celda H8: precio negativo\n"},
        {"a negative quantity", {{"Items", "F7", -1}}, "Hoja Items, celda F7: cantidad ofrecida negativa\n"},
        {"a quantity in words", {{"Items", "F7", "cinco"}}, "Hoja Items, celda F7: El valor \"cinco\" no es un número."},
        {"a price past its decimals", {offer1, {"Items", "H7", 1.234}}, "Hoja Items, celda H7: "},
        {"days with decimals", {offer1, price1, {"Items", "J7", 1.5}},
         "Hoja Items, celda J7: El valor \"1.5\" tiene decimales y este campo lleva números enteros."},
        {"an offer without price", {offer1}, "Hoja Items, celda H7: falta el precio del item 0001"},
        {"values without a quantity", {{"Items", "G7", "UND"}},
         "Hoja Items, celda F7: falta la cantidad ofrecida del item 0001 (celda G7 tiene un valor)"},
        {"an unknown unit", {offer1, price1, {"Items", "G7", "KG"}},
         "Hoja Items, celda G7: la unidad KG no existe en la tabla de Unidades"},
        {"an unknown currency", {offer1, price1, {"Items", "I7", "EUR"}},
         "Hoja Items, celda I7: la moneda EUR no existe en la tabla de Monedas"},
        {"an unknown imputation", {offer1, price1, {"Costos", "A5", "NADA"}, {"Costos", "B5", 1}},
         "Hoja Costos, celda A5: la imputación NADA no existe en la tabla de Imputaciones de la compañía 01"},
        {"a cost without amount", {{"Costos", "A5", "FLETE"}}, "Hoja Costos, celda B5: falta el valor del costo"},
        {"nothing answered", {}, "no responde ningún item (no tiene cantidades ofrecidas) ni trae costos"},
    };
    // One snapshot serves the whole loop because each case has to leave the rows unchanged. A case
    // that did store something would make the later ones fail as well, so look at the first
    // failure.
    const std::string before = rowsOf("Q1");
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Numbers the files caso1.xlsx, caso2.xlsx and so on. The temporary string behind
        // qPrintable lives until the full expression ends, which is long enough for the call to
        // filled().
        const QString path = filled(c.cells, qPrintable(QString("caso%1.xlsx").arg(++n)));
        Result r = batch({"answer", "00000001", "--from-sheet", path});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        // A refused sheet prints no list of changes: the check is over before anything is shown as
        // accepted.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(rowsOf("Q1"), before);
    }
}

// A refusal found only while storing (the forms' field rights) rolls the
// whole answer back as well; so is a sheet refused without a response date
// or that is no workbook.
TEST_P(SheetAnswerTest, aRefusalWhileStoringRollsTheWholeAnswerBack)
{
    addQuotation("Q1", "00000001");
    db::Connection &db = session().db();
    // The restriction set up below is by group, so the user has to belong to CMP for it to apply.
    ASSERT_TRUE(db.exec("UPDATE ZUSR SET GRUPO = 'CMP' WHERE USUARIO = 'ADMIN'"));
    ASSERT_TRUE(db.exec("INSERT INTO ZSFL (TABLA, APLICAR, USAGRUPO, CERRAR) VALUES ('CTZI', '1', '1', '0')"));
    // Of the five flags at the end, '0', '0', '0', '1', '0', the one that is set is OCULTAR, so
    // the net weight is hidden for group CMP.
    ASSERT_TRUE(db.exec("INSERT INTO ZSFC (TABLA, CONTROL, GRUPO, PROMPT, DESHABILITAR, NOREQUERIDO, REQUERIDO, "
                        "OCULTAR, DESHABCAMBIO) VALUES ('CTZI', '?CTZI:KG_NETOS', 'CMP', '', '0', '0', '0', '1', '0')"));
    const std::string before = rowsOf("Q1");
    // Item 0001 is stored first, then 0003's hidden net weight refuses.
    Result r = batch({"answer", "00000001", "--from-sheet",
                      filled({{"Items", "F7", 5}, {"Items", "H7", 10}, {"Costos", "A5", "FLETE"}, {"Costos", "B5", 9},
                              {"Items", "F9", 1}, {"Items", "H9", 2}, {"Items", "M9", 3}})});
    EXPECT_EQ(r.code, 1) << r.out;
    // The message comes from the item form and still names the sheet's cell: column M is the net
    // weight and row 9 is item 0003.
    EXPECT_NE(r.err.find("Respuesta de Items de Cotizacion: El campo Kg Netos (?CTZI:KG_NETOS) está oculto para el "
                         "usuario ADMIN: Hoja Items, celda M9 no se puede dar; no se guarda nada"),
              std::string::npos)
        << r.err;
    // Neither the offer of 0001 nor the FLETE line may remain: the answer is stored as a whole or
    // not at all.
    EXPECT_EQ(rowsOf("Q1"), before);

    // Without a response date no item is answered, as in the browse.
    ASSERT_TRUE(db.exec("UPDATE CTZ SET F_RESPUESTA = NULL"));
    // The hidden field is still in force, but this sheet gives no net weight, so the missing date
    // alone causes the refusal. Writing the blank sheet needs no response date, which is why
    // filled() still works here.
    r = batch({"answer", "00000001", "--from-sheet", filled({{"Items", "F7", 5}, {"Items", "H7", 10}}, "sinfecha.xlsx")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Revise: Debe Responder la Cotizacion\n");

    // A file that is no workbook.
    QFile text(dir.filePath("nota.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no es un libro");
    text.close();
    // Puts back the date that addQuotation() gave. The refusal must then come from the file
    // itself, and rowsOf(), which includes F_RESPUESTA, can equal `before` again.
    ASSERT_TRUE(db.exec("UPDATE CTZ SET F_RESPUESTA = ?", {db::Value(db::DayNumber{date::fromYmd(2026, 1, 10)})}));
    r = batch({"answer", "00000001", "--from-sheet", dir.filePath("nota.xlsx")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no es un libro .xlsx (no es un archivo zip)"), std::string::npos) << r.err;
    EXPECT_EQ(rowsOf("Q1"), before);
}

// The sheet's door is the import window's and the forms' it stores
// through: a buyer without the right to one of them is refused by name.
TEST_P(SheetAnswerTest, theRightsOfTheImportWindowAndOfBothFormsDecide)
{
    addQuotation("Q1", "00000001");
    // One sheet is enough for every round, because a refused import leaves the quotation as the
    // sheet describes it.
    const QString sheet = filled({{"Items", "F7", 5}, {"Items", "H7", 10}});
    db::Connection &db = session().db();
    // Takes away the administrator mark as well as setting the group, so that the rows of ZPRC
    // decide.
    ASSERT_TRUE(db.exec("UPDATE ZUSR SET ADMIN = 0, GRUPO = 'CMP' WHERE USUARIO = 'ADMIN'"));
    // The responses browse, the import window and the two forms for items and cost lines. The form
    // for cost lines is required even though this sheet has no costs.
    const char *const windows[] = {"travo:BrwCTZrpt", "travo:WinCTZimp", "travo:FrmCTZIrpt", "TravO:FrmCTZC"};
    const std::string before = rowsOf("Q1");
    for (const char *missing : windows) {
        SCOPED_TRACE(missing);
        // Each round starts from an empty table and grants the three windows other than `missing`,
        // so the name in the refusal can have one cause only.
        ASSERT_TRUE(db.exec("DELETE FROM ZPRC"));
        for (const char *w : windows) {
            if (std::string(w) != missing) {
                ASSERT_TRUE(db.exec("INSERT INTO ZPRC (APLICACION, PROCESO, GRUPO, EJECUTAR, A_ADI, A_MOD, A_BOR, "
                                    "A_VERONLY) VALUES ('COMPRAS', ?, 'CMP', 1, 1, 1, 0, 0)",
                                    {std::string(w)}));
            }
        }
        Result r = batch({"answer", "00000001", "--from-sheet", sheet});
        EXPECT_EQ(r.code, 1) << r.out;
        // rfind with position 0 tests for a prefix: the message must begin with the name of the
        // window that lacks the right.
        EXPECT_EQ(r.err.rfind(std::string(missing) + ": No tiene derechos para ejecutar este procedimiento", 0), 0u)
            << r.err;
        EXPECT_EQ(rowsOf("Q1"), before);
    }
    // The last round left out TravO:FrmCTZC and the other three rights are still there, so this
    // row completes the set.
    ASSERT_TRUE(db.exec("INSERT INTO ZPRC (APLICACION, PROCESO, GRUPO, EJECUTAR, A_ADI, A_MOD, A_BOR, A_VERONLY) "
                        "VALUES ('COMPRAS', 'TravO:FrmCTZC', 'CMP', 1, 1, 1, 0, 0)"));
    // The same sheet is accepted now, which shows that the refusals above were due to the rights
    // and not to its contents.
    Result r = batch({"answer", "00000001", "--from-sheet", sheet});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 5);
}

} // namespace

// Gives the TEST_P bodies above their parameters; without an instantiation they would not run.
TRAVO_INSTANTIATE_DB_TESTS(SheetAnswerTest);
