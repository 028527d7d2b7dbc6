/*
 * Provides what the frame tests need to run a procedure without real security: scripted answers, a
 * small window and a session ready to use. FrameFixture gives the module a factory that builds a
 * forwarding object for each request, all of them leading to the single FakeSecurity that the test
 * sets up and inspects. The answers must be set before the procedure asks, and the record of calls
 * grows until the test ends. SampleProcedure counts its own life-cycle calls, so a test can check
 * that tables opened were also closed.
 */
#pragma once
// A procedure with a few controls and a security whose answers the test
// sets, recording what the frame asked.

#include "host/security/Security.h"
#include "host/session/Session.h"
#include "platform/ui/ScriptedSeams.h"
#include "travo/frame/Module.h"
#include "travo/frame/Procedure.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <map>
#include <string>
#include <vector>

namespace frametest {

struct FakeSecurity : host::Security {
    struct Asked {
        std::string op;
        std::vector<std::string> args;
    };
    // Answers.
    bool allow = true;
    // Answers for the procedure ZUL045 alone, so a test can allow the procedure under test and
    // still refuse the security window, or the other way round.
    bool allowZul045 = true;
    // In the order A_ADI, A_MOD, A_BOR, A_VERONLY, as O_VERIFI() copies them into the session.
    uint8_t rights[4] = {0, 0, 0, 0};
    std::string procedureRights = "1";
    // The name must match the one asked for exactly, including case. A control that is not listed
    // gets two blanks.
    std::map<std::string, std::string> controlRights;   // control name -> answer
    // Record.
    std::vector<Asked> asked;
    // Holds the names from the latest ZUL045() call only, while zul045Calls counts them all.
    std::vector<std::string> zul045Controls;
    int zul045Calls = 0;
    // Not owned. While it is null, O_VERIFI() still answers but writes no rights.
    host::Session *session = nullptr;

