// travo-batch delete-order as a user runs it, on the demo company in a
// temporary SQLite file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

class DeleteOrderCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("travo-delete-order-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        db_ = "--db sqlite:" + (dir_ / "demo.db").string();
        Result r = run("init --demo");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    void TearDown() override { fs::remove_all(dir_); }

    Result run(const std::string &args)
    {
        const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        const std::string cmd = std::string(TRAVO_BATCH_EXE) + " " + db_ + " " + args + " >" + out.string() +
                                " 2>" + err.string() + " </dev/null";
        Result r;
        const int status = std::system(cmd.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read(out);
        r.err = read(err);
        return r;
    }
    static std::string read(const fs::path &p)
    {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string db_;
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
    EXPECT_EQ(run("delete-order 00000002").code, 1);
}

TEST_F(DeleteOrderCliTest, needsOneNumber)
{
    EXPECT_EQ(run("delete-order").code, 2);
    EXPECT_EQ(run("delete-order 1 2").code, 2);
}

} // namespace
