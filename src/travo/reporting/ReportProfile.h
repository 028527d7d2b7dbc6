#pragma once
// What tells one report's output from another's: each report brings its
// own (EvaluationPrint::profile(), RequestPrint::profile(), a format
// library's) to ReportOutput.

#include <string>

namespace travo {

struct ReportProfile {
    std::string procedure;     // the report's security name, from its export row
    std::string exportTitle;   // title of the preview's export ("Report the CTZ")
    std::string layoutLine;    // first line of the page list (.wsy)
    std::string jobName;       // print job: "Solicitud de Cotización", then the range
};

} // namespace travo
