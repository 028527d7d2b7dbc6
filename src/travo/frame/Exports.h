#pragma once
// The module's exported procedures: the one list of them.
//
// Each row: the export (behind "TRAVO:"; the C entry is TRAVO_<EXPORT>), the
// procedure (the class registered with TRAVO_REGISTER_PROCEDURE), the title
// the host's menu shows, and whether the procedure is normally opened from
// another procedure (Called) or started from the menu (Menu).
// The C entries and the name table of libtravo.so (module.cpp), and through
// them the host's menu, come from this list. A procedure is added with one
// row here; its class registers itself beside its definition.

#include <cstddef>

#define TRAVO_EXPORTS(X)                                                                                     \
    X(SLCCTZASG, SlcCTZasg, "Consultar Asignación de Cotizaciones", Menu)                                   \
    X(WINCTZADJ, WinCTZadj, "Confirmar Adjudicación de Items de Cotización", Called)                        \
    X(BRWCTZADJ, BrwCTZadj, "Adjudicación de Cotizaciones", Menu)                                           \
    X(SLCCTZST, SlcCTZst, "Cotizaciones", Menu)                                                             \
    X(WINRPTCTZEV, WinRptCTZev, "Evaluación de Cotizaciones", Menu)                                         \
    X(RPTCTZEV, RptCTZev, "Reporte de Evaluación de Cotizaciones", Called)                                  \
    X(FRMQCLCTZ, FrmQCLCTZ, "Asignar Clasificacion", Called)                                                \
    X(WINCLACTZ, winclaCTZ, "Seleccion de Campos de Clasificacion para Impresion de Cotizaciones", Called)  \
    X(WINGENOCP, WinGenOCP, "Generacion de Ordenes de Compra", Menu)                                        \
    X(WINRPTCTZFMTO, WinRptCTZfmto, "Impresión de Cotizaciones", Menu)                                      \
    X(RPTCTZ, rptCTZ, "Reporte de Cotizaciones", Called)                                                    \
    X(SLCOCPREV, SlcOCPrev, "Revision de Ordenes de Compra Generadas", Menu)                                \
    X(FRMCTZIRPT, FrmCTZIrpt, "Respuesta de Items de Cotizacion", Called)                                   \
    X(BRWCTZRPT, BrwCTZrpt, "Respuestas a Cotizaciones", Menu)                                              \
    X(FRMCTZRPT, FrmCTZrpt, "Respuestas a Cotizaciones", Called)                                            \
    X(FRMCTZC, FrmCTZC, "Respuesta a Costos de Cotizacion", Called)

namespace travo {

struct Export {
    const char *name;        // "TRAVO:BRWCTZADJ", "COT810"
    const char *symbol;      // "TRAVO_BRWCTZADJ"
    const char *procedure;   // "BrwCTZadj"
    const char *title;
    bool called;             // normally opened from another procedure
};

// Every procedure export in the module's order, COT810 last.
const Export *exports();
std::size_t exportCount();
// Null when `name` ("TRAVO:BRWCTZADJ", case-insensitive) is not exported.
const Export *findExport(const char *name);

} // namespace travo
