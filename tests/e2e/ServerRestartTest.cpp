// The PostgreSQL server restarted under an open award browse, between two
// actions of the user: the next action opens the line again and works; an
// action the loss cut is told as not done, and nothing of it is stored.
// The cluster is the test's own (restarting the suite's would cut the
// sessions of the tests running beside it).

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "platform/ui/Browse.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/DbTest.h"
#include "support/OwnCluster.h"
#include "support/QuoteRows.h"
#include "support/SignOnRows.h"
#include "travo/award/BrwCTZadj.h"
#include "travo/award/WinCTZadj.h"
#include "travo/frame/Module.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A listed text value ("" for any other).
std::string textOf(const db::Value &v)
{
    const auto *s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

class ServerRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Run where the suite has PostgreSQL (scripts/test.sh), with the same server binaries.
        if (testsupport::pgTestUrl().empty())
            GTEST_SKIP() << "no PostgreSQL test cluster";
        cluster_ = std::make_unique<testsupport::OwnCluster>();
        ASSERT_FALSE(cluster_->url().empty()) << cluster_->failure();
        std::string error;
        session_ = host::Session::open(testsupport::signOnAt(cluster_->url(), "ADMIN", "01", "S1"), &error);
        ASSERT_TRUE(session_) << error;
        ASSERT_TRUE(host::createSchema(session_->db(), &error)) << error;
        testsupport::registerAdministrator(*session_);
        session_->GLO.CIAUSR = "01";
        session_->GLO.BODEGA = "01";
        addQuote("Q1", "00000001", {"0001", "0002"});
        addQuote("Q2", "00000002", {"0001"});
        module_.setSeams(&seams_);
        // The real security library: the rights are read on the session's line.
        seams_.onProcedure["WinCTZadj"] = [this] { confirm(); };
    }
    void TearDown() override
    {
        session_.reset();
        cluster_.reset();
    }

    void addQuote(const std::string &cns, const std::string &nro, const std::vector<std::string> &items)
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::insertQuote(*session_, {cns, nro, "P001", "3"}));
        for (const std::string &item : items)
            ASSERT_NO_FATAL_FAILURE(testsupport::insertItem(*session_, {cns, item, "ART" + item, "", "", 10, 8, "3"}));
    }
    // The award confirmation, opened over the browse as the user opens it
    // and confirmed with Aceptar; `whileOpen` runs between the two.
    void confirm()
    {
        travo::WinCTZadj w(*session_, module_);
        if (!w.open())
            return;
        ++confirmations_;
        if (whileOpen_)
            whileOpen_();
        QTest::mouseClick(w.control<QPushButton>("?BUTTON2"), Qt::LeftButton);
        w.finish();
    }
    // The flags of a quotation's items, read on a line of the test's own.
    std::string flags(const std::string &cns)
    {
        std::string message;
        std::unique_ptr<db::Connection> c = db::Connection::open(cluster_->url(), &message);
        EXPECT_TRUE(c) << message;
        if (!c)
            return "?";
        auto rows = c->query("SELECT ADJUDICADO FROM CTZI WHERE CNSCTZ = ? ORDER BY ITEM_CTZ", {cns});
        std::string out;
        while (rows && rows->next())
            out += rows->text(0);
        return out;
    }
    // The messages since `from` whose text contains `part`.
    std::vector<std::string> said(std::size_t from, const std::string &part = {}) const
    {
        std::vector<std::string> out;
        for (std::size_t i = from; i < seams_.messages.size(); ++i)
            if (seams_.messages[i].text.find(part) != std::string::npos)
                out.push_back(seams_.messages[i].text);
        return out;
    }
    std::vector<std::string> listed(const ui::Browse &list, const char *field) const
    {
        std::vector<std::string> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(textOf(list.value(r, field)));
        return out;
    }
    // Nothing raw: no stop message, no driver's error, no refusal of rights.
    void noRawDialogs() const
    {
        EXPECT_EQ(seams_.stops.size(), 0u);
        for (const auto &m : seams_.messages) {
            EXPECT_EQ(m.text.find("Error de base de datos"), std::string::npos) << m.text;
            EXPECT_EQ(m.text.find("No tiene derechos"), std::string::npos) << m.text;
            EXPECT_EQ(m.text.find("server closed"), std::string::npos) << m.text;
        }
    }

    std::unique_ptr<testsupport::OwnCluster> cluster_;
    std::unique_ptr<host::Session> session_;
    ui::ScriptedSeams seams_;
    travo::Module module_{""};
    std::function<void()> whileOpen_;
    int confirmations_ = 0;
};

const std::string kLost = "Se perdió la conexión con la base de datos; reconectado";

