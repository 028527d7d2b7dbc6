// travo-batch evaluate, run as a program on the test database.

#include "EvaluationFixture.h"
#include "support/BatchCommandTest.h"
#include "support/ShortTempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

using evaltest::EvaluationTest;
using evaltest::Item;
using evaltest::Quote;

namespace {

class BatchCommandsTest : public testsupport::BatchCommandTest<EvaluationTest> {
protected:
    // The program has the database to itself.
    Result batch(QStringList args) { return batchAlone(std::move(args)); }
};

// The exit codes tell the cases apart: 0 for a run that evaluated, 1 when no quotation qualifies,
// 2 for a command line that is refused.
TEST_P(BatchCommandsTest, evaluateWritesThePdfAndTheExportAndAdvancesTheStatuses)
{
    addSupplier("P1", "Ferretería El Tornillo Ltda.");
    addQuote({"C1", "00000001", "P1", "2"});
    addItem({"C1", "0001", "ART1", "2", 4, 50});
    addQuote({"C2", "00000002", "P2", "2"});
    addItem({"C2", "0001", "ART1", "2", 4, 55});
    addQuote({"C3", "00000003", "P3", "2"});   // outside the range
    addItem({"C3", "0001", "ART1", "2"});
    testsupport::ShortTempDir dir;
    const QString pdf = dir.filePath("evaluacion.pdf"), text = dir.filePath("evaluacion.syt");

    Result r = batch({"evaluate", "--from", "00000001", "--to", "00000002", "--pdf", pdf, "--export", text});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("2 cotizaciones evaluadas"), std::string::npos) << r.out;
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string lines = f.readAll().toStdString();
    // The three amounts are quantity, price and their product: 4 x 50 = 200.
    EXPECT_NE(lines.find("P1|Ferretería El Tornillo Ltda.|        4.00|        50.00|      200.00|"), std::string::npos)
        << lines;
    EXPECT_EQ(status("C1"), "3");
    EXPECT_EQ(status("C2"), "3");
    EXPECT_EQ(status("C3"), "2");
    EXPECT_EQ(flag("C1", "0001"), "3");

    // The first run left C1 and C2 at "3", so the same range no longer holds a quotation at "2".
    // The PDF of that run is still there, hence --overwrite.
    Result again = batch({"evaluate", "--from", "00000001", "--to", "00000002", "--pdf", pdf, "--overwrite"});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("Atencion: No existen cotizaciones para Evaluar"), std::string::npos) << again.err;

    Result criteria = batch({"evaluate", "--criteria", "NroCotizacion=00000001..00000003"});
    EXPECT_EQ(criteria.code, 0) << criteria.err;   // "3" passes with criteria; only C3's "2" changes
    EXPECT_EQ(status("C3"), "3");

    // Refused because neither a range nor criteria say what to evaluate. The two command lines at
    // the end fail for half a range and for a range together with criteria.
    EXPECT_EQ(batch({"evaluate", "--pdf", pdf}).code, 2);
    // The criteria run named no output file; neither it nor the refused command may leave one in
    // this folder.
    EXPECT_TRUE(QDir(QString::fromStdString(batchFolder().string())).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(batch({"evaluate", "--from", "1"}).code, 2);
    EXPECT_EQ(batch({"evaluate", "--from", "1", "--to", "2", "--criteria", "Via=TER"}).code, 2);
}

TRAVO_INSTANTIATE_DB_TESTS(BatchCommandsTest);

} // namespace
