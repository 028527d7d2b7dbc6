#pragma once

#include "platform/ui/Seams.h"

#include <QGuiApplication>

#include <memory>
#include <optional>
#include <string>

namespace host { class Session; }

namespace travo::batch {

// Pages are drawn with fonts: the report commands need a GUI application,
// on the offscreen platform when there is no display. Null when one exists.
std::unique_ptr<QGuiApplication> reportApplication();

// The text export's base name: the file given without its ".syt".
std::string exportBase(std::string file);

// The refusal of an output file the report could not write (a folder given
// for a file, a file in a folder that is not there) or would replace
// without `overwrite` (--overwrite), told before anything runs; empty when
// the name may be used.
std::string outputFileRefusal(const std::string &option, const std::string &file, bool overwrite);
// The first refusal of --pdf FILE and --export FILE (FILE.syt); empty when both may be used.
std::string outputFilesRefusal(const std::optional<std::string> &pdf, const std::optional<std::string> &exportFile,
                               bool overwrite);

// The device of a report command: the text export when --export is given
// (a PDF asked for besides is the report's to add), else the PDF file, else
// the preview. Its files were checked by outputFilesRefusal: the report
// asks nothing before replacing them.
ui::DeviceChoice reportDevice(const std::optional<std::string> &pdf, const std::optional<std::string> &exportFile);

// What a report wrote, for the command's line: "; PDF: FILE (N páginas)"
// when it wrote a PDF, "; exportación: BASE.syt" for the text export.
std::string writtenFiles(const std::string &pdfFile, int pages, const ui::DeviceChoice &device);

// The company the page header names, as the host's sign-on sets it: the
// demo's name for the demo company, else its code. A name already set stays.
void nameCompany(host::Session &session, const std::string &company);

} // namespace travo::batch
