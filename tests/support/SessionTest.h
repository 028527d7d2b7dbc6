#pragma once
// A session on a fresh database holding the whole dictionary, once per engine.
//
//   class MyTest : public testsupport::SessionTest {};
//   TEST_P(MyTest, x) { session().rec.CTZ.CNSCTZ = "1"; session().Access.CTZ.insert(); }
//   TRAVO_INSTANTIATE_DB_TESTS(MyTest);
//
// The test program links travo_host_session. The session signs on as
// user "ADMIN", company "01", warehouse "01", site "S1".

#include "host/session/Session.h"
#include "support/SchemaTest.h"

#include <memory>

namespace testsupport {

class SessionTest : public SchemaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    host::SignOn signOn() const;
    host::Session &session() { return *session_; }

    std::unique_ptr<host::Session> session_;
};

} // namespace testsupport
