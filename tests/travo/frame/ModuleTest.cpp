/*
 * Checks a travo::Module on its own: which error manager and Ini it uses around init, how init and
 * kill reach its siblings, and how its shared strings and host lookups behave. The sibling list is
 * replaced by recorders, so order and arguments can be read back from a log. The remaining tests
 * cover the registry's name keys, the answer for a procedure nobody built, and a call that must
 * leave the session as it was.
 */
#include "FrameFixture.h"

#include "travo/frame/Cot810.h"
#include "travo/frame/Registry.h"

#include <gtest/gtest.h>

namespace {

using frametest::FrameFixture;

// Only init adds to args, while both init and kill add to calls, so after a full cycle calls holds
// 12 entries and args 6.
struct SiblingLog {
    std::vector<std::string> calls;
    std::vector<std::pair<ui::ErrorManager *, ui::Ini *>> args;
};

// The closures keep a reference to the log, so it must outlive every init and kill; the name is
// copied because the loop variable changes.
void installSiblings(travo::Module &m, SiblingLog &log)
{
    // The counts of 6 and 12 below hold only if no default sibling stays in the list.
    m.siblings().clear();
    for (std::string name : {"lookups", "data", "sql", "vias", "payments", "templates"})
        m.siblings().push_back({name,
                                [&log, name](ui::ErrorManager *e, ui::Ini *i) {
                                    log.calls.push_back("init " + name);
                                    log.args.emplace_back(e, i);
                                },
                                [&log, name] { log.calls.push_back("kill " + name); }});
}

TEST(Module, initTakesTheHostsManagersOnceAndHandsArgumentsOnAsReceived)
{
    travo::Module m("none.ini");
    SiblingLog log;
    installSiblings(m, log);
    EXPECT_EQ(&m.errors(), &m.ownErrors());
    EXPECT_EQ(&m.ini(), &m.ownIni());
    EXPECT_EQ(m.ini().path(), "none.ini");

    ui::ErrorManager hostErrors;
    ui::Ini hostIni;
    EXPECT_TRUE(m.init(&hostErrors, &hostIni));
    // Addresses are compared because the module must use the host's own objects, not copies of
    // them.
    EXPECT_EQ(&m.errors(), &hostErrors);
    EXPECT_EQ(&m.ini(), &hostIni);
    ASSERT_EQ(log.calls.size(), 6u);
    EXPECT_EQ(log.calls.front(), "init lookups");
    EXPECT_EQ(log.calls.back(), "init templates");

    // A second call does nothing.
    ui::ErrorManager other;
    EXPECT_FALSE(m.init(&other, nullptr));
    EXPECT_EQ(&m.errors(), &hostErrors);
    EXPECT_EQ(log.calls.size(), 6u);

    EXPECT_TRUE(m.kill());
    EXPECT_FALSE(m.kill());
    ASSERT_EQ(log.calls.size(), 12u);
    // Siblings are killed in the order they were started, not in reverse.
    EXPECT_EQ(log.calls[6], "kill lookups");
    EXPECT_EQ(log.calls[11], "kill templates");
}

TEST(Module, initWithNullReferencesKeepsItsOwnButPassesTheNulls)
{
    travo::Module m;
    SiblingLog log;
    installSiblings(m, log);
    EXPECT_TRUE(m.init(nullptr, nullptr));
    EXPECT_EQ(&m.errors(), &m.ownErrors());
    EXPECT_EQ(m.ini().path(), "TRAVO.INI");
    ASSERT_EQ(log.args.size(), 6u);
    // The siblings get the nulls as they came, not the module's own managers in their place.
    for (auto &[e, i] : log.args) {
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(i, nullptr);
    }
}

TEST(Module, moduleWideValuesAreClearedAtLoadAndShared)
{
    travo::Module m;
    EXPECT_TRUE(m.STATUS.empty());
    EXPECT_TRUE(m.MODOADJ.empty());
    EXPECT_EQ(m.TIPIMPR, 0);
    m.STATUS = "4";
    m.MODOADJ = "G";
    EXPECT_EQ(m.STATUS, "4");
    // 25 characters go in and 20 stay, since a CSTRING counts its closing zero in its declared
    // size.
    m.STATUS = "0123456789012345678901234";
    EXPECT_EQ(m.STATUS.str().size(), 20u);   // CSTRING(21)
}

TEST(Module, hostLookupsAreFoundWhateverTheCase)
{
    travo::Module m;
    EXPECT_NE(m.hostLookup("brwvia"), nullptr);    // the host's own lookups by default
    EXPECT_NE(m.hostLookup("SLCIPFCT"), nullptr);
    EXPECT_EQ(m.hostLookup("NOPE"), nullptr);
}

TEST(Registry, keysIgnoreCaseAndTheModulePrefix)
{
    EXPECT_EQ(travo::ProcedureRegistry::key("TRAVO:BrwCTZadj"), "BRWCTZADJ");
    EXPECT_EQ(travo::ProcedureRegistry::key("travo:WinGenOCP"), "WINGENOCP");
    EXPECT_EQ(travo::ProcedureRegistry::key("brwctzadj"), "BRWCTZADJ");
}

TEST(Registry, anUnbuiltProcedureSaysSoAndCancels)
{
    FrameFixture f;
    f.session.GlobalResponse = 1;
    EXPECT_EQ(travo::runProcedure("TRAVO:NOTBUILT", f.session, f.module), ui::RequestCancelled);
    EXPECT_EQ(f.session.GlobalResponse, ui::RequestCancelled);
    ASSERT_EQ(f.seams.messages.size(), 1u);
    EXPECT_NE(f.seams.messages[0].text.find("Procedimiento no disponible todavía"), std::string::npos);
}

TEST(Cot810, changesNothing)
{
    FrameFixture f;
    f.session.GlobalRequest = 2;
    // Values other than the defaults, so that a reset would show as well as an overwrite.
    f.session.GLO.FILTRADO = "x";
    travo::COT810();
    EXPECT_EQ(f.session.GlobalRequest, 2);
    EXPECT_EQ(f.session.GLO.FILTRADO, "x");
}

} // namespace
