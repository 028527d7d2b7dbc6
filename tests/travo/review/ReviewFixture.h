/*
 * Sets up and inspects the database for the order tests. SetUp() creates the schema, hands a
 * recording connection to a new session and fills in the sign-on values; the storing helpers then
 * fill the session's record buffers and insert them through its file managers. count() and value()
 * read over the test's own connection instead, so they show what the session has really committed.
 */
#pragma once
// A session (company "01", warehouse "01") over a recording connection to a
// fresh database with the schema, and helpers that store quotations and
// generated orders.

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/DbTest.h"
#include "support/RecordingConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace reviewtest {

class ReviewTest : public testsupport::DbTest {
protected:
    // Stops early if the base was skipped or failed. A derived SetUp() must repeat this check
    // after calling it, since the return here ends only this function.
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string err;
        ASSERT_TRUE(host::createSchema(db(), &err)) << err;
        auto rec = std::make_unique<testsupport::RecordingConnection>(connect());
        // The plain pointer has to be taken before the move below, which leaves rec empty.
        recorder = rec.get();
        session = std::make_unique<host::Session>(std::move(rec));
        // The same company and warehouse that the helpers write into their rows. An order stored
        // for another company is not listed by the window.
        session->GLO.CIAUSR = "01";
        session->GLO.BODEGA = "01";
        session->GLO.IDSEDE = "S1";
        session->GLO.USUARIO = "ADMIN";
    }
    void TearDown() override
    {
        // The session closes its connection before the base class ends its work with the database.
        session.reset();
        DbTest::TearDown();
    }

    host::Records &rec() { return session->rec; }
    host::FileManagers &files() { return session->Access; }

    // Without a number the key serves as one: quotation("Q1", "5") stores NRO_CTZ "Q1". The buffer
    // is shared with the session, so it is cleared first to keep values of an earlier row out of
    // this one.
    void quotation(const std::string &cnsctz, const std::string &status, const std::string &nro = "")
    {
        rec().CTZ.clear();
        rec().CTZ.CNSCTZ = cnsctz;
        rec().CTZ.COMPANIA = "01";
        rec().CTZ.BODEGA = "01";
        rec().CTZ.NRO_CTZ = nro.empty() ? cnsctz : nro;
        rec().CTZ.IDTERCERO = "P1";
        rec().CTZ.STATUS = status;
        ASSERT_TRUE(files().CTZ.insert()) << files().CTZ.error().message;
    }
    // Item 0002 refers to R1/0002 in RQUI, but no such row is stored here. A test that shows those
    // columns must insert RQU and RQUI itself.
    void quotationItem(const std::string &cnsctz, const std::string &item, const std::string &flag)
    {
        rec().CTZI.clear();
        rec().CTZI.CNSCTZ = cnsctz;
        rec().CTZI.ITEM_CTZ = item;
        rec().CTZI.COMPANIA = "01";
        rec().CTZI.BODEGA = "01";
        rec().CTZI.ARTICULO = "ART" + item;
        rec().CTZI.CNSRQU = "R1";
        rec().CTZI.ITEM_RQU = item;
        rec().CTZI.Q_OFRECIDA = 5;
        rec().CTZI.ADJUDICADO = flag;
        ASSERT_TRUE(files().CTZI.insert()) << files().CTZI.error().message;
    }
    // By default nothing is received, which makes the order listed and deletable. Any quantity
    // above 0 takes that away, for example 2 of the 10 ordered.
    void order(const std::string &cnsocp, const std::string &nro, double received = 0,
               const std::string &supplier = "P1", const std::string &company = "01")
    {
        rec().OCP.clear();
        rec().OCP.CNSOCP = cnsocp;
        rec().OCP.COMPANIA = company;
        rec().OCP.BODEGA = "01";
        rec().OCP.NRO_OC = nro;
        rec().OCP.IDTERCERO = supplier;
        rec().OCP.COMPRADOR = "B1";
        rec().OCP.FORMAPAGO = "FP30";
        rec().OCP.TRAMITE = "N";
        rec().OCP.TIPO_REQ = "S";
        rec().OCP.F_EMISION = 80000;
        rec().OCP.QT_OC = 10;
        rec().OCP.QT_RECIBIDA = received;
        ASSERT_TRUE(files().OCP.insert()) << files().OCP.error().message;
    }
    // The article follows the quotation's item, not the order's, so order item 0003 for Q1/0002
    // gets ART0002 as quotationItem() does. The quotation item need not exist.
    void orderItem(const std::string &cnsocp, const std::string &item, const std::string &cnsctz,
                   const std::string &itemCtz)
    {
        rec().OCPI.clear();
        rec().OCPI.CNSOCP = cnsocp;
        rec().OCPI.ITEM_OC = item;
        rec().OCPI.ARTICULO = "ART" + itemCtz;
        rec().OCPI.DESCRIPCION = "Articulo " + itemCtz;
        rec().OCPI.Q_OC = 5;
        rec().OCPI.PCIO_UNT = 2.5;
        rec().OCPI.MONEDA = "COP";
        rec().OCPI.UNDCIAL = "UN";
        rec().OCPI.CNSCTZ = cnsctz;
        rec().OCPI.ITEM_CTZ = itemCtz;
        ASSERT_TRUE(files().OCPI.insert()) << files().OCPI.error().message;
    }
    void costLine(const std::string &cnsocp, const std::string &item, double cost)
    {
        rec().OCPC.clear();
        rec().OCPC.CNSOCP = cnsocp;
        rec().OCPC.ITEM_OCPC = item;
        rec().OCPC.IMPUTACION = "FLETE";
        rec().OCPC.COSTO = cost;
        ASSERT_TRUE(files().OCPC.insert()) << files().OCPC.error().message;
    }

    // Reads through the test's own connection, outside the session.
    int64_t count(const std::string &sql)
    {
        auto c = db().query(sql);
        // EXPECT instead of ASSERT, because the fatal macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(c) << sql << ": " << db().error().message;
        // COUNT cannot give -1, so a failed read is never mistaken for an empty table.
        if (!c || !c->next())
            return -1;
        return c->integer(0);
    }
    std::string value(const std::string &sql)
    {
        auto c = db().query(sql);
        EXPECT_TRUE(c) << sql << ": " << db().error().message;
        // Keeps a missing row apart from an empty text, which is a valid status.
        if (!c || !c->next())
            return "<none>";
        return c->text(0);
    }
    std::string itemFlag(const std::string &cnsctz, const std::string &item)
    {
        return value("SELECT ADJUDICADO FROM CTZI WHERE CNSCTZ = '" + cnsctz + "' AND ITEM_CTZ = '" + item + "'");
    }
    std::string quotationStatus(const std::string &cnsctz)
    {
        return value("SELECT STATUS FROM CTZ WHERE CNSCTZ = '" + cnsctz + "'");
    }

    std::unique_ptr<host::Session> session;
    // Not owned: it points into the session and is valid only while that session lives.
    testsupport::RecordingConnection *recorder = nullptr;
    ui::ScriptedSeams seams;
};

} // namespace reviewtest
