#include "host/app/Exports.h"

#include "platform/text/Text.h"

namespace host {

const std::vector<ExportedProcedure> &exportedProcedures()
{
    static const std::vector<ExportedProcedure> all = {
        {"TRAVO:SLCCTZASG", "SlcCTZasg", "Consultar Asignación de Cotizaciones", false},
        {"TRAVO:WINCTZADJ", "WinCTZadj", "Confirmar Adjudicación de Items de Cotización", true},
        {"TRAVO:BRWCTZADJ", "BrwCTZadj", "Adjudicación de Cotizaciones", false},
        {"TRAVO:SLCCTZST", "SlcCTZst", "Cotizaciones", false},
        {"TRAVO:WINRPTCTZEV", "WinRptCTZev", "Evaluación de Cotizaciones", false},
        {"TRAVO:RPTCTZEV", "RptCTZev", "Reporte de Evaluación de Cotizaciones", true},
        {"TRAVO:FRMQCLCTZ", "FrmQCLCTZ", "Asignar Clasificacion", true},
        {"TRAVO:WINCLACTZ", "winclaCTZ", "Seleccion de Campos de Clasificacion para Impresion de Cotizaciones", true},
        {"TRAVO:WINGENOCP", "WinGenOCP", "Generacion de Ordenes de Compra", false},
        {"TRAVO:WINRPTCTZFMTO", "WinRptCTZfmto", "Impresión de Cotizaciones", false},
        {"TRAVO:RPTCTZ", "rptCTZ", "Reporte de Cotizaciones", true},
        {"TRAVO:SLCOCPREV", "SlcOCPrev", "Revision de Ordenes de Compra Generadas", false},
        {"TRAVO:FRMCTZIRPT", "FrmCTZIrpt", "Respuesta de Items de Cotizacion", true},
        {"TRAVO:BRWCTZRPT", "BrwCTZrpt", "Respuestas a Cotizaciones", false},
        {"TRAVO:FRMCTZRPT", "FrmCTZrpt", "Respuestas a Cotizaciones", true},
        {"TRAVO:FRMCTZC", "FrmCTZC", "Respuesta a Costos de Cotizacion", true},
        {"COT810", "COT810", "COT810", true},
    };
    return all;
}

std::string entryName(std::string_view exportName)
{
    std::string s(exportName);
    for (char &c : s)
        if (c == ':')
            c = '_';
    return text::upper(s);
}

const ExportedProcedure *findExport(std::string_view name)
{
    const std::string wanted = entryName(text::clip(name));
    for (const auto &p : exportedProcedures()) {
        if (wanted == entryName(p.exportName) || wanted == text::upper(p.procedure))
            return &p;
    }
    return nullptr;
}

} // namespace host
