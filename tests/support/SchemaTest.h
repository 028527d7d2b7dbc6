#pragma once
// A fresh database holding every table of the dictionary, once per engine.
//
//   class MyTest : public testsupport::SchemaTest {};
//   TEST_P(MyTest, x) { host::Records rec; host::FileManagers files(rec, db()); ... }
//   TRAVO_INSTANTIATE_DB_TESTS(MyTest);
//
// The test program links travo_host_dictionary. A fixture that overrides
// SetUp calls SchemaTest::SetUp() first and returns when IsSkipped() or
// HasFatalFailure().

#include "support/DbTest.h"

namespace testsupport {

class SchemaTest : public DbTest {
protected:
    void SetUp() override;
};

} // namespace testsupport
