/*
 * Prepares the session for the evaluation: the criteria queue, then the order and filter texts
 * that the report later compiles. The queue is the session's own, so changes here last after the
 * call, and appendViewFilter() works on it together with both texts.
 */
#include "travo/evaluation/EvaluationFilter.h"

#include "platform/text/Text.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/criteria/CriteriaText.h"

namespace travo {

std::string prepareEvaluationFilter(host::Session &session, text::CString<21> &status, bool useCriteria,
                                    std::string_view from, std::string_view to)
{
    CriteriaQueue &queue = session.GLO.QCL;
    if (!useCriteria) {
        queue.clear();
        host::QCLRow row;
        row.CLASIFICA = "NroCotizacion";
        row.CAMPO = "CTZ:NRO_CTZ";
        row.CNS = 1;
        row.DESDE = from;
        row.HASTA = to;
        row.CNSORDEN = 0;
        row.CLASIFORDEN = "NroCotizacion";
        row.MARCA = 0;
        queue.push_back(row);
    }
    // Kept before the change below, because the filter's comparison and the returned value both
    // need the original selector.
    const std::string saved = status.str();
    if (text::sameCode(status.str(), "All1"))
        status = "2";
    session.GLO.ORDEN = "ctz:COMPANIA,ctz:bODEGA";
    const char *start = "(Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr)) AND Upper(clip(ctz:BODEGA)) = "
                        "Upper(clip(glo:BODEGA)) AND Upper(clip(ctz:status)) ";
    // "All1" selects status '2' and above; any other value selects '2' alone, whatever it is.
    session.GLO.FILTRADO = std::string(start) + (text::sameCode(saved, "All1") ? ">= '2'" : "= '2'");
    appendViewFilter(queue, session.GLO.FILTRADO, session.GLO.ORDEN);
    return saved;
}

} // namespace travo
