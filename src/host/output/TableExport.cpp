/*
 * Writes an ExportTable as HTML, XLSX, RTF, separated text or XML. write() picks the writer by
 * target name, and each writer goes over the headings for every row, so the headings fix the
 * column count. Cells come trimmed through cell(); number() tells the HTML, XLSX and RTF writers
 * which ones are numbers. The text formats are built whole in memory and handed to save(), while
 * the workbook goes through XlsxOutput.
 */
#include "host/output/TableExport.h"
#include "host/output/XlsxOutput.h"

#include "platform/report/OutputFile.h"
#include "platform/text/Picture.h"

#include <QFileInfo>

#include <xlsxwriter.h>

#include <cctype>
#include <cstring>

namespace host::output {

namespace {

std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Strips blanks only; tabs and line breaks at the ends stay.
std::string trim(const std::string &s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ')
        ++a;
    while (b > a && s[b - 1] == ' ')
        --b;
    return s.substr(a, b - a);
}

// Serves both HTML and XML. The quote is escaped because titles and headings also go into
// attributes written between double quotes.
std::string escapeMarkup(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n')
                out += ' ';
            else
                out += c;
        }
    }
    return out;
}

std::string escapeRtf(const std::string &s)
{
    std::string out;
    QString q = QString::fromUtf8(s.data(), qsizetype(s.size()));
    for (QChar ch : q) {
        ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += '\\', out += char(u);
        else if (u == '\n')
            out += "\\line ";
        else if (u < 32)
            out += ' ';
        else if (u < 128)
            out += char(u);
        else
            out += "\\u" + std::to_string(int(short(u))) + "?";
    }
    return out;
}

bool save(const std::string &path, const QByteArray &data, std::string *error)
{
    report::OutputFile f(path);
    // The first step to fail stops the rest, so commit() is reached only when all the bytes were
    // taken.
    if (!f.open() || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.error();
        return false;
    }
    return true;
}

bool save(const std::string &path, const std::string &data, std::string *error)
{
    return save(path, QByteArray(data.data(), qsizetype(data.size())), error);
}

// A row shorter than the headings gives empty cells, so the writers need no bounds check.
std::string cell(const std::vector<std::string> &row, std::size_t i) { return i < row.size() ? trim(row[i]) : ""; }

// The root name goes into the tags unescaped, so one that does not fit is replaced whole:
// "VENTAS_2" stays, "2VENTAS" and "MIS VENTAS" become "REPORT".
std::string xmlName(const std::string &name)
{
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return "REPORT";
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
            return "REPORT";
    return name;
}

} // namespace

// The empty answer for an unknown name is also how WINEXPEXCEL filters its list, so a new target
// must be added both here and in write().
std::string TableExport::extension(const std::string &target)
{
    std::string t = upper(trim(target));
    if (t == "HTML") return ".html";
    if (t == "EXCEL") return ".xlsx";
    if (t == "WORD") return ".rtf";
    if (t == "ASCII") return ".txt";
    if (t == "XML") return ".xml";
    return {};
}

bool TableExport::numeric(const std::string &textIn, double *value)
{
    std::string t = trim(textIn);
    if (t.empty())
        return false;
    // `digit` is the first place after a minus sign. "-05" has a 0 followed by 5 and stays text;
    // "0", "0.5" and "-0.5" go on to be parsed.
    std::size_t digit = t[0] == '-' ? 1 : 0;
    if (t.size() > digit + 1 && t[digit] == '0' && t[digit + 1] != '.')
        return false;   // a code such as "01"
    // A percentage stays text: read as a number, "15%" would lose its sign or change its value.
    if (t.back() == '%')
        return false;
    auto n = text::parseNumber(t);
    if (!n)
        return false;
    if (value)
        *value = *n;
    return true;
}

bool TableExport::number(const ExportTable &t, std::size_t i, const std::string &text, double *value)
{
    // The column's mark wins over the look of the cell: "1250" in a column of codes is text.
    // `codes` may be shorter than the headings, and a column without a mark is judged by its
    // cells.
    if (i < t.codes.size() && t.codes[i])
        return false;
    return numeric(text, value);
}