    bool O_VERIFI(std::string_view user, std::string_view app, std::string_view proc) override
    {
        asked.push_back({"O_VERIFI", {std::string(user), std::string(app), std::string(proc)}});
        bool ok = proc == "ZUL045" ? allowZul045 : allow;
        // Rights are written only for a granted procedure. After a refusal, or a question about
        // ZUL045, the session keeps the rights it had.
        if (ok && session && proc != "ZUL045") {
            session->ZUL.A_ADI = rights[0];
            session->ZUL.A_MOD = rights[1];
            session->ZUL.A_BOR = rights[2];
            session->ZUL.A_VERONLY = rights[3];
        }
        return ok;
    }
    std::string LEERSPR(std::string_view app, std::string_view proc) override
    {
        asked.push_back({"LEERSPR", {std::string(app), std::string(proc)}});
        return procedureRights;
    }
    std::string LEERSCC(std::string_view app, std::string_view proc, std::string_view control, std::string_view group,
                        uint8_t mode) override
    {
        // The mode is recorded as decimal digits: to_string() takes the uint8_t as a number, so 2
        // becomes "2" and not a control character.
        asked.push_back({"LEERSCC", {std::string(app), std::string(proc), std::string(control), std::string(group),
                                     std::to_string(mode)}});
        auto it = controlRights.find(std::string(control));
        return it == controlRights.end() ? "  " : it->second;
    }
    // This answer and the one below are blank strings of fixed length, and neither call is added
    // to the record.
    std::string LEERSFL(std::string_view) override { return std::string(21, ' '); }
    std::string LEERSFC(std::string_view, std::string_view, std::string_view) override { return std::string(25, ' '); }
    void O_TRAERTF(std::string_view doc, std::string_view app, std::string_view module, std::string_view proc) override
    {
        asked.push_back({"O_TRAERTF", {std::string(doc), std::string(app), std::string(module), std::string(proc)}});
    }
    void ZUL045(const host::ControlQueue &controls, const host::FieldQueue &) override
    {
        ++zul045Calls;
        zul045Controls.clear();
        for (const auto &c : controls)
            zul045Controls.push_back(c.NOMBRECONTROL.clipped());
    }
    int count(const std::string &op) const
    {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of recorded calls with that name.
        for (const Asked &a : asked)
            n += a.op == op;
        return n;
    }
};

// Controls: "?LOC:DEBUG" check box, "?Button4", "?Button5", "?Close".
class SampleProcedure : public travo::Procedure {
public:
    SampleProcedure(host::Session &s, travo::Module &m, std::string name = "travo:WinGenOCP")
        : travo::Procedure(s, m, std::move(name))
    {
    }
    uint8_t DEBUG = 0;
    int tablesOpened = 0, tablesClosed = 0, prepared = 0;
    // Makes prepare() return false. The call is counted all the same, so a test can tell a refusal
    // from a prepare() that was not reached.
    bool refuseToOpen = false;
    // The first name is in lower case while the window creates "?LOC:DEBUG", so matching the two
    // depends on the frame ignoring case.
    std::vector<std::string> secured = {"?loc:debug", "?Close", "?Button4", "?Button5"};

protected:
    bool openTables() override { ++tablesOpened; return true; }
    void closeTables() override { ++tablesClosed; }
    void buildWindow() override
    {
        window().setWindowTitle("Generacion de Ordenes de Compra");
        auto *row = new QHBoxLayout(&window());
        addCheck(row, "Debug", "?LOC:DEBUG", DEBUG);
        addButton(row, "Aceptar", "?Button4");
        addButton(row, "Otro", "?Button5");
        addButton(row, "Salir", "?Close");
    }
    bool prepare() override { ++prepared; return !refuseToOpen; }
    std::vector<std::string> securedControls() const override { return secured; }
};

// A session on an empty in-memory database and a module whose security is
// a FakeSecurity.
class FrameFixture {
public:
    FrameFixture()
        : session(db::Connection::open(":memory:"))
    {
        module.setSeams(&seams);
        // The lambda keeps the fixture's address, so the fixture must stay where it is and outlive
        // its procedures. The fake learns its session only when the factory runs.
        module.setSecurityFactory([this](host::Session &s, ui::Seams &) {
            auto f = std::make_unique<ForwardingSecurity>(security);
            security.session = &s;
            return f;
        });
        session.ZUL.USUARIO = "PEDRO";
        session.ZUL.APLICACION = "COMPRAS";
        session.ZUL.GRUPO = "COMP";
        session.ZUL.CNFOPCION = "2.1   ";
    }

    // The procedures keep the security object; this one forwards to the
    // fixture's, so the test sees every call.
    struct ForwardingSecurity : host::Security {
        // Holds a reference and owns nothing. A procedure may destroy its forwarder while the
        // answers and the record live on in the fixture.
        explicit ForwardingSecurity(FakeSecurity &f) : f(f) {}
        FakeSecurity &f;
        bool O_VERIFI(std::string_view a, std::string_view b, std::string_view c) override { return f.O_VERIFI(a, b, c); }
        std::string LEERSPR(std::string_view a, std::string_view b) override { return f.LEERSPR(a, b); }
        std::string LEERSCC(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                            uint8_t e) override { return f.LEERSCC(a, b, c, d, e); }
        std::string LEERSFL(std::string_view a) override { return f.LEERSFL(a); }
        std::string LEERSFC(std::string_view a, std::string_view b, std::string_view c) override { return f.LEERSFC(a, b, c); }
        void O_TRAERTF(std::string_view a, std::string_view b, std::string_view c, std::string_view d) override { f.O_TRAERTF(a, b, c, d); }
        void ZUL045(const host::ControlQueue &a, const host::FieldQueue &b) override { f.ZUL045(a, b); }
    };

    // Members are destroyed in reverse order, so session and module go before the security and the
    // seams that the module was told to use. Keep these two first.
    ui::ScriptedSeams seams;
    FakeSecurity security;
    travo::Module module{""};   // no INI file: nothing in the current folder
    host::Session session;
};

} // namespace frametest
