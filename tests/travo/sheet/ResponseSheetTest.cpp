// The response sheet of a quotation, written and then read by openpyxl as
// the supplier's spreadsheet program reads it.

#include "travo/responses/ResponsesFixture.h"
#include "platform/report/OutputFile.h"
#include "support/Openpyxl.h"

#include "platform/date/Date.h"
#include "travo/sheet/ResponseSheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace responsestest;

namespace {

// Both tests store quotation Q1 through addQuotation() and hand it to travo::writeResponseSheet.
// The first runs kDescribe over the finished workbook and looks for lines in what it prints; the
// second looks at what a failed write leaves in dir.
class ResponseSheetTest : public ResponsesTest {
protected:
    // Quotation Q1 (00000001, supplier P001, closing 15.01.2026) with an
    // open item, an offered one and an awarded one.
    void addQuotation()
    {
        addCatalogues();
        testsupport::insertQuote(session(), {"Q1", "00000001", "P001", "1"},
                                 [](host::CTZRecord &c) { c.F_CIERRE = date::fromYmd(2026, 1, 15); });
        addItem("Q1", "0001", "1");
        addItem("Q1", "0002", "2");
        // State "4" is the awarded item, which the sheet leaves out. Items start in row 7, so 0001
        // is row 7, 0002 is row 8, and the item validations are expected to end there, as in
        // F7:F8.
        addItem("Q1", "0003", "4");
    }

    // A new folder for each test, removed with its contents when the fixture is destroyed, so the
    // listing at the end of the failure test starts from an empty one.
    QTemporaryDir dir;
};

// Prints, sheet by sheet, what the supplier's program sees: visibility and
// protection, the given cells with their lock, the validations.
const char *const kDescribe = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print('sheet', ws.title, ws.sheet_state, 'protected' if ws.protection.sheet else 'open',
          'password' if ws.protection.password else 'nopassword')
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                v = c.value.strftime('%d.%m.%Y') if hasattr(c.value, 'strftime') else c.value
                print(ws.title, c.coordinate, repr(v), 'locked' if c.protection.locked else 'unlocked')
    for dv in ws.data_validations.dataValidation:
        print(ws.title, 'valid', dv.sqref, dv.type, dv.operator, dv.formula1, dv.formula2)
it = wb['Items']
print('fill', it['F7'].protection.locked, it['G8'].protection.locked, it['M8'].protection.locked)
print('costfill', wb['Costos']['A5'].protection.locked, wb['Costos']['B24'].protection.locked)
)";

// The cells to fill are empty, and kDescribe passes over empty cells in its main loop. That is why
// their locks are checked through its separate "fill" and "costfill" lines, where False means the
// supplier can type there.
TEST_P(ResponseSheetTest, writesTheQuotationsItemsToFillWithTheirListsAndLocks)
{
    addQuotation();
    const QString path = dir.filePath("00000001.xlsx");
    std::string error;
    ASSERT_TRUE(travo::writeResponseSheet(session().db(), "Q1", path, &error)) << error;
    QString python;
    TRAVO_NEED_OPENPYXL(python);
    testsupport::PythonRun r = testsupport::runPython(python, kDescribe, {path});
    // Stops here if the script failed, since its output would be incomplete and the searches below
    // would only repeat that one failure.
    ASSERT_EQ(r.code, 0) << r.err;
    // The values are printed with repr: '00000001' in quotes proves a text cell that keeps its
    // leading zeros, while the bare 10 in D7 proves a number. The newline added to the searched
    // text pins the end of the line, so "0 9999" does not match "0 99999". The J validation has no
    // operator because "between" is the default of the format.
    for (const char *line : {
             "sheet Items visible protected nopassword",
             "sheet Costos visible protected nopassword",
             "sheet Listas hidden open nopassword",
             "Items B2 '00000001' locked",
             "Items B3 'P001' locked",
             "Items C3 'Ferreteria El Tornillo S.A.' locked",
             "Items B4 '15.01.2026' locked",
             "Items A7 '0001' locked",
             "Items B7 'ART0001' locked",
             "Items C7 'Articulo 0001' locked",
             "Items D7 10 locked",
             "Items E7 'UND' locked",
             "Items A8 '0002' locked",
             "Items F6 'Cantidad Ofrecida' locked",
             "Items H6 'Precio Unitario' locked",
             "Items valid F7:F8 decimal greaterThanOrEqual 0 None",
             "Items valid H7:H8 decimal greaterThanOrEqual 0 None",
             "Items valid M7:M8 decimal greaterThanOrEqual 0 None",
             "Items valid J7:J8 whole None 0 9999",
             "Items valid G7:G8 list None Listas!$A$1:$A$2 None",
             "Items valid I7:I8 list None Listas!$C$1:$C$2 None",
             "Costos B2 '00000001' locked",
             "Costos valid A5:A24 list None Listas!$E$1:$E$2 None",
             "Listas A1 'CJA' locked",
             "Listas B2 'Unidad' locked",
             "Listas C2 'USD' locked",
             "Listas E1 'FLETE' locked",
             "fill False False False",
             "costfill False False",
         })
        EXPECT_NE(r.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.out;
    // The awarded item is not answered any more: not on the sheet.
    EXPECT_EQ(r.out.find("Items A9 "), std::string::npos) << r.out;
    // Nothing offered is written for the supplier to read.
    EXPECT_EQ(r.out.find("Items F7 "), std::string::npos) << r.out;
}

TEST_P(ResponseSheetTest, aFailedWriteLeavesNoFileOfTheName)
{
    // Q1 has to exist so that the second and third failures come from the path and the write, not
    // from a missing quotation.
    addQuotation();
    std::string error;
    EXPECT_FALSE(travo::writeResponseSheet(session().db(), "NOSUCH", dir.filePath("a.xlsx"), &error));
    EXPECT_NE(error.find("No existe la Cotización NOSUCH"), std::string::npos) << error;
    EXPECT_FALSE(QFile::exists(dir.filePath("a.xlsx")));

    // A folder that does not exist takes no temporary file either.
    const QString path = dir.filePath("no/such/folder/b.xlsx");
    EXPECT_FALSE(travo::writeResponseSheet(session().db(), "Q1", path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(QFile::exists(path));

    {
        // The predicate is true for the path of c.xlsx alone. The inner block ends the life of
        // `full` before the folder is examined.
        report::OutputFile::FailWrites full([&](const std::string &p) { return p == dir.filePath("c.xlsx").toStdString(); });
        EXPECT_FALSE(travo::writeResponseSheet(session().db(), "Q1", dir.filePath("c.xlsx"), &error));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("c.xlsx")));
    // Lists hidden entries too, so a temporary file left behind under a dot name would also show
    // up. With "." and ".." left out, an untouched folder gives an empty list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

} // namespace

// TEST_P bodies run only for an instantiated suite; without this line googletest would have no
// parameters to run them with.
TRAVO_INSTANTIATE_DB_TESTS(ResponseSheetTest);
