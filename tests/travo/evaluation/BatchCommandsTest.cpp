// travo-batch status and evaluate, run as programs on the test database.

#include "EvaluationFixture.h"

#include <QProcess>
#include <QStringList>

using evaltest::EvaluationTest;
using evaltest::Item;
using evaltest::Quote;

namespace {

class BatchCommandsTest : public EvaluationTest {
protected:
    struct Result {
        int code;
        std::string out, err;
    };
    Result batch(QStringList args)
    {
        session_.reset();   // the program has the database to itself
        QProcess p;
        p.start(TRAVO_BATCH, QStringList{"--db", QString::fromStdString(freshUrl())} + args);
        p.waitForFinished(60000);
        Result r{p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
        std::string error;
        session_ = host::Session::open(signOn(), &error);
        return r;
    }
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

TRAVO_INSTANTIATE_DB_TESTS(BatchCommandsTest);

} // namespace
