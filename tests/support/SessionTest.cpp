/*
 * Opens the session only after the schema stands, and drops it before DbTest tears down, so that
 * no session is left when the database fixture goes.
 */
#include "support/SessionTest.h"

namespace testsupport {

host::SignOn SessionTest::signOn() const
{
    host::SignOn s;
    s.url = freshUrl();
    s.user = "ADMIN";
    s.company = "01";
    s.warehouse = "01";
    s.site = "S1";
    return s;
}

void SessionTest::SetUp()
{
    SchemaTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string error;
    session_ = host::Session::open(signOn(), &error);
    ASSERT_TRUE(session_) << error;
}

void SessionTest::TearDown()
{
    session_.reset();
    DbTest::TearDown();
}

} // namespace testsupport
