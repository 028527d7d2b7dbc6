#pragma once
// Writes a table (headings and rows of texts) to a file of one of the
// export targets: "HTML" (.html), "EXCEL" (.xlsx), "WORD" (.rtf, which Word
// and LibreOffice open), "ASCII" (.txt, fields separated), "XML" (.xml).
// The file is written under a temporary name and renamed when complete.
// A column of codes (a supplier's NIT, an article, a quotation or order
// number) stays text, left-aligned, whatever its value reads as.

#include <string>
#include <vector>

namespace host::output {

struct ExportTable {
    std::string title;
    std::vector<std::string> headings;
    std::vector<int> widths;                    // characters, 0 = from the data
    std::vector<bool> codes;                    // true: the column holds codes, always text
    std::vector<std::vector<std::string>> rows;
    std::string separator = ";";                // ASCII
    std::string root = "REPORT";                // XML root element
};

class TableExport {
public:
    // The file extension of a target (".xlsx"); empty for an unknown one.
    static std::string extension(const std::string &target);
    // False with a Spanish reason in `error`.
    static bool write(const std::string &target, const std::string &path, const ExportTable &table,
                      std::string *error);
    // A text that reads as a number in a spreadsheet cell ("1,234.50",
    // "-2"), not a code with leading zeros ("01"); the number in `value`.
    static bool numeric(const std::string &text, double *value);

private:
    // The cell of column `i` as a number: never in a column of codes.
    static bool number(const ExportTable &t, std::size_t i, const std::string &text, double *value);
    static bool writeHtml(const std::string &path, const ExportTable &t, std::string *error);
    static bool writeXlsx(const std::string &path, const ExportTable &t, std::string *error);
    static bool writeRtf(const std::string &path, const ExportTable &t, std::string *error);
    static bool writeAscii(const std::string &path, const ExportTable &t, std::string *error);
    static bool writeXml(const std::string &path, const ExportTable &t, std::string *error);
};

} // namespace host::output
