#include "travo/batch/Command.h"

#include "platform/ui/Request.h"
#include "travo/comparison/WinCTZcmp.h"

#include <algorithm>
#include <set>

namespace travo::batch {

namespace {

using C = RoadControl;

// A window opened from the menu (or called without a request) in which the
// command uses no control.
RoadWindow window(std::string procedure)
{
    RoadWindow w;
    w.procedure = std::move(procedure);
    return w;
}

// The criteria window and its row form, when a command takes --criteria:
// "Indicar Clasificacion", the bounds and "Aceptar" of each row, then the
// list's "Aceptar".
void addCriteria(WindowRoad &road, Args &args)
{
    if (!args.value("--criteria"))
        return;
    road.push_back({"winclaCTZ", ui::Request::Select, FormRight::None,
                    FormRight::None, {C{"?Button2", "Indicar Clasificacion"}, C{"?Button3", "Aceptar"}}});
    road.push_back({"FrmQCLCTZ", ui::Request::Change, FormRight::None,
                    FormRight::None, {C{"?QCL:DESDE", ""}, C{"?QCL:HASTA", ""}, C{"?Button2", "Aceptar"}}});
}

// The commands that only read. delete-order reads unless told --yes, and
// rates unless told set or delete; compare writes only with --award-best;
// each checks for itself.
const std::set<std::string> kReadingCommands = {"assignments", "compare", "delete-order", "quotations", "rates",
                                                "status"};
// Reading commands that may write, and so read where they would write.
const std::set<std::string> kPrimaryOnly = {"compare", "delete-order", "rates"};

} // namespace

bool commandWrites(const std::string &command) { return kReadingCommands.count(command) == 0; }

bool commandQueries(const std::string &command) { return kPrimaryOnly.count(command) == 0 && !commandWrites(command); }

WindowRoad ratesFormRoad(bool change)
{
    if (change)
        return {{"BrwTasa", 0, FormRight::None, FormRight::Change, {C{"?Change", "Cambiar"}}},
                {"FrmTasa", ui::Request::Change, FormRight::Change, FormRight::None,
                 {C{"?TRAVO_TASA:TASA", ""}, C{"?OK", "Aceptar"}}}};
    return {{"BrwTasa", 0, FormRight::None, FormRight::Add, {C{"?Insert", "Insertar"}}},
            {"FrmTasa", ui::Request::Insert, FormRight::Add, FormRight::None,
             {C{"?TRAVO_TASA:MONEDA", ""}, C{"?TRAVO_TASA:DESDE", ""}, C{"?TRAVO_TASA:TASA", ""}, C{"?OK", "Aceptar"}}}};
}

// The windows each command stands for, and what it does in them. A new
// command that reads or writes module data adds its road here.
std::optional<WindowRoad> commandRoad(const std::string &command, Args args)
{
    if (command == "set-password")
        return WindowRoad{};
    if (command == "quotations" || command == "status")
        return WindowRoad{window("SlcCTZst")};
    if (command == "assignments")
        return WindowRoad{window("SlcCTZasg")};
    if (command == "delete-order")
        return WindowRoad{{"SlcOCPrev", 0, FormRight::None, FormRight::None, {C{"?Button4", "Borrar"}}}};
    if (command == "generate-orders") {
        WindowRoad road{window("WinGenOCP")};
        if (args.flag("--trace"))
            road[0].controls.push_back(C{"?loc:debug", ""});
        road[0].controls.push_back(C{"?Button4", "Aceptar"});
        addCriteria(road, args);
        return road;
    }
    if (command == "award") {
        const bool item = args.value("--item").has_value();
        return WindowRoad{{"BrwCTZadj", 0, FormRight::None, FormRight::None,
                           {item ? C{"?Button4", "Adjudicación por Item"} : C{"?Button5", "Adjudicacion Global"}}},
                          {"WinCTZadj", 0, FormRight::None, FormRight::None, {C{"?Button2", "Aceptar"}}}};
    }
    if (command == "compare") {
        // The comparison's range or criteria, its "Elegir lo mejor" and
        // "Adjudicar" (named as the window names them), then the award confirmation's "Aceptar", whose rights
        // the award takes.
        WindowRoad road{window("WinCTZcmp")};
        auto button = [](const char *control, std::string text) {
            text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
            return C{control, text};
        };
        if (args.value("--from") || args.value("--to"))
            road[0].controls = {C{"?LOC:DESDE", ""}, C{"?LOC:HASTA", ""}, button("?Button1", WinCTZcmp::kCompareText)};
        addCriteria(road, args);
        const bool award = args.flag("--award-best");
        if (award || args.flag("--best"))
            road[0].controls.push_back(button("?Button2", WinCTZcmp::kBestText));
        if (args.value("--xlsx"))
            road[0].controls.push_back(button("?Button4", WinCTZcmp::kExcelText));
        if (args.value("--pdf"))
            road[0].controls.push_back(button("?Button5", WinCTZcmp::kPdfText));
        if (award) {
            road[0].controls.push_back(button("?Button3", WinCTZcmp::kAwardText));
            road.push_back({"WinCTZadj", 0, FormRight::None, FormRight::None, {C{"?Button2", "Aceptar"}}});
        }
        return road;
    }
    if (command == "answer") {
        if (args.value("--from-sheet")) {
            // The import's window, then the sheet answers items and adds cost
            // lines: both forms' rights.
            RoadWindow items{"FrmCTZIrpt", ui::Request::Change, FormRight::Change, FormRight::None, {}};
            for (const char *control : {"?CTZI:Q_OFRECIDA", "?CTZI:UND_OFR", "?CTZI:PCIO_UNT_OFR", "?CTZI:MONEDA_OFR",
                                        "?CTZI:DIAS_ENTR", "?CTZI:N_BULTOS", "?CTZI:KG_BRUTOS", "?CTZI:KG_NETOS"})
                items.controls.push_back(C{control, ""});
            items.controls.push_back(C{"?OK", "Aceptar"});
            return WindowRoad{{"BrwCTZrpt", 0, FormRight::None, FormRight::Add,
                               {C{"?Importar", "Importar respuesta"}, C{"?Button4", "Respuesta"},
                                C{"?Insert", "Insertar"}}},
                              {"WinCTZimp", ui::Request::Change, FormRight::Change, FormRight::None,
                               {C{"?OK", "Aceptar"}}},
                              items,
                              {"FrmCTZC", ui::Request::Insert, FormRight::Add, FormRight::None,
                               {C{"?CTZC:IMPUTACION", ""}, C{"?CTZC:COSTO", ""}, C{"?OK", "Aceptar"}}}};
        }
        if (args.value("--item")) {
            RoadWindow form{"FrmCTZIrpt", ui::Request::Change, FormRight::Change, FormRight::None,
                            {C{"?CTZI:Q_OFRECIDA", ""}, C{"?CTZI:PCIO_UNT_OFR", ""}}};
            for (auto [option, control] : {std::pair{"--unit", "?CTZI:UND_OFR"}, std::pair{"--currency", "?CTZI:MONEDA_OFR"},
                                           std::pair{"--days", "?CTZI:DIAS_ENTR"}})
                if (args.value(option))
                    form.controls.push_back(C{control, ""});
            form.controls.push_back(C{"?OK", "Aceptar"});
            return WindowRoad{{"BrwCTZrpt", 0, FormRight::None, FormRight::None, {C{"?Button4", "Respuesta"}}}, form};
        }
        if (args.value("--cost"))
            return WindowRoad{{"BrwCTZrpt", 0, FormRight::None, FormRight::Add, {C{"?Insert", "Insertar"}}},
                              {"FrmCTZC", ui::Request::Insert, FormRight::Add, FormRight::None,
                               {C{"?CTZC:IMPUTACION", ""}, C{"?CTZC:COSTO", ""}, C{"?OK", "Aceptar"}}}};
        return WindowRoad{{"BrwCTZrpt", 0, FormRight::None, FormRight::None, {C{"?Button5", "Respuesta"}}},
                          {"FrmCTZrpt", ui::Request::Change, FormRight::Change, FormRight::None,
                           {C{"?CTZ:F_RESPUESTA", ""}, C{"?OK", "Aceptar"}}}};
    }
    if (command == "evaluate") {
        WindowRoad road{window("WinRptCTZev")};
        if (args.value("--from"))
            road[0].controls.push_back(C{"?glo:Nro_d", ""});
        if (args.value("--to"))
            road[0].controls.push_back(C{"?glo:nro_h", ""});
        road[0].controls.push_back(C{"?Button4", "Aceptar"});
        addCriteria(road, args);
        road.push_back(window("RptCTZev"));
        return road;
    }
    // The reminders print the overdue requests again, as a reprint through
    // the module's report does.
    if (command == "remind")
        return WindowRoad{{"WinRptCTZfmto", 0, FormRight::None, FormRight::None, {C{"?Button4", "Aceptar"}}},
                          window("rptCTZ")};
    if (command == "print-requests") {
        WindowRoad road{window("WinRptCTZfmto")};
        const bool format = args.value("--format").has_value();
        if (format)
            road[0].controls.push_back(C{"?loc:formato", ""});
        road[0].controls.push_back(C{"?Button4", "Aceptar"});
        addCriteria(road, args);
        // A format library prints instead of the module's report.
        if (!format)
            road.push_back(window("rptCTZ"));
        return road;
    }
    if (command == "rates") {
        const std::vector<std::string> words = args.positionals();
        // A rate added or changed: the form's road is ratesFormRoad, once
        // the command knows which.
        if (!words.empty() && words[0] == "delete")
            return WindowRoad{{"BrwTasa", 0, FormRight::None, FormRight::Delete, {C{"?Delete", "Borrar"}}},
                              {"FrmTasa", ui::Request::Delete, FormRight::Delete, FormRight::None, {}}};
        return WindowRoad{window("BrwTasa")};
    }
    return std::nullopt;
}

int CommandContext::usage(const std::string &text) const
{
    err << "travo-batch: " << text << std::endl;
    return kUsage;
}

bool CommandContext::refuseReadOnly(const std::string &what) const
{
    if (!session.db().readOnly())
        return false;
    err << "travo-batch: " << db::Connection::kReadOnlyText << ": " << what << std::endl;
    return true;
}

void CommandContext::say(const std::string &caption, const std::string &text) const
{
    err << caption << ": " << text << std::endl;
}

CommandRegistry &CommandRegistry::instance()
{
    // Built on the first call, so static RegisterCommand objects can add to it whatever order
    // their files are initialised in.
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::add(CommandInfo info)
{
    // Inserts in name order: evaluate lands between award and status. A repeated name goes before
    // the earlier one, so find() returns the later registration.
    auto at = std::lower_bound(commands_.begin(), commands_.end(), info.name,
                               [](const CommandInfo &c, const std::string &n) { return c.name < n; });
    commands_.insert(at, std::move(info));
}

const CommandInfo *CommandRegistry::find(const std::string &name) const
{
    for (const CommandInfo &c : commands_)
        if (c.name == name)
            return &c;
    return nullptr;
}

} // namespace travo::batch