bool TableExport::write(const std::string &target, const std::string &path, const ExportTable &table,
                        std::string *error)
{
    std::string t = upper(trim(target));
    if (t == "HTML") return writeHtml(path, table, error);
    if (t == "EXCEL") return writeXlsx(path, table, error);
    if (t == "WORD") return writeRtf(path, table, error);
    if (t == "ASCII") return writeAscii(path, table, error);
    if (t == "XML") return writeXml(path, table, error);
    if (error)
        *error = "Formato de exportación desconocido: " + target;
    return false;
}

bool TableExport::writeHtml(const std::string &path, const ExportTable &t, std::string *error)
{
    std::string h = "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                    escapeMarkup(t.title) + "</title>\n<style>\nbody{font-family:sans-serif;font-size:10pt}\n"
                    "table{border-collapse:collapse}\nth,td{border:1px solid #999;padding:2px 6px}\n"
                    "th{background:#ddd}\ntd.n{text-align:right}\n</style>\n</head>\n<body>\n<h1>" +
                    escapeMarkup(t.title) + "</h1>\n<table>\n<thead><tr>";
    for (const auto &head : t.headings)
        h += "<th>" + escapeMarkup(head) + "</th>";
    h += "</tr></thead>\n<tbody>\n";
    for (const auto &row : t.rows) {
        h += "<tr>";
        for (std::size_t i = 0; i < t.headings.size(); ++i) {
            std::string v = cell(row, i);
            // The test is made on the plain cell text, before escaping; only the answer matters
            // here, so no value is asked for.
            h += number(t, i, v, nullptr) ? "<td class=\"n\">" : "<td>";
            h += escapeMarkup(v) + "</td>";
        }
        h += "</tr>\n";
    }
    h += "</tbody>\n</table>\n</body>\n</html>\n";
    return save(path, h, error);
}

bool TableExport::writeXlsx(const std::string &path, const ExportTable &t, std::string *error)
{
    XlsxOutput output(path, "el libro");
    lxw_workbook *book = output.open(error);
    if (!book)
        return false;
    std::string sheetName;
    // Excel allows a sheet name 31 characters and none of these signs: "Ventas 01/02" becomes
    // "Ventas 0102".
    for (char c : t.title.empty() ? std::string("Datos") : t.title)
        if (!std::strchr("[]:*?/\\", c) && sheetName.size() < 31)
            sheetName += c;
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.c_str());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    format_set_bg_color(bold, 0xDDDDDD);
    lxw_format *amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    for (std::size_t i = 0; i < t.headings.size(); ++i) {
        worksheet_write_string(sheet, 0, lxw_col_t(i), t.headings[i].c_str(), bold);
        std::size_t width = t.headings[i].size();
        // The wider of heading and declared width, plus 2, up to 60: heading "Importe" (7) with a
        // width of 12 gives 14, and a width of 80 gives 60.
        if (i < t.widths.size())
            width = std::max(width, std::size_t(t.widths[i]));
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), double(std::min<std::size_t>(width + 2, 60)), nullptr);
    }
    lxw_row_t r = 1;
    for (const auto &row : t.rows) {
        for (std::size_t i = 0; i < t.headings.size(); ++i) {
            std::string v = cell(row, i);
            double n = 0;
            // An empty cell is not written at all, so it is truly blank in the sheet and not an
            // empty text.
            if (v.empty())
                continue;
            // The format only affects the display: 1234.567 shows two decimals while the cell
            // keeps the full value.
            if (number(t, i, v, &n))
                worksheet_write_number(sheet, r, lxw_col_t(i), n, amount);
            else
                worksheet_write_string(sheet, r, lxw_col_t(i), v.c_str(), nullptr);
        }
        ++r;
    }
    worksheet_freeze_panes(sheet, 1, 0);
    return output.close(error);
}

