// travo-batch status and evaluate, run as programs on the test database.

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

TEST_P(BatchCommandsTest, statusListsWhatTheStatusQueryShows)
{
    addQuote({"C1", "00000001", "P1", "2"});
    addItem({"C1", "0001", "ART1", "2"});
    addItem({"C1", "0002", "ART2", "1"});
    addQuote({"C2", "00000002", "P2", "1"});
    addItem({"C2", "0001", "ART1", "1"});
    addQuote({"C3", "00000003", "P3", "R"});
    addItem({"C3", "0001", "ART1", "5"});
    addQuote({"C4", "00000004", "P1", "2"});   // no items

    Result all = batch({"status"});
    EXPECT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(all.out, "00000001\tP1\t09.01.2020\t\t\t2\tRespuesta\n"
                       "00000002\tP2\t09.01.2020\t\t\t1\tImpresa\n"
                       "00000003\tP3\t09.01.2020\t\t\tR\tRecibida\n");

    Result answered = batch({"status", "--status", "All1", "--items"});
    EXPECT_EQ(answered.code, 0) << answered.err;
    EXPECT_EQ(answered.out.substr(0, answered.out.find('\n')), "00000001\tP1\t09.01.2020\t\t\t2\tRespuesta");
    EXPECT_NE(answered.out.find("  0001\tART1\t"), std::string::npos) << answered.out;
    EXPECT_EQ(answered.out.find("  0002\tART2"), std::string::npos) << answered.out;   // flag "1" hidden

    Result bySupplier = batch({"status", "--criteria", "Proveedor=P1..P2"});
    EXPECT_EQ(bySupplier.code, 0) << bySupplier.err;
    EXPECT_EQ(bySupplier.out, "00000001\tP1\t09.01.2020\t\t\t2\tRespuesta\n"
                              "00000002\tP2\t09.01.2020\t\t\t1\tImpresa\n");

    Result bad = batch({"status", "--criteria", "Color=rojo"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("clasificacion desconocida"), std::string::npos) << bad.err;
}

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
    EXPECT_NE(lines.find("P1|Ferretería El Tornillo Ltda.|        4.00|        50.00|      200.00|"), std::string::npos)
        << lines;
    EXPECT_EQ(status("C1"), "3");
    EXPECT_EQ(status("C2"), "3");
    EXPECT_EQ(status("C3"), "2");
    EXPECT_EQ(flag("C1", "0001"), "3");

    Result again = batch({"evaluate", "--from", "00000001", "--to", "00000002", "--pdf", pdf, "--overwrite"});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("Atencion: No existen cotizaciones para Evaluar"), std::string::npos) << again.err;

    Result criteria = batch({"evaluate", "--criteria", "NroCotizacion=00000001..00000003"});
    EXPECT_EQ(criteria.code, 0) << criteria.err;   // "3" passes with criteria; only C3's "2" changes
    EXPECT_EQ(status("C3"), "3");

    EXPECT_EQ(batch({"evaluate", "--pdf", pdf}).code, 2);
    EXPECT_TRUE(QDir(QString::fromStdString(batchFolder().string())).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(batch({"evaluate", "--from", "1"}).code, 2);
    EXPECT_EQ(batch({"evaluate", "--from", "1", "--to", "2", "--criteria", "Via=TER"}).code, 2);
}

TRAVO_INSTANTIATE_DB_TESTS(BatchCommandsTest);

} // namespace
