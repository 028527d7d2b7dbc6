// "Importar respuesta" of the responses browse: the file chosen through the
// seams, WinCTZimp showing what the sheet changes, Aceptar (or Enter)
// storing it, Cancelar (or Esc) and a refused sheet storing nothing.

#include "travo/responses/ResponsesFixture.h"
#include "travo/responses/WindowInput.h"

#include "platform/date/Date.h"
#include "travo/frame/Module.h"
#include "travo/responses/BrwCTZrpt.h"
#include "travo/responses/ResponseAnswer.h"
#include "travo/sheet/ResponseSheet.h"
#include "travo/sheet/WinCTZimp.h"

#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

using namespace responsestest;

namespace {

// The tests go through importInBrowse(), which presses the button in a real browse, while the
// seams answer the file dialog, open the import window and record the messages. What a test wants
// done inside that window it passes as `drive`.
class WinCTZimpTest : public ResponsesTest {
protected:
    void SetUp() override
    {
        ResponsesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The seams have to be in place before a window is opened on this module, because the
        // browse reaches its file dialog and its import window through them.
        module.setSeams(&seams);
        addCatalogues();
        // Both quotations get the same items, 0001 with nothing offered and 0002 with 8. Q2 exists
        // so that its sheet can be offered to Q1 and be refused.
        for (const auto &[cns, nro] : {std::pair{"Q1", "00000001"}, std::pair{"Q2", "00000002"}}) {
            addQuote(cns, nro, "1", date::fromYmd(2026, 1, 10));
            addItem(cns, "0001", "1", 0);
            addItem(cns, "0002", "2", 8);
        }
    }

    // The sheet of `cns` with item 0001 offered: 5 UND at 1250.5 COP.
    QString sheetOf(const std::string &cns)
    {
        // The offers are keyed by item number and handed to the writer, which puts them into the
        // cells to fill, so these tests need no openpyxl. The days are left unset, and the
        // expected list of changes does not mention them.
        std::map<std::string, travo::ItemOffer> offers;
        travo::ItemOffer &o = offers["0001"];
        o.qty = 5;
        o.price = 1250.5;
        o.unit = "UND";
        o.currency = "COP";
        const QString path = dir.filePath(QString::fromStdString(cns) + ".xlsx");
        std::string error;
        EXPECT_TRUE(travo::writeResponseSheet(session().db(), cns, path, &error, &offers)) << error;
        return path;
    }

    // The browse on Q1, "Importar respuesta" pressed; `drive` runs the
    // import window as the browse opens it (not run when it does not open).
    void importInBrowse(const QString &file, const std::function<void(travo::WinCTZimp &)> &drive)
    {
        // Stands for the file picked in the dialog; an empty text means that it was left without a
        // file.
        seams.fileAnswers = {file.toStdString()};
        // Registered again on each call, before the button is pressed, because the handler holds
        // `drive` by reference and must use the one of the current call.
        seams.onProcedure["WinCTZimp"] = [&] {
            travo::WinCTZimp f(session(), module);
            // A refused sheet makes open() return false, so `opened` stays false and `drive` is
            // not run.
            if (!f.open())
                return;
            opened = true;
            drive(f);
            f.finish();
        };
        travo::BrwCTZrpt w(session(), module);
        ASSERT_TRUE(w.open());
        // Row 0 is Q1, the quotation that the browse then asks a sheet for.
        w.quotations()->select(0);
        click(w, "?Importar");
        status = w.statusText().toStdString();
        w.finish();
    }

    std::vector<std::string> rows(travo::WinCTZimp &f)
    {
        std::vector<std::string> out;
        auto *list = f.control<QListWidget>("?List");
        // If the list control is not found the result is empty, so the caller's comparison fails
        // instead of the test crashing.
        for (int r = 0; list && r < list->count(); ++r)
            out.push_back(list->item(r)->text().toStdString());
        return out;
    }

