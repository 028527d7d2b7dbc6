// travo-batch print-requests, run as a program on a demo database.

#include "support/BatchCommandTest.h"
#include "support/BatchRunner.h"
#include "support/SessionTest.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

namespace {

// A database made by init alone prints through the module's report too: with
// nothing to print it says so, writes no PDF and exits 1.
TEST(RequestBatchFreshInit, aDatabaseMadeByInitSaysWhenThereIsNothingToPrint)
{
    testsupport::BatchRunner batch(TRAVO_BATCH, "travo-print-fresh");
    testsupport::BatchResult r = batch.onDb("init");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string pdf = (batch.dir() / "r.pdf").string();
    // The exit code, the message and the missing file are checked together, since a run with
    // nothing to print must leave no empty PDF behind.
    r = batch.onDb("print-requests --pdf " + pdf);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("No hay Registros disponibles para Imprimir"), std::string::npos) << r.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
}

// Runs the program as a separate process and checks its work through the session on the same
// database, besides its output, exit code and files.
class RequestBatchTest : public testsupport::BatchOnSession<testsupport::SessionTest> {
protected:
    // As the demo's administrator, with the database to the program alone.
    Result batch(QStringList args) { return batchAlone(std::move(args)); }
    // Gives an empty text when pdftotext is not installed. The callers then leave out the checks
    // on the PDF's wording and keep the others.
    std::string pdfText(const QString &pdf)
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            return {};
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(30000);
        return p.readAllStandardOutput().toStdString();
    }
    // Gives -1 when the query fails or has no row, so that a failure differs from a true count of
    // 0.
    int64_t count(const std::string &sql)
    {
        auto cursor = session().db().query(sql);
        if (!cursor || !cursor->next())
            return -1;
        return cursor->integer(0);
    }
};

TEST_P(RequestBatchTest, printsTheDemoRequestsToPdfAndMarksThem)
{
    Result init = batch({"init", "--demo"});
    ASSERT_EQ(init.code, 0) << init.err;
    // Counted before printing, as the expected number of marked quotations. The same query must
    // give 0 afterwards.
    const int64_t blank = count("SELECT COUNT(*) FROM CTZ WHERE STATUS = '' AND COMPANIA = '01' AND BODEGA = '01' "
                                "AND CNSCTZ IN (SELECT CNSCTZ FROM CTZI)");
    ASSERT_GT(blank, 0);

    const QString pdf = batchFile("req.pdf");
    Result first = batch({"print-requests", "--pdf", pdf, "--export", batchFile("req")});
    ASSERT_EQ(first.code, 0) << first.err;
    // The wording is plural, so the demo needs at least two blank requests: a single one is
    // reported as "1 cotización marcada Impresa".
    EXPECT_NE(first.out.find(std::to_string(blank) + " cotizaciones marcadas Impresa"), std::string::npos) << first.out;
    const std::string text = pdfText(pdf);
    if (!text.empty()) {
        for (const char *expected : {"Solicitud de Cotizaciones", "Distribuidora Andina", "Papelería Nacional S.A.",
                                     "Cotización Nro.", "Papel bond carta", "Pagina :", "Firma / Sello Solicitante"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // The export is given as "req" and the program adds the .syt ending.
    QFile syt(batchFile("req.syt"));
    ASSERT_TRUE(syt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(syt.readLine().startsWith("ITEM|ARTICULO|DESCRIPCION|COTIZAR|"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CTZ WHERE STATUS = '' AND COMPANIA = '01' AND BODEGA = '01' "
                    "AND CNSCTZ IN (SELECT CNSCTZ FROM CTZI)"),
              0);

    // Nothing blank is left: nothing printed, exit 1.
    Result again = batch({"print-requests", "--pdf", batchFile("again.pdf")});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("No hay Registros disponibles para Imprimir"), std::string::npos) << again.err;

    // A reprint through the example format library, a page per quotation.
    Result format = batch({"print-requests", "--reprint", "--format", "COTSTD", "--page-per-quotation", "--pdf",
                           batchFile("fmt.pdf")});
    // Everything is marked by now, so this succeeds only because of --reprint. The same command
    // without it found nothing above.
    EXPECT_EQ(format.code, 0) << format.err;
    EXPECT_NE(format.out.find("cotstd.so"), std::string::npos) << format.out;
    const std::string formatText = pdfText(batchFile("fmt.pdf"));
    if (!formatText.empty()) {
        EXPECT_NE(formatText.find("SOLICITUD DE COTIZACIÓN"), std::string::npos) << formatText;
    }

    // The format writes the text export too: headings, then one line per item.
    Result exported = batch({"print-requests", "--reprint", "--format", "COTSTD", "--export", batchFile("fmt")});
    EXPECT_EQ(exported.code, 0) << exported.err;
    QFile fmtSyt(batchFile("fmt.syt"));
    ASSERT_TRUE(fmtSyt.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = fmtSyt.readAll().split('\n');
    // Makes sure that a first item line exists before lines[1] is read. A final line break adds
    // one empty element: headings and one item give three.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("SOLICITUD|PROVEEDOR|ITEM|ARTICULO|DESCRIPCION|CANTIDAD|UNIDAD")) << lines[0].data();
    // Seven columns have six separators between them, so a count of 6 shows that the item line
    // matches the headings.
    EXPECT_EQ(lines[1].count('|'), 6) << lines[1].data();

    // A format is given by a bare name such as COTSTD. One that contains a path is refused before
    // any PDF is written.
    Result refused = batch({"print-requests", "--format", "../cotstd", "--pdf", batchFile("x.pdf")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Formato no valido"), std::string::npos) << refused.err;
    EXPECT_FALSE(QFile::exists(batchFile("x.pdf")));

    // Without an output the command line itself is wrong, which exits 2. Exit 1 stands for a valid
    // command that printed nothing or was refused.
    Result usage = batch({"print-requests"});
    EXPECT_EQ(usage.code, 2);
}

TRAVO_INSTANTIATE_DB_TESTS(RequestBatchTest);

} // namespace
