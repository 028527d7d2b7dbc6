#pragma once
// A libxlsxwriter workbook written as every output file is
// (report::OutputFile: under a temporary name, named once all is in). The
// library writes its workbook by name, so it goes into a folder of its own
// first, and close() copies it into the output file.
//
//   host::output::XlsxOutput out(path, "el libro");
//   lxw_workbook *book = out.open(error);
//   if (!book) return false;
//   ... sheets and cells ...
//   return out.close(error);
//
// Failures are told in `error` as "No se pudo preparar|crear|escribir
// <what> <path>: <cause>" (the output file's own sentence when it fails).

#include <QTemporaryDir>

#include <string>

typedef struct lxw_workbook lxw_workbook;

namespace host::output {

class XlsxOutput {
public:
    // `what` names the file in the messages: "la hoja", "el libro".
    XlsxOutput(std::string path, std::string what);
    ~XlsxOutput();   // a workbook opened and not closed is freed, nothing written
    XlsxOutput(const XlsxOutput &) = delete;
    XlsxOutput &operator=(const XlsxOutput &) = delete;

    // The workbook to fill; null with `error` set.
    lxw_workbook *open(std::string *error);
    // Writes the workbook and then the output file; false with `error` set.
    bool close(std::string *error);

private:
    bool fail(std::string *error, const std::string &why);

    std::string path_, what_;
    QTemporaryDir work_;
    std::string tempPath_;
    lxw_workbook *book_ = nullptr;
};

} // namespace host::output
