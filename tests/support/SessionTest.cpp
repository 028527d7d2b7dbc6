/*
 * Opens a host session on the fresh database once the schema setup has succeeded, and closes it
 * before the base fixture's teardown runs.
 */
#include "support/SessionTest.h"

#include "support/SignOnRows.h"

namespace testsupport {

host::SignOn SessionTest::signOn() const
{
    return signOnAt(freshUrl(), "ADMIN", "01", "S1");
}

void SessionTest::SetUp()
{
    SchemaTest::SetUp();
    // An ASSERT in the base SetUp only returns from that function, so the outcome has to be
    // checked here.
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