    travo::Module module{""};
    QTemporaryDir dir;
    // Set by importInBrowse() but not cleared there: a test that imports twice has to reset it in
    // between, or the second check would pass on the first opening.
    bool opened = false;
    std::string status;
};

TEST_P(WinCTZimpTest, showsWhatTheSheetChangesAndAceptarStoresIt)
{
    importInBrowse(sheetOf("Q1"), [&](travo::WinCTZimp &f) {
        EXPECT_EQ(f.control<QLabel>("?CTZ:NRO_CTZ")->text(), "00000001");
        EXPECT_EQ(f.control<QLabel>("?PRO:RAZONSOCIAL")->text(), "Ferreteria El Tornillo S.A.");
        // Comparing the whole vector also proves that there is no further line: item 0002 was left
        // blank on the sheet and is not listed. The old values CJA, 12.5 and USD are those
        // addItem() stored.
        EXPECT_EQ(rows(f), (std::vector<std::string>{
                               "Cotización 00000001, proveedor P001: 1 item, 0 costos nuevos",
                               "Item 0001: cantidad ofrecida 0 -> 5; unidad \"CJA\" -> \"UND\"; precio 12.5 -> 1250.5; "
                               "moneda \"USD\" -> \"COP\"",
                           }));
        EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 0);   // nothing stored before Aceptar
        click(f, "?OK");
    });
    EXPECT_TRUE(opened);
    ASSERT_EQ(seams.filesAsked.size(), 1u);
    EXPECT_EQ(seams.filesAsked[0].caption, "Hoja de respuesta de la cotización 00000001");
    const host::CTZIRecord i = item("Q1", "0001");
    EXPECT_EQ(i.Q_OFRECIDA, 5);
    EXPECT_EQ(i.PCIO_UNT_OFR, 1250.5);
    EXPECT_EQ(i.UND_OFR.str(), "UND");
    EXPECT_EQ(i.ADJUDICADO.str(), "2");
    EXPECT_EQ(quote("Q1").STATUS.str(), "2");
    ASSERT_FALSE(seams.messages.empty());
    // The lines of the message are separated by "|". The same steps are told as in the batch
    // command: the item goes from "1" to "2", and so does the quotation.
    EXPECT_EQ(seams.messages.back().text, "Se guardó la respuesta de la hoja:|Item 0001: ofrecida 5 a 1250.5; "
                                          "adjudicado \"1\" -> \"2\"|Cotización 00000001: estado \"1\" -> \"2\"");
    EXPECT_EQ(status, "Respuesta de la cotización 00000001 importada de Q1.xlsx");
}

// By keys alone: Enter presses Aceptar, Esc cancels.
TEST_P(WinCTZimpTest, enterStoresAndEscapeStoresNothing)
{
    importInBrowse(sheetOf("Q1"), [&](travo::WinCTZimp &f) {
        f.window().show();
        // ASSERT returns from the lambda only, so the import window and the browse are still
        // finished and the checks after the call still run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window()));
        QTest::keyClick(&f.window(), Qt::Key_Escape);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 0);
    EXPECT_EQ(status, "Cotización 00000001 sin cambios");

    opened = false;
    // Esc stored nothing, so the sheet written here has the same contents as the first one.
    importInBrowse(sheetOf("Q1"), [&](travo::WinCTZimp &f) {
        f.window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window()));
        // The key goes to the list and not to the button, to show that Enter accepts even when the
        // list receives it.
        QTest::keyClick(f.control<QListWidget>("?List"), Qt::Key_Return);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 5);
}

// The same sheet again: the window says there is nothing to change and
// Aceptar stays off.
TEST_P(WinCTZimpTest, aSheetAlreadyStoredLeavesAceptarOff)
{
    // Written once, before anything is stored, and used for both imports; the second time its
    // offer of 5 at 1250.5 equals the rows.
    const QString sheet = sheetOf("Q1");
    importInBrowse(sheet, [&](travo::WinCTZimp &f) { click(f, "?OK"); });
    // The first import ended with a message of its own, so the check further down compares the
    // number of messages instead of expecting none.
    const std::size_t told = seams.messages.size();
    opened = false;
    importInBrowse(sheet, [&](travo::WinCTZimp &f) {
        // Needed before back(), which must not be called on an empty vector.
        ASSERT_FALSE(rows(f).empty());
        EXPECT_EQ(rows(f).back(),
                  "Nada que cambiar: la cotización 00000001 ya tiene lo que trae la hoja; no se guardó nada");
        EXPECT_FALSE(f.control<QWidget>("?OK")->isEnabled());
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(seams.messages.size(), told);
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 5);
}

TEST_P(WinCTZimpTest, aRefusedSheetOrNoFileOpensNothing)
{
    // Another quotation's sheet: told, the window does not open.
    importInBrowse(sheetOf("Q2"), [&](travo::WinCTZimp &) {});
    EXPECT_FALSE(opened);
    ASSERT_FALSE(seams.messages.empty());
    // The refusal is shown under the caption of the import, with the cell and both quotation
    // numbers, so the user can see that the wrong file was chosen.
    EXPECT_EQ(seams.messages.back().caption, "Importar respuesta");
    EXPECT_EQ(seams.messages.back().text, "Hoja Items, celda B2: la hoja es de la cotización 00000002, no de la 00000001");
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 0);

    // The file dialog left without a file: no window either.
    seams.messages.clear();
    importInBrowse("", [&](travo::WinCTZimp &) {});
    EXPECT_FALSE(opened);
    // Leaving the dialog is a choice and not an error, so nothing is told. The list was cleared
    // above because it still held the refusal.
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(item("Q1", "0001").Q_OFRECIDA, 0);
}

} // namespace

// Supplies the parameters for the TEST_P bodies above, which would not run otherwise.
TRAVO_INSTANTIATE_DB_TESTS(WinCTZimpTest);
