#include "support/SessionTest.h"

#include "platform/date/Date.h"

#include <gtest/gtest.h>

namespace {

struct NullSink : file::ErrorSink {
    int calls = 0;
    void fileError(const std::string &, const std::string &, const db::Error &) override { ++calls; }
};

class SessionOpenTest : public testsupport::SessionTest {};

TEST_P(SessionOpenTest, signOnFillsTheGlobals)
{
    host::Session &s = session();
    EXPECT_EQ(s.GLO.CIAUSR, "01");
    EXPECT_EQ(s.GLO.BODEGA, "01");
    EXPECT_EQ(s.GLO.IDSEDE, "S1");
    EXPECT_EQ(s.GLO.USUARIO, "ADMIN");
    EXPECT_EQ(s.ZUL.USUARIO, "ADMIN");
    EXPECT_GE(s.GLO.FECHA, date::today() - 1);
    EXPECT_GT(s.GLO.HORA, 0);
    EXPECT_EQ(s.db().engine(), engine());
}

TEST_P(SessionOpenTest, accessFindsFileManagersOverTheSessionBuffers)
{
    host::Session &s = session();
    EXPECT_EQ(s.access("CTZ"), &s.Access.CTZ);
    EXPECT_EQ(s.access("ocpi"), &s.Access.OCPI);
    EXPECT_EQ(s.access("Wqbs"), &s.Access.WQBS);
    EXPECT_EQ(s.access("XYZ"), nullptr);
    EXPECT_EQ(&s.Access.CTZ.buffer(), &s.rec.CTZ);

    s.rec.PRO.IDTERCERO = "P1";
    s.rec.PRO.RAZONSOCIAL = "Ferretería Central";
    ASSERT_TRUE(s.access("PRO")->insert()) << s.Access.PRO.error().message;
    s.rec.PRO.clear();
    s.rec.PRO.IDTERCERO = "P1";
    ASSERT_TRUE(s.Access.PRO.fetch("PROLLAVE"));
    EXPECT_EQ(s.rec.PRO.RAZONSOCIAL, "Ferretería Central");
}

TEST_P(SessionOpenTest, errorSinkReachesEveryFileManager)
{
    host::Session &s = session();
    NullSink sink;
    s.setErrorSink(&sink);
    for (file::FileManager *f : s.Access.all())
        EXPECT_EQ(f->errorSink(), &sink) << f->def().name;
    s.rec.PRO.IDTERCERO = "P1";
    ASSERT_TRUE(s.Access.PRO.insert());
    EXPECT_FALSE(s.Access.PRO.insert());
    EXPECT_EQ(sink.calls, 1);
}

TRAVO_INSTANTIATE_DB_TESTS(SessionOpenTest);

TEST(Session, openFailsWithAMessage)
{
    host::SignOn signOn;
    signOn.url = "sqlite:/nonexistent-folder/x/y/travo.db";
    std::string message;
    EXPECT_EQ(host::Session::open(signOn, &message), nullptr);
    EXPECT_FALSE(message.empty());
}

} // namespace
