// The library as the host sees it: symbols found by name with dlsym.
#include "host/session/Session.h"
#include "platform/ui/ErrorManager.h"
#include "platform/ui/Ini.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/frame/Exports.h"
#include "travo/frame/Module.h"
#include "travo/frame/Procedure.h"
#include "travo/frame/Registry.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// Exercises the library from two sides: through a dlopen handle whose entry points are looked up
// by name, and through direct calls on the travo classes. The fixture opens the handle before each
// test and closes it afterwards, so a pointer obtained from sym() must not outlive its test. The
// tests walk the export table by index, tie each name to its symbol and title, and then hold the
// table against the procedure registry.
class ModuleExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves undefined functions at load time, so a missing one fails here with a
        // dlerror text and not at some later call.
        lib = dlopen("libtravo.so", RTLD_NOW);
        ASSERT_NE(lib, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown runs even when the ASSERT in SetUp failed, and the handle is then null.
        if (lib)
            dlclose(lib);
    }
    template <class F>
    F sym(const char *name)
    {
        // An unknown name gives null, hence the ASSERT_TRUE over the pointers before the first
        // call. Nothing checks F against the real signature; the caller has to get it right.
        return reinterpret_cast<F>(dlsym(lib, name));
    }
    void *lib = nullptr;
};

TEST_F(ModuleExports, nameTableMapsEveryExportToItsSymbol)
{
    auto count = sym<int (*)()>("TRAVO_EXPORT_COUNT");
    auto name = sym<const char *(*)(int)>("TRAVO_EXPORT_NAME");
    auto symbol = sym<const char *(*)(const char *)>("TRAVO_EXPORT_SYMBOL");
    ASSERT_TRUE(count && name && symbol);
    EXPECT_EQ(count(), 23);   // 20 procedures, COT810, INIT, KILL
    std::set<std::string> names;
    for (int i = 0; i < count(); ++i) {
        const char *s = symbol(name(i));
        ASSERT_NE(s, nullptr) << name(i);
        EXPECT_NE(dlsym(lib, s), nullptr) << s;
        names.insert(name(i));
    }
    EXPECT_TRUE(names.count("TRAVO:BRWCTZADJ"));
    EXPECT_TRUE(names.count("TRAVO:WINRPTCTZFMTO"));
    EXPECT_TRUE(names.count("COT810"));
    // The mixed-case spelling finds the row listed as TRAVO:BRWCTZADJ, so the lookup ignores case.
    EXPECT_STREQ(symbol("TRAVO:BrwCTZadj"), "TRAVO_BRWCTZADJ");
    EXPECT_EQ(symbol("TRAVO:NADA"), nullptr);
    // With 23 rows the valid indexes are 0 to 22; one past the end yields null.
    EXPECT_EQ(name(99), nullptr);
}

TEST_F(ModuleExports, entriesRunInTheGivenSessionAndInitIsIgnoredTheSecondTime)
{
    auto init = sym<void (*)(ui::ErrorManager *, ui::Ini *)>("TRAVO_INIT");
    auto kill = sym<void (*)()>("TRAVO_KILL");
    auto setSeams = sym<void (*)(ui::Seams *)>("TRAVO_SETSEAMS");
    auto cot810 = sym<void (*)()>("COT810");
    auto anyProcedure = sym<void (*)(host::Session *)>("TRAVO_SLCOCPREV");
    ASSERT_TRUE(init && kill && setSeams && cot810 && anyProcedure);

    ui::ScriptedSeams seams;
    setSeams(&seams);
    ui::ErrorManager hostErrors(&seams);
    init(&hostErrors, nullptr);
    init(nullptr, nullptr);
    cot810();
    anyProcedure(nullptr);   // no session: nothing happens
    EXPECT_TRUE(seams.calls.empty());
    kill();
    kill();
    setSeams(nullptr);
}

TEST_F(ModuleExports, theModuleListsItsProceduresWithTheirTitles)
{
    auto count = sym<int (*)()>("TRAVO_EXPORT_COUNT");
    auto name = sym<const char *(*)(int)>("TRAVO_EXPORT_NAME");
    auto procedure = sym<const char *(*)(int)>("TRAVO_EXPORT_PROCEDURE");
    auto title = sym<const char *(*)(int)>("TRAVO_EXPORT_TITLE");
    auto called = sym<int (*)(int)>("TRAVO_EXPORT_CALLED");
    ASSERT_TRUE(count && name && procedure && title && called);
    // Counting the matches keeps the loop from passing when neither name is in the table.
    int found = 0;
    for (int i = 0; i < count(); ++i) {
        if (std::string(name(i)) == "TRAVO:BRWCTZADJ") {
            ++found;
            EXPECT_STREQ(procedure(i), "BrwCTZadj");
            EXPECT_STREQ(title(i), "Adjudicación de Cotizaciones");
            EXPECT_EQ(called(i), 0);
        }
        if (std::string(name(i)) == "TRAVO:FRMCTZC") {
            ++found;
            EXPECT_STREQ(title(i), "Respuesta a Costos de Cotizacion");
            EXPECT_EQ(called(i), 1);
        }
    }
    EXPECT_EQ(found, 2);
    EXPECT_EQ(procedure(99), nullptr);

    // Every procedure class the module registers is one of its exports.
    for (const std::string &registered : travo::ProcedureRegistry::global().names()) {
        bool listed = false;
        for (std::size_t i = 0; i < travo::exportCount(); ++i)
            listed = listed || travo::ProcedureRegistry::key(travo::exports()[i].procedure) == travo::ProcedureRegistry::key(registered);
        EXPECT_TRUE(listed) << registered << " is registered but not in travo/frame/Exports.h";
    }
}

// Each procedure class gets the security name of its own row when built
// (here by the registry, as the module runs it).
TEST_F(ModuleExports, eachProcedureTakesTheSecurityNameOfItsRow)
{
    host::Session session(db::Connection::open(":memory:"));
    travo::Module module;
    ui::ScriptedSeams seams;
    module.setSeams(&seams);
    int procedures = 0;
    for (std::size_t i = 0; i < travo::exportCount(); ++i) {
        const travo::Export &e = travo::exports()[i];
        // Rows without a security name are not built. The count of 20 after the loop stops this
        // skip from hiding a procedure whose name was lost.
        if (!*e.security)
            continue;
        ++procedures;
        SCOPED_TRACE(e.procedure);
        const travo::ProcedureRegistry::Factory *factory = travo::ProcedureRegistry::global().find(e.procedure);
        ASSERT_NE(factory, nullptr) << "no class registered for the export";
        std::unique_ptr<travo::Procedure> p = (*factory)(session, module);
        EXPECT_EQ(p->securityName(), e.security);
        // Compares addresses: exportOf must hand back the table's own row, which also rules out
        // two rows for one procedure.
        EXPECT_EQ(&travo::exportOf(e.procedure), &e);
    }
    EXPECT_EQ(procedures, 20);
    EXPECT_THROW(travo::exportOf("COT810"), std::logic_error);
    EXPECT_THROW(travo::exportOf("WinGenOcp"), std::logic_error);
    // seams is declared after module and destroyed before it, so the pointer is withdrawn while
    // both still exist.
    module.setSeams(nullptr);
}

} // namespace
