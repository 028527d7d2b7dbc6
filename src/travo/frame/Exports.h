#pragma once
// The module's exported procedures: the one list of them.
//
// Each row: the export (behind "TRAVO:"; the C entry is TRAVO_<EXPORT>), the
// procedure (the class registered with TRAVO_REGISTER_PROCEDURE), its
// security name (the name its rights, help and control security are kept
// under, spelled as they are stored, case included: most begin "travo:",
// some "Travo:", one "TravO:"), the title the host's menu shows,
// whether the procedure is started from the menu (Menu), normally opened
// from another procedure (Called) or only ever by its caller, which hands
// it the row it works on (the award confirmation its quotation, the
// criterion form the criteria list's row), so that the host's menu leaves
// it out (Inner),
// and the step of a buyer's work it
// belongs to (the host's menu group: Imprimir, Responder, Evaluar,
// Adjudicar, Generar, Revisar, Consultar; Tablas for the tables kept
// beside them, the exchange rates).
// This is the one place a procedure's security name is written: its class
// gets its row from the registry (Procedure::securityName), the batch's
// commands, the reports' output and the demo's rights read it from here.
// The C entries and the name table of libtravo.so (module.cpp), and through
// them the host's menu, come from this list. A procedure is added with one
// row here; its class registers itself beside its definition.

#include <cstddef>
#include <string_view>

#define TRAVO_EXPORTS(X)                                                                                                      \
    X(SLCCTZASG, SlcCTZasg, "Travo:SlcCTZasg", "Consultar Asignación de Cotizaciones", Menu, "Consultar")                     \
    X(WINCTZADJ, WinCTZadj, "travo:WinCTZadj", "Confirmar Adjudicación de Items de Cotización", Inner, "Adjudicar")           \
    X(BRWCTZADJ, BrwCTZadj, "travo:BrwCTZadj", "Adjudicación de Cotizaciones", Menu, "Adjudicar")                             \
    X(WINCTZCMP, WinCTZcmp, "travo:WinCTZcmp", "Comparación de ofertas", Menu, "Adjudicar")                                   \
    X(SLCCTZST, SlcCTZst, "travo:SlcCTZst", "Cotizaciones", Menu, "Consultar")                                                \
    X(WINRPTCTZEV, WinRptCTZev, "travo:WinRptCTZev", "Evaluación de Cotizaciones", Menu, "Evaluar")                           \
    X(RPTCTZEV, RptCTZev, "travo:RptCTZev", "Reporte de Evaluación de Cotizaciones", Called, "Evaluar")                       \
    X(FRMQCLCTZ, FrmQCLCTZ, "travo:FrmQCLCTZ", "Asignar Clasificacion", Inner, "Imprimir")                                   \
    X(WINCLACTZ, winclaCTZ, "travo:winclaCTZ", "Seleccion de Campos de Clasificacion para Impresion de Cotizaciones", Called, "Imprimir") \
    X(WINGENOCP, WinGenOCP, "travo:WinGenOCP", "Generacion de Ordenes de Compra", Menu, "Generar")                            \
    X(WINRPTCTZFMTO, WinRptCTZfmto, "travo:WinRptCTZfmto", "Impresión de Cotizaciones", Menu, "Imprimir")                     \
    X(RPTCTZ, rptCTZ, "travo:rptCTZ", "Reporte de Cotizaciones", Called, "Imprimir")                                          \
    X(SLCOCPREV, SlcOCPrev, "Travo:SlcOCPrev", "Revision de Ordenes de Compra Generadas", Menu, "Revisar")                    \
    X(FRMCTZIRPT, FrmCTZIrpt, "travo:FrmCTZIrpt", "Respuesta de Items de Cotizacion", Called, "Responder")                    \
    X(BRWCTZRPT, BrwCTZrpt, "travo:BrwCTZrpt", "Respuestas a Cotizaciones", Menu, "Responder")                                \
    X(FRMCTZRPT, FrmCTZrpt, "travo:FrmCTZrpt", "Respuestas a Cotizaciones", Called, "Responder")                              \
    X(FRMCTZC, FrmCTZC, "TravO:FrmCTZC", "Respuesta a Costos de Cotizacion", Called, "Responder")                     \
    X(BRWTASA, BrwTasa, "travo:BrwTasa", "Tasas de Cambio", Menu, "Tablas")                                                  \
    X(FRMTASA, FrmTasa, "travo:FrmTasa", "Tasa de Cambio", Called, "Tablas")                                                 \
    X(WINCTZIMP, WinCTZimp, "travo:WinCTZimp", "Importar Respuesta de Cotizacion", Inner, "Responder")

namespace travo {

struct Export {
    const char *name;        // "TRAVO:BRWCTZADJ", "COT810"
    const char *symbol;      // "TRAVO_BRWCTZADJ"
    const char *procedure;   // "BrwCTZadj"
    const char *title;
    bool called;             // normally opened from another procedure
    bool inMenu;             // offered in the host's menu (false: only its caller opens it)
    const char *group;       // "Adjudicar"; empty for COT810
    const char *security;    // the name its rights are kept under; empty for COT810
};

// Every procedure export in the module's order, COT810 last.
const Export *exports();
std::size_t exportCount();
// Null when `name` ("TRAVO:BRWCTZADJ", case-insensitive) is not exported.
const Export *findExport(const char *name);
// The export of a procedure class ("WinGenOCP", as the class is spelled);
// throws std::logic_error for a class that is not exported.
const Export &exportOf(std::string_view procedure);

} // namespace travo