TEST_F(ServerRestart, theNextActionReconnectsAndTheActionCutStoresNothing)
{
    travo::BrwCTZadj w(*session_, module_);
    ASSERT_TRUE(w.open());
    ui::Browse &quotes = *w.quotations();
    ui::Browse &items = *w.items();
    ASSERT_EQ(listed(quotes, "CTZ:CNSCTZ"), (std::vector<std::string>{"Q1", "Q2"}));
    auto *quoteList = w.control<QTableView>("?LIST");
    ASSERT_TRUE(quoteList);

    // A move in the list after a restart: one message, and the lists read again.
    ASSERT_TRUE(cluster_->server("restart")) << cluster_->failure();
    std::size_t mark = seams_.messages.size();
    quoteList->setFocus();
    QTest::keyClick(quoteList, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(said(mark), (std::vector<std::string>{kLost + "|No se realizó la operación interrumpida.|"
                                                            "Las listas de la ventana se leyeron de nuevo."}));
    EXPECT_EQ(listed(quotes, "CTZ:CNSCTZ"), (std::vector<std::string>{"Q1", "Q2"}));
    EXPECT_EQ(textOf(quotes.selectedValue("CTZ:CNSCTZ")), "Q2");
    EXPECT_EQ(listed(items, "CTZI:ITEM_CTZ"), (std::vector<std::string>{"0001"}));

    // The next action works on the line opened again.
    mark = seams_.messages.size();
    QTest::mouseClick(w.control<QPushButton>("?BUTTON5"), Qt::LeftButton);
    EXPECT_EQ(confirmations_, 1);
    EXPECT_EQ(flags("Q2"), "4");
    EXPECT_EQ(said(mark, "conexión"), std::vector<std::string>{});
    EXPECT_EQ(listed(items, "CTZI:ADJUDICADO"), (std::vector<std::string>{"4"}));

    // Restarted before "Adjudicacion Global": the rights read finds the line
    // gone. Told as a lost connection and the award as not done (not as
    // missing rights); nothing stored.
    quotes.select(0);
    ASSERT_TRUE(cluster_->server("restart")) << cluster_->failure();
    mark = seams_.messages.size();
    QTest::mouseClick(w.control<QPushButton>("?BUTTON5"), Qt::LeftButton);
    EXPECT_EQ(confirmations_, 1) << "the confirmation opened on unread rights";
    EXPECT_EQ(said(mark), (std::vector<std::string>{kLost + "|No se realizó «Adjudicacion Global».|"
                                                            "Las listas de la ventana se leyeron de nuevo."}));
    EXPECT_EQ(flags("Q1"), "33");
    EXPECT_EQ(listed(quotes, "CTZ:CNSCTZ"), (std::vector<std::string>{"Q1", "Q2"}));
    EXPECT_EQ(listed(items, "CTZI:ITEM_CTZ"), (std::vector<std::string>{"0001", "0002"}));

    // Restarted while the confirmation is open: its Aceptar is cut, told as
    // not done; nothing of it stored, and the browse goes on.
    whileOpen_ = [&] { ASSERT_TRUE(cluster_->server("restart")) << cluster_->failure(); };
    mark = seams_.messages.size();
    QTest::mouseClick(w.control<QPushButton>("?BUTTON5"), Qt::LeftButton);
    EXPECT_EQ(confirmations_, 2);
    EXPECT_EQ(said(mark, "Se perdió"), (std::vector<std::string>{kLost + "|No se realizó «Aceptar»."}));
    EXPECT_EQ(flags("Q1"), "33");
    EXPECT_EQ(listed(items, "CTZI:ADJUDICADO"), (std::vector<std::string>{"3", "3"}));
    whileOpen_ = nullptr;

    // The server down: the action says the line could not be opened again;
    // the first action once it is up reconnects and works.
    ASSERT_TRUE(cluster_->server("down")) << cluster_->failure();
    mark = seams_.messages.size();
    QTest::mouseClick(w.control<QPushButton>("?BUTTON5"), Qt::LeftButton);
    ASSERT_EQ(said(mark).size(), 1u);
    EXPECT_EQ(said(mark).at(0).rfind("Se perdió la conexión con la base de datos; no se pudo reconectar (", 0), 0u)
        << said(mark).at(0);
    EXPECT_NE(said(mark).at(0).find("|No se realizó «Adjudicacion Global».|Se intentará de nuevo"), std::string::npos)
        << said(mark).at(0);
    ASSERT_TRUE(cluster_->server("up")) << cluster_->failure();
    mark = seams_.messages.size();
    quotes.select(0);
    QTest::mouseClick(w.control<QPushButton>("?BUTTON5"), Qt::LeftButton);
    EXPECT_EQ(said(mark, "Se perdió"), (std::vector<std::string>{kLost + "|No se realizó «Adjudicacion Global».|"
                                                                         "Las listas de la ventana se leyeron de nuevo."}))
        << "the line went down before the press: the press itself is the action cut";
    QTest::mouseClick(w.control<QPushButton>("?BUTTON5"), Qt::LeftButton);
    EXPECT_EQ(confirmations_, 3);
    EXPECT_EQ(flags("Q1"), "44");
    noRawDialogs();
    w.finish();
}

// A move past the rows read so far reads the next page inside the list,
// not as an event of the window: its read cut by the restart is mended all
// the same, once the move is over.
TEST_F(ServerRestart, aPageReadByAMoveInTheListIsMendedToo)
{
    // More quotations than the list shows, read a few at a time.
    for (int n = 100; n < 400; ++n)
        addQuote("Q" + std::to_string(n), "00000" + std::to_string(n), {"0001"});
    travo::BrwCTZadj w(*session_, module_);
    ASSERT_TRUE(w.open());
    ui::Browse &quotes = *w.quotations();
    quotes.setPageSize(10);
    quotes.first();
    auto *quoteList = w.control<QTableView>("?LIST");
    quoteList->setFocus();
    // On the last row read so far (the view reads what it shows).
    for (int tries = 0; tries < 20 && quotes.selectedRow() != quotes.rowCount() - 1; ++tries) {
        quotes.select(quotes.rowCount() - 1);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(quotes.selectedRow(), quotes.rowCount() - 1);
    ASSERT_FALSE(quotes.atEnd());
    const std::string last = textOf(quotes.selectedValue("CTZ:CNSCTZ"));
    ASSERT_TRUE(cluster_->server("restart")) << cluster_->failure();
    const std::size_t mark = seams_.messages.size();
    QTest::keyClick(quoteList, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(said(mark), (std::vector<std::string>{kLost + "|No se realizó la operación interrumpida.|"
                                                            "Las listas de la ventana se leyeron de nuevo."}));
    EXPECT_EQ(textOf(quotes.selectedValue("CTZ:CNSCTZ")), last) << "read again from the selected row";
    EXPECT_EQ(listed(*w.items(), "CTZI:ITEM_CTZ"), (std::vector<std::string>{"0001"}));
    // The same move again reads the next page.
    for (int tries = 0; tries < 20 && quotes.selectedRow() != quotes.rowCount() - 1; ++tries) {
        quotes.select(quotes.rowCount() - 1);
        QCoreApplication::processEvents();
    }
    const std::string before = textOf(quotes.selectedValue("CTZ:CNSCTZ"));
    QTest::keyClick(quoteList, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_NE(textOf(quotes.selectedValue("CTZ:CNSCTZ")), before);
    EXPECT_GT(quotes.rowCount(), 0);
    EXPECT_EQ(said(mark).size(), 1u);
    noRawDialogs();
    w.finish();
}

// A transaction open on the session's line when the server restarts: none
// of it is stored, and after the line is opened again nothing of it runs in
// autocommit until it is ended.
TEST_F(ServerRestart, aTransactionCutByTheRestartStoresNothing)
{
    db::Connection &db = session_->db();
    {
        db::Transaction tx(db, 2000, {"CTZI"});
        ASSERT_TRUE(tx.active()) << db.error().message;
        ASSERT_TRUE(db.exec("UPDATE CTZI SET ADJUDICADO = '4' WHERE CNSCTZ = 'Q1' AND ITEM_CTZ = '0001'"));
        ASSERT_TRUE(cluster_->server("restart")) << cluster_->failure();
        EXPECT_FALSE(db.exec("UPDATE CTZI SET ADJUDICADO = '4' WHERE CNSCTZ = 'Q1' AND ITEM_CTZ = '0002'"));
        EXPECT_TRUE(db::isConnectionLoss(db.error())) << db.error().sqlState << " " << db.error().message;
        EXPECT_TRUE(db.transactionCut());
        ASSERT_TRUE(db.reconnect()) << db.error().message;
        EXPECT_FALSE(db.exec("UPDATE CTZI SET ADJUDICADO = '4' WHERE CNSCTZ = 'Q2'")) << "resumed in autocommit";
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_EQ(flags("Q1"), "33");
    EXPECT_EQ(flags("Q2"), "3");
    ASSERT_TRUE(db.exec("UPDATE CTZI SET ADJUDICADO = '4' WHERE CNSCTZ = 'Q2'")) << db.error().message;
    EXPECT_EQ(flags("Q2"), "4");
}

} // namespace