bool TableExport::writeRtf(const std::string &path, const ExportTable &t, std::string *error)
{
    // At least one column, so that the division below is never by zero.
    std::size_t columns = std::max<std::size_t>(1, t.headings.size());
    // Landscape letter with 0.5in margins: 14400 twips of table width.
    int width = 14400 / int(columns);
    std::string rowDef = "\\trowd\\trgaph60";
    // \cellx is the right edge of a cell, measured from the left of the table and not its width:
    // four columns give 3600, 7200, 10800 and 14400.
    for (std::size_t i = 1; i <= columns; ++i)
        rowDef += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + std::to_string(width * int(i));
    std::string r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\n"
                    "\\paperw15840\\paperh12240\\landscape\\margl720\\margr720\\margt720\\margb720\n"
                    "\\f0\\fs28\\b " + escapeRtf(t.title) + "\\b0\\par\\fs16\n";
    r += rowDef + "\n";
    for (const auto &head : t.headings)
        r += "\\pard\\intbl\\b " + escapeRtf(head) + "\\b0\\cell";
    r += "\\row\n";
    for (const auto &row : t.rows) {
        // RTF takes the cell edges from each row's own definition, so it is repeated before every
        // row.
        r += rowDef + "\n";
        for (std::size_t i = 0; i < t.headings.size(); ++i) {
            std::string v = cell(row, i);
            // The blank after \qr or \intbl ends the control word; without it "Total" would be
            // read as part of its name.
            r += std::string("\\pard\\intbl") + (number(t, i, v, nullptr) ? "\\qr " : " ") + escapeRtf(v) + "\\cell";
        }
        r += "\\row\n";
    }
    r += "\\pard\\par\n}\n";
    return save(path, r, error);
}

bool TableExport::writeAscii(const std::string &path, const ExportTable &t, std::string *error)
{
    std::string sep = t.separator.empty() ? ";" : t.separator;
    // Quotes a field only when it holds the separator, a quote or a line break, and doubles the
    // quotes inside: with ";", a;b becomes "a;b" and 5" becomes "5""".
    auto field = [&](const std::string &v) {
        if (v.find(sep) == std::string::npos && v.find('"') == std::string::npos && v.find('\n') == std::string::npos)
            return v;
        std::string q = "\"";
        for (char c : v)
            q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + "\"";
    };
    std::string out;
    for (std::size_t i = 0; i < t.headings.size(); ++i)
        out += (i ? sep : "") + field(t.headings[i]);
    out += "\r\n";
    for (const auto &row : t.rows) {
        for (std::size_t i = 0; i < t.headings.size(); ++i)
            out += (i ? sep : "") + field(cell(row, i));
        out += "\r\n";
    }
    return save(path, out, error);
}

bool TableExport::writeXml(const std::string &path, const ExportTable &t, std::string *error)
{
    // This checked name opens and closes the document, so both tags match whatever t.root held.
    std::string root = xmlName(t.root);
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " titulo=\"" + escapeMarkup(t.title) + "\">\n";
    x += "  <COLUMNAS>\n";
    for (std::size_t i = 0; i < t.headings.size(); ++i)
        x += "    <COLUMNA id=\"" + std::to_string(i + 1) + "\">" + escapeMarkup(t.headings[i]) + "</COLUMNA>\n";
    x += "  </COLUMNAS>\n";
    for (const auto &row : t.rows) {
        x += "  <FILA>\n";
        // Headings go into an attribute and never into a tag name, so they may hold any text. The
        // id counts from 1 and ties each CAMPO to its COLUMNA; an empty cell still gets its CAMPO.
        for (std::size_t i = 0; i < t.headings.size(); ++i)
            x += "    <CAMPO id=\"" + std::to_string(i + 1) + "\" nombre=\"" + escapeMarkup(t.headings[i]) + "\">" +
                 escapeMarkup(cell(row, i)) + "</CAMPO>\n";
        x += "  </FILA>\n";
    }
    x += "</" + root + ">\n";
    return save(path, x, error);
}

} // namespace host::output
