#pragma once
// The procedures the module exports, as the host's purchasing menu lists
// them: export name, procedure name and title, read from the module itself.

#include "host/demo/DemoData.h"

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ExportedProcedure {
    std::string exportName;    // "TRAVO:BRWCTZADJ"
    std::string procedure;     // "BrwCTZadj"
    std::string title;         // "Adjudicación de Cotizaciones"
    bool calledByOthers;       // normally opened from another procedure
    std::string group;         // "Adjudicar": the step of a buyer's work (menu group); may be empty
    std::string security;      // the name its rights are kept under (its security name); may be empty
    bool inMenu = true;        // offered in the menu (false: COT810, a form only its caller opens)
};

// The procedure exports of the module beside the program (libtravo.so), in
// the module's order, read from its name table the first time they are
// asked for. Empty when the module cannot be loaded.
const std::vector<ExportedProcedure> &exportedProcedures();

// What the demo data loaded for the module takes from it: its procedures'
// security names (from exportedProcedures()) and its system variables,
// read from the module beside the program the first time asked for.
const demo::ModuleRows &moduleRows();

// The C entry of an export name: "TRAVO:BRWCTZADJ" -> "TRAVO_BRWCTZADJ".
std::string entryName(std::string_view exportName);

// The export a name means: "BrwCTZadj", "brwctzadj", "TRAVO:BRWCTZADJ" or
// "TRAVO_BRWCTZADJ". Null when none.
const ExportedProcedure *findExport(std::string_view name);

} // namespace host
