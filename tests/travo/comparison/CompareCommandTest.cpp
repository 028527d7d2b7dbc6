// travo-batch compare, run as a program on the fixture's database.

#include "ComparisonFixture.h"
#include "support/BatchCommandTest.h"

#include "platform/file/XlsxReader.h"

#include <QFile>
#include <QTemporaryDir>

using namespace comparisontest;

namespace {

// Runs the compare command through batch() on the fixture's quotations and checks what its caller
// gets: exit code, both output streams, the files written and the award states left in the
// database. SetUp first stores a USD rate, because the expected COP amounts rest on it. In these
// tests exit code 0 means done, 1 a well-formed request that could not be carried out, and 2 a
// command line refused as it stands. Where a run must store nothing, states() is read before and
// after it and the two are compared.
class CompareCommandTest : public testsupport::BatchCommandTest<ComparisonTest> {
protected:
    void SetUp() override
    {
        testsupport::BatchCommandTest<ComparisonTest>::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here; going on would use a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // This record is the buffer insert() stores from, hence the clear() before the fields are
        // set. At 4000 COP per USD, an offer of 0.02 USD per KG prints as 80.00, and the SEGURO
        // cost of 5.00 as 20,000.00 COP.
        host::TRAVO_TASARecord &r = s().rec.TRAVO_TASA;
        r.clear();
        r.MONEDA = "USD";
        r.DESDE = 81000;
        r.TASA = 4000;
        ASSERT_TRUE(s().Access.TRAVO_TASA.insert()) << s().Access.TRAVO_TASA.error().message;
    }
    // Matches a whole line, so a cut line, trailing blanks or a shifted column all count as
    // missing.
    static bool hasLine(const std::string &out, const std::string &line)
    {
        // The newline put in front lets the first line of the output match like the others; the
        // line looked for must itself end in a newline.
        return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
    }
};

// Quotation 00000003 shows how an offer without a usable rate is treated: its price is printed as
// offered with "?", it adds nothing to the totals, and it is counted under the offers left out of
// them.
TEST_P(CompareCommandTest, printsTheTableWithItsMarksAndTotals)
{
    Result r = batch({"compare", "--from", "00000001", "--to", "00000003"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The totals follow from the rows. For 00000001: 10 x 100 + 5 x 50 = 1,250; less 10% is 125;
    // costs are 1,000 - 200 = 800; total 1,925. For 00000002: 12 x 100 + 4 x 80 = 1,520, plus
    // 20,000 of costs. A quotation's delivery time is that of its slowest item: 4 days for
    // 00000002 (4 and 2) against 5 for 00000001 (5 and 3).
    const char *lines[] = {
        "Comparación de ofertas: 3 cotizaciones, 2 artículos; precios por unidad pedida en COP",
        "Cotización                                  00000001            00000002            00000003",
        "                                            Uno                 Dos                 Tres",
        "Forma de pago                               CR30 Credito 30 dia",
        "Descuento (%/días)                          10.00% 15 d",
        "ART1                   10.00 UND       95.00        100.00              100.00 *              1.00 ?",
        "  Articulo ART1                 OC2                  10.00    5          12.00    4          10.00    7",
        "ART2                    5.00 KG        60.00         50.00 *             80.00 p",
        "  Articulo ART2                 OC3                   5.00    3           4.00    2",
        "Total ofertas                                     1,250.00            1,520.00                0.00",
        "Descuento                                          -125.00                0.00                0.00",
        "Costos                                              800.00           20,000.00                0.00",
        "Total                                             1,925.00           21,520.00                0.00",
        "Ofertas fuera de los totales                                                                     1",
        "Menor total                                             sí",
        "Entrega más rápida (días)                                                 sí 4",
        "00000001 0002 DESCUENTO                              200.00 CR         -200.00 COP",
        "00000002 0001 SEGURO                                   5.00 DB       20,000.00 COP",
    };
    for (const char *line : lines)
        EXPECT_TRUE(hasLine(r.out, line)) << "missing line:\n" << line << "\nin:\n" << r.out;
    EXPECT_NE(r.out.find("Marcas: * mejor oferta del artículo"), std::string::npos);
    // The choice block belongs to --best and --award-best; a plain comparison must not print it.
    EXPECT_EQ(r.out.find("Elección"), std::string::npos);
}

TEST_P(CompareCommandTest, suppliersBeyondTheWidthGoOnFurtherPagesOfTheSameRows)
{
    addQuote("Q4", "00000004", "P1");
    addItem("Q4", "0001", "0001", "ART1", "UND", 10, 10, "UND", 99, "COP", 9);
    addQuote("Q5", "00000005", "P2");
    addItem("Q5", "0001", "0001", "ART1", "UND", 10, 10, "UND", 98, "COP", 9);
    // Naming one quotation compares it with the others of its group, so the two added above appear
    // as well and make five.
    Result r = batch({"compare", "--quotation", "00000002"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "Proveedores 1 a 4 de 5")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "Proveedores 5 a 5 de 5")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "Cotización                                  00000005")) << r.out;
    // The best offer is sought over all five quotations, not page by page: 98.00 on the second
    // page beats the 99.00 and 100.00 on the first.
    EXPECT_TRUE(hasLine(r.out, "ART1                   10.00 UND       95.00         98.00 *")) << r.out;
    std::size_t start = 0, articleLines = 0;
    for (std::size_t nl; (nl = r.out.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = r.out.substr(start, nl - start);
        // The limit is in characters. std::string::size() would count the UTF-8 bytes, and
        // accented letters take two each, so the line is converted to QString first.
        EXPECT_LE(QString::fromStdString(line).size(), 132) << line;
        // rfind with position 0 is a prefix test. The blank after ART1 keeps longer codes out, and
        // the indented description line does not match either.
        articleLines += line.rfind("ART1 ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(articleLines, 2u) << "the article on both pages";
}

TEST_P(CompareCommandTest, awardBestAwardsTheBestOfEveryArticleInOneGo)
{
    Result r = batch({"compare", "--from", "00000001", "--to", "00000003", "--best"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "Elección: mejor oferta de cada artículo")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "ART1             00000002 0001 P2 Dos                                100.00        1,200.00 *"))
        << r.out;
    EXPECT_TRUE(hasLine(r.out, "2 de 2 artículos elegidos")) << r.out;
    const std::string before = states();
    EXPECT_EQ(states(), before) << "--best only shows";

    r = batch({"compare", "--from", "00000001", "--to", "00000003", "--award-best"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "2 items de 2 cotizaciones adjudicados (00000001, 00000002); 2 cotizaciones pasan a "
                                "Adjudicada")) << r.out;
    // The flag 4 is an awarded item and 3 an evaluated one without the award. ART1 goes to Q2/0001
    // and ART2 to Q1/0002; Q3 wins nothing and keeps its status 3.
    EXPECT_EQ(states(), "Q1=4 Q2=4 Q3=3 Q1/0001=3 Q1/0002=4 Q2/0001=4 Q2/0002=3 Q3/0001=3 Q3/0002=3 ");

    // A chosen item on an order: nothing more is stored.
    setFlag("Q2", "0001", "3");
    // The flag was set back to 3 first so that the award has something to change on this item. An
    // item already awarded and ordered would need no change, and the run would not be refused.
    putOnOrder("Q2", "0001");
    const std::string now = states();
    r = batch({"compare", "--from", "00000001", "--to", "00000003", "--award-best"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No se adjudicó nada: el item 0001 de la Cotización 00000002 está en una orden de compra"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(states(), now);
}

// --xlsx and --pdf write the comparison with the choice; an existing file
// is refused before anything runs unless --overwrite.
TEST_P(CompareCommandTest, xlsxAndPdfWriteTheComparisonAndAnExistingFileNeedsOverwrite)
{
    QTemporaryDir dir;
    const QString book = dir.filePath("c.xlsx"), pdf = dir.filePath("c.pdf");
    Result r = batch({"compare", "--from", "00000001", "--to", "00000003", "--best", "--xlsx", book, "--pdf", pdf});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "Comparación escrita en " + book.toStdString())) << r.out;
    EXPECT_TRUE(hasLine(r.out, "Comparación escrita en " + pdf.toStdString() + " (1 página)")) << r.out;
    file::XlsxBook read;
    ASSERT_TRUE(read.open(book)) << read.error();
    const file::XlsxSheet *sheet = read.sheet("Comparacion");
    ASSERT_TRUE(sheet);
    // Cells are counted from 0, so this is the tenth row, the first one under the headings.
    EXPECT_EQ(sheet->cell(9, 0).text, "ART1");

    // Keeps the bytes of the PDF, to show later that the refused runs left the file untouched. The
    // lambda's QFile closes on return, before the command runs again.
    const QByteArray before = [&] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Each option meets its existing file once. The second run also asks for an award, which shows
    // that the file is checked before anything is stored.
    for (const QStringList &args : {QStringList{"compare", "--quotation", "00000001", "--pdf", pdf},
                                    QStringList{"compare", "--quotation", "00000001", "--xlsx", book, "--award-best"}}) {
        const std::string states0 = states();
        r = batch(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("ya existe; para reemplazarlo agregue --overwrite"), std::string::npos) << r.err;
        EXPECT_EQ(states(), states0) << "refused before anything runs";
    }
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Closed before the next run, which has to replace this same file.
    f.close();
    r = batch({"compare", "--quotation", "00000001", "--pdf", pdf, "--overwrite"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(batch({"compare", "--quotation", "00000001", "--pdf", ""}).code, 2);

    // A file in a folder that is not there is refused by name, before anything runs.
    const std::string none = dir.filePath("none").toStdString();
    for (const char *option : {"--xlsx", "--pdf"}) {
        const std::string file = none + "/c." + (option == std::string("--xlsx") ? "xlsx" : "pdf");
        const std::string states0 = states();
        // --award-best is given so that a folder checked too late would show up as changed states.
        r = batch({"compare", "--quotation", "00000001", "--award-best", option, QString::fromStdString(file)});
        EXPECT_EQ(r.code, 2) << option;
        EXPECT_NE(r.err.find("no existe la carpeta " + none + " del archivo " + file), std::string::npos) << r.err;
        // The user gets the command's own message, not the system's error text.
        EXPECT_EQ(r.err.find("No such file"), std::string::npos) << r.err;
        EXPECT_EQ(states(), states0);
    }
}

TEST_P(CompareCommandTest, aSelectionIsRequiredAndAnEmptyOneIsTold)
{
    // Three unusable selections: none at all, a range without its end, and a range together with a
    // single quotation.
    EXPECT_EQ(batch({"compare"}).code, 2);
    EXPECT_EQ(batch({"compare", "--from", "00000001"}).code, 2);
    EXPECT_EQ(batch({"compare", "--from", "1", "--to", "2", "--quotation", "00000001"}).code, 2);
    Result r = batch({"compare", "--from", "00000007", "--to", "00000009"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No hay cotizaciones para comparar del 00000007 al 00000009 en la compañía 01 bodega 01"),
              std::string::npos)
        << r.err;
    // A reversed range is not turned round; it selects nothing. The message shows the numbers
    // padded to eight digits, not as typed.
    r = batch({"compare", "--from", "3", "--to", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No hay cotizaciones para comparar del 00000003 al 00000001"), std::string::npos) << r.err;
    // The numbers as typed short are those of the quotations.
    r = batch({"compare", "--from", "1", "--to", "3"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Comparación de ofertas: 3 cotizaciones, 2 artículos"), std::string::npos) << r.out;
    r = batch({"compare", "--quotation", "00000099"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No existe la Cotización 00000099"), std::string::npos) << r.err;
    r = batch({"compare", "--quotation", "99"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No existe la Cotización 00000099"), std::string::npos) << r.err;
    r = batch({"compare", "--quotation", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Comparación de ofertas: 3 cotizaciones, 2 artículos"), std::string::npos) << r.out;
}

// The TEST_P bodies run through an instantiation of their suite; without this line none of them
// would be run.
TRAVO_INSTANTIATE_DB_TESTS(CompareCommandTest);

} // namespace
