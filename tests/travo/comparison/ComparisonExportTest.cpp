// The comparison's exports: the workbook read back (by the platform's
// reader and by openpyxl, as a spreadsheet program sees its fills and
// fonts) and the PDF's pages for a comparison wider than a page.

#include "ComparisonFixture.h"
#include "support/Openpyxl.h"
#include "support/PrinterQueue.h"

#include "platform/file/XlsxReader.h"
#include "travo/comparison/ComparisonExport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace comparisontest;

namespace {

// Writes a comparison to a workbook and to a PDF in a temporary directory and reads both back. The
// workbook is checked twice: the platform's reader gives the values and cell kinds, openpyxl the
// fills, fonts, notes and frozen panes. The PDF is checked by its page count and by the text of
// its last page, as far as the tools for reading it give a result. Each test has its own
// directory, which is removed with its files when the test ends.
class ComparisonExportTest : public ComparisonTest {
protected:
    // Joins the name to the directory without creating anything, so a path through folders that do
    // not exist can be asked for as well.
    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

// Row 9 (0-based 8) holds the headings; the articles start under them.
constexpr int kHeadings = 8, kFirst = 9;

TEST_P(ComparisonExportTest, theWorkbookHoldsCodesAsTextNumbersAsNumbersAndTheMarks)
{
    const travo::ComparisonTable t = readAll();
    travo::ComparisonChoice choice(t);
    choice.choose(0, 0);   // Q1's ART1 instead of the best (Q2's)
    // Here Q1 is also the best, so the two rows cover both cases: a choice that differs from the
    // best offer and one that agrees with it.
    choice.choose(1, 0);
    std::string error;
    const std::string file = path("comparacion.xlsx");
    ASSERT_TRUE(travo::ComparisonExport::writeXlsx(choice, file, "Comparación de ofertas", &error)) << error;

    file::XlsxBook book;
    ASSERT_TRUE(book.open(QString::fromStdString(file))) << book.error();
    const file::XlsxSheet *sheet = book.sheet("Comparacion");
    ASSERT_TRUE(sheet) << book.error();
    auto text = [&](int r, int c) { return sheet->cell(r, c).text.toStdString(); };
    auto number = [&](int r, int c) {
        // The kind is checked along with the value, since a number written as text would look the
        // same to a reader but could not be added up.
        EXPECT_EQ(sheet->cell(r, c).kind, file::XlsxCell::Kind::Number) << file::cellName(r, c);
        return sheet->cell(r, c).number;
    };
    EXPECT_EQ(text(0, 0), "Comparación de ofertas");
    EXPECT_EQ(text(kHeadings, 0), "Artículo");
    // Five article columns come first, then three per quotation: quantity, price and delivery
    // days. Quotation k starts at column 5 + 3k, so Q1 is at 5, Q2 at 8 and Q3 at 11.
    EXPECT_EQ(text(3, 5), "Uno");
    EXPECT_EQ(text(4, 5), "00000001 (P1)");
    EXPECT_EQ(sheet->cell(4, 5).kind, file::XlsxCell::Kind::Text);
    EXPECT_EQ(text(3, 8), "Dos");
    EXPECT_EQ(text(7, 5), "FLETE: 1,000.00 COP; DESCUENTO: -200.00 COP");
    EXPECT_EQ(text(kHeadings, 6), "Precio");
    EXPECT_EQ(text(kFirst, 0), "ART1");
    EXPECT_EQ(sheet->cell(kFirst, 0).kind, file::XlsxCell::Kind::Text);
    EXPECT_DOUBLE_EQ(number(kFirst, 2), 10);
    EXPECT_DOUBLE_EQ(number(kFirst, 4), 95);       // last purchase
    EXPECT_DOUBLE_EQ(number(kFirst, 6), 100);      // Q1's price
    EXPECT_DOUBLE_EQ(number(kFirst, 8 + 0), 12);   // Q2's quantity in UND
    EXPECT_DOUBLE_EQ(number(kFirst, 8 + 1), 100);
    EXPECT_DOUBLE_EQ(number(kFirst, 8 + 2), 4);
    EXPECT_DOUBLE_EQ(number(kFirst, 11 + 1), 1) << "no rate: as offered";
    EXPECT_TRUE(sheet->cell(kFirst + 1, 11).empty()) << "a withdrawn offer is blank";
    // The footer starts right under the two articles, and its fourth row holds the total. The
    // amount stands in the quotation's price column, the "menor total" mark in its quantity
    // column.
    const int footer = kFirst + 2;
    EXPECT_EQ(text(footer + 3, 0), "Total");
    EXPECT_DOUBLE_EQ(number(footer + 3, 6), t.columns[0].grandTotal);
    EXPECT_EQ(text(footer + 3, 5 + 3 * t.cheapest), "menor total");

    QString python;
    TRAVO_NEED_OPENPYXL(python);
    // Cell names count rows from 1: G10 is row 9, column 6 of the checks above, Q1's price for
    // ART1, and J10 is Q2's. The colour is compared by its ending because openpyxl gives it with
    // an alpha pair in front. Line breaks in the note are replaced so that each cell prints on one
    // line.
    const char *describe = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['Comparacion']
for a in ['G10', 'J10', 'G11', 'J11']:
    c = ws[a]
    print(a, 'fill' if c.fill.fill_type == 'solid' else 'nofill', 'bold' if c.font.b else 'plain',
          'green' if c.font.color is not None and str(c.font.color.rgb).endswith('006100') else 'black',
          'note' if c.comment else 'nonote')
print('frozen', ws.freeze_panes)
print('J11', ws['J11'].comment.text.replace('\n', ' | '))
)";
    testsupport::PythonRun r = testsupport::runPython(python, describe, {QString::fromStdString(file)});
    ASSERT_EQ(r.code, 0) << r.err;
    // Fill marks the chosen offer, bold green the best one, and the two are independent of each
    // other. F10 as the frozen cell keeps the five article columns and the rows down to the
    // headings in view.
    for (const char *line : {
             "G10 fill plain black note",   // chosen, not the best
             "J10 nofill bold green note",  // the best, not chosen
             "G11 fill bold green note",    // chosen and the best
             "J11 nofill plain black note",
             "frozen F10",
             "J11 0.02 USD por KG (4.00 KG) | parcial: 4.00 de 5.00 KG",
         })
        EXPECT_NE(r.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.out;
}

// Nine quotations: three groups of four, each on a page of its own with
// the article columns; a failed write leaves no file.
TEST_P(ComparisonExportTest, aWideComparisonTakesAPageWidthPerGroupOfQuotations)
{
    // Six quotations join the fixture's three. The number is seven zeros and one digit, so n must
    // stay below 10 to keep it at eight digits.
    for (int n = 4; n <= 9; ++n) {
        const std::string cns = "Q" + std::to_string(n), nro = "0000000" + std::to_string(n);
        addQuote(cns, nro, "P1");
        addItem(cns, "0001", "0001", "ART1", "UND", 10, 10, "UND", 90 + n, "COP", n);
    }
    const travo::ComparisonTable t = read(travo::ComparisonSelection::range("00000001", "00000009"));
    ASSERT_EQ(t.columns.size(), 9u);
    travo::ComparisonChoice choice(t);
    choice.chooseBest();
    std::string error;
    int pages = 0;
    const std::string file = path("comparacion.pdf");
    ASSERT_TRUE(travo::ComparisonExport::writePdf(choice, file, "Comparación de ofertas", &error, &pages)) << error;
    // Four quotations fit a page: 1 to 4, 5 to 8, and 9 alone on the third.
    EXPECT_EQ(pages, 3);
    const int read = testsupport::pdfPages(file);
    // A negative count means the pages could not be read here; the check is then left out instead
    // of failing.
    if (read >= 0) {
        EXPECT_EQ(read, 3);
    }
    // Takes the text of the third page alone. It must repeat the article and total rows and hold
    // the ninth quotation, but none from the first group, such as 00000004.
    const std::string third = testsupport::poppler("pdftotext", {"-f", "3", "-l", "3", "-layout",
                                                                 QString::fromStdString(file), "-"});
    if (!third.empty()) {
        EXPECT_NE(third.find("ART1"), std::string::npos) << third;
        EXPECT_NE(third.find("00000009"), std::string::npos) << third;
        EXPECT_EQ(third.find("00000004"), std::string::npos) << third;
        EXPECT_NE(third.find("Total"), std::string::npos) << third;
    }

    const std::string bad = path("no/such/folder/comparacion.pdf");
    // The page count is left out here; a failed write has to report through its return value and
    // the error text.
    EXPECT_FALSE(travo::ComparisonExport::writePdf(choice, bad, "Comparación de ofertas", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bad)));
}

TRAVO_INSTANTIATE_DB_TESTS(ComparisonExportTest);

} // namespace
