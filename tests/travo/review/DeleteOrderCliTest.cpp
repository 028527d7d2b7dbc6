// travo-batch delete-order as a user runs it, on the demo company in a
// temporary SQLite file.

#include "support/BatchRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Result = testsupport::BatchResult;

// Each test gets a fresh demo database from SetUp, so an order deleted in one is there again in
// the next. The exit codes checked are 0 for done, 1 for refused and 2 for wrong arguments.
class DeleteOrderCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Result r = run("init --demo");
        ASSERT_EQ(r.code, 0) << r.err;
    }

    // As the demo's administrator.
    Result run(const std::string &args) { return batch_.onDb("--user ADMIN " + args); }

    testsupport::BatchRunner batch_{TRAVO_BATCH_EXE, "travo-delete-order"};
};

TEST_F(DeleteOrderCliTest, withoutYesListsAndDeletesNothing)
{
    const std::string before = run("quotations").out;
    Result r = run("delete-order 00000001");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Orden de Compra 00000001"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Items: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Costos: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("vuelven a \"4\""), std::string::npos) << r.out;
    // The notice goes to the error stream, so the listing in out can be compared whole with that
    // of a second run.
    EXPECT_NE(r.err.find("Nada borrado"), std::string::npos) << r.err;
    // Nothing changed: the same listing again, the same quotations.
    EXPECT_EQ(run("delete-order 00000001").out, r.out);
    EXPECT_EQ(run("quotations").out, before);
}

TEST_F(DeleteOrderCliTest, withYesDeletesTheOrder)
{
    Result r = run("delete-order 00000001 --yes");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Orden de Compra 00000001 borrada"), std::string::npos) << r.out;
    // The second run shows that the order is really gone.
    Result again = run("delete-order 00000001 --yes");
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("No existe la Orden de Compra 00000001"), std::string::npos) << again.err;
}

TEST_F(DeleteOrderCliTest, refusesAnOrderWithGoodsReceived)
{
    // The demo's order 00000002 has received quantities.
    Result r = run("delete-order 00000002 --yes");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("tiene cantidades recibidas"), std::string::npos) << r.err;
    // The refusal comes without --yes too, where nothing would have been deleted anyway.
    EXPECT_EQ(run("delete-order 00000002").code, 1);
}

TEST_F(DeleteOrderCliTest, needsOneNumber)
{
    // No number and two numbers are both wrong usage, kept apart from a refused order by the code
    // 2.
    EXPECT_EQ(run("delete-order").code, 2);
    EXPECT_EQ(run("delete-order 1 2").code, 2);
}

} // namespace
