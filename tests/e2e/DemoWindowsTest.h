#pragma once
// The module's windows on the demo database, on each engine: the database
// made as a newcomer makes it (travo-batch init --demo --admin ADMIN), the
// session signed on as ADMIN at 01/01/01 as the host does it, and the
// module with its TRAVO.INI in the runner's folder and scripted seams.
//
//   class MyWindowsTest : public DemoWindowsTest {
//   protected:
//       MyWindowsTest() : DemoWindowsTest("travo-my-windows") {}
//   };

#include "support/BatchRunner.h"
#include "support/DbTest.h"
#include "support/SignOnRows.h"

#include "host/app/HostApp.h"
#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/frame/Module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class DemoWindowsTest : public testsupport::DbTest {
protected:
    // The runner's folder is named after `folder`.
    explicit DemoWindowsTest(const std::string &folder) : batch_(TRAVO_BATCH_EXE, folder) {}

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::BatchResult made = batch_.run("--db '" + freshUrl() + "' init --demo --admin ADMIN");
        ASSERT_EQ(made.code, 0) << made.out << made.err;
        std::string error;
        session_ = host::openSession(testsupport::signOnAt(freshUrl()), &error);
        ASSERT_TRUE(session_) << error;
        module_ = std::make_unique<travo::Module>((batch_.dir() / "TRAVO.INI").string());
        module_->setSeams(&seams_);
    }
    void TearDown() override
    {
        module_.reset();
        session_.reset();
        DbTest::TearDown();
    }

    host::Session &session() { return *session_; }
    travo::Module &module() { return *module_; }

    testsupport::BatchRunner batch_;
    ui::ScriptedSeams seams_;
    std::unique_ptr<host::Session> session_;
    std::unique_ptr<travo::Module> module_;
};
