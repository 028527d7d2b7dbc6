// A session that reads from a second, read-only database (a standby): its
// rows come from there, the rights it is granted from the session signed
// on at the primary.

#include "host/dictionary/Schema.h"
#include "host/security/Security.h"
#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "support/SessionTest.h"
#include "support/SignOnRows.h"

#include <gtest/gtest.h>

namespace {

class ReadingSessionTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::registerAdministrator(session());
        // The second database: ADMIN inactive there, a quotation only there.
        other_ = std::make_unique<testsupport::TestDatabase>(engine());
        std::string error;
        host::SignOn there = signOn();
        there.url = other_->url();
        there.create = true;
        alone_ = host::Session::open(there, &error);
        ASSERT_TRUE(alone_) << error;
        ASSERT_TRUE(host::createSchema(alone_->db(), &error)) << error;
        testsupport::registerAdministrator(*alone_);
        ASSERT_TRUE(alone_->db().exec("UPDATE ZUSR SET ACTIVO = 0")) << alone_->db().error().message;
        host::CTZRecord &c = alone_->rec.CTZ;
        c.clear();
        c.CNSCTZ = "SOLO-ALLI";
        c.COMPANIA = "01";
        c.BODEGA = "01";
        c.NRO_CTZ = "00000099";
        ASSERT_TRUE(alone_->Access.CTZ.insert());
    }
    void TearDown() override
    {
        alone_.reset();
        other_.reset();
        SessionTest::TearDown();
    }

    bool allowed(host::Session &s)
    {
        return host::DbSecurity(s, seams_).allows("ADMIN", s.ZUL.APLICACION.clipped(), "travo:SlcCTZst");
    }
    bool hasQuotation(host::Session &s)
    {
        s.rec.CTZ.clear();
        s.rec.CTZ.CNSCTZ = "SOLO-ALLI";
        return s.Access.CTZ.tryFetch(*host::CTZRecord::table().primaryKey());
    }

    ui::ScriptedSeams seams_;
    std::unique_ptr<testsupport::TestDatabase> other_;
    std::unique_ptr<host::Session> alone_;
};

TEST_P(ReadingSessionTest, readsTheSecondDatabaseUnderThePrimarysRights)
{
    session().GLO.EMPRESA = "Compañía de prueba";
    std::string error;
    std::unique_ptr<host::Session> reader = host::Session::openReading(other_->url(), session(), &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(&reader->rightsSession(), &session());
    EXPECT_EQ(reader->GLO.EMPRESA.clipped(), "Compañía de prueba");
    EXPECT_EQ(reader->ZUL.USUARIO.clipped(), "ADMIN");

    EXPECT_TRUE(hasQuotation(*reader));
    EXPECT_FALSE(hasQuotation(session()));
    // Inactive on the second database, active on the primary: the primary counts.
    EXPECT_FALSE(allowed(*alone_));
    EXPECT_TRUE(allowed(*reader));
}

TEST_P(ReadingSessionTest, aReadDatabaseWithoutTheTablesIsRefused)
{
    testsupport::TestDatabase empty(engine());
    ASSERT_TRUE(empty.connect());   // the file exists, without tables
    std::string error;
    EXPECT_FALSE(host::Session::openReading(empty.url(), session(), &error));
    EXPECT_NE(error.find("la base de datos de lectura"), std::string::npos) << error;
    EXPECT_NE(error.find("no tiene las tablas"), std::string::npos) << error;
}

TRAVO_INSTANTIATE_DB_TESTS(ReadingSessionTest);

} // namespace
