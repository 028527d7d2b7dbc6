/*
 * Builds the dictionary's tables once DbTest is set up, and none when that skipped or failed.
 */
#include "support/SchemaTest.h"

#include "host/dictionary/Records.h"

namespace testsupport {

void SchemaTest::SetUp()
{
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string error;
    ASSERT_TRUE(host::createSchema(db(), &error)) << error;
}

} // namespace testsupport
