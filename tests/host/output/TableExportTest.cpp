#include "host/output/TableExport.h"
#include "host/output/OutputFixture.h"

namespace {

using host::output::ExportTable;
using host::output::TableExport;
using outputtest::python;
using outputtest::readFile;

ExportTable sample()
{
    ExportTable t;
    t.title = "Report the CTZ";
    t.headings = {"Tercero", "Razon Social", "Cantidad", "Descripción"};
    t.rows = {{"01", "Ferretería <Central> & Cía", "   1,234.50", "Tornillo; 3/8\""},
              {"P2", "Otro", "      -2.00", ""}};
    return t;
}

TEST(TableExport, numbersAreNumbersAndCodesStayTexts)
{
    struct Case {
        const char *text;
        bool numeric;
        double value;
    } cases[] = {{"   1,234.50", true, 1234.5}, {"-2", true, -2}, {"0.5", true, 0.5}, {"0", true, 0},
                 {"01", false, 0},           {"0004", false, 0}, {"", false, 0},   {"10.00%", false, 0},
                 {"P2", false, 0}};
    for (const auto &c : cases) {
        double v = 0;
        EXPECT_EQ(TableExport::numeric(c.text, &v), c.numeric) << c.text;
        if (c.numeric) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

class TableExportFiles : public outputtest::OutputFixture {};

TEST_F(TableExportFiles, excelIsARealWorkbookWithTheCells)
{
    QString file = path("datos.xlsx");
    std::string error;
    ASSERT_TRUE(TableExport::write("EXCEL", file.toStdString(), sample(), &error)) << error;
    // Read the cells back out of the zip: shared strings and the first sheet.
    std::string cells = python(R"PY(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
strings = re.findall(r'<t[^>]*>([^<]*)</t>', z.read('xl/sharedStrings.xml').decode())
sheet = z.read('xl/worksheets/sheet1.xml').decode()
out = []
for attrs, val in re.findall(r'<c ([^>]*)><v>([^<]*)</v>', sheet):
    ref = re.search(r'r="(\w+)"', attrs).group(1)
    typ = re.search(r't="(\w+)"', attrs)
    out.append(ref + '=' + (strings[int(val)] if typ and typ.group(1) == 's' else 'n:' + val))
print('|'.join(out))
print(z.read('xl/workbook.xml').decode().count('Report the CTZ'))
)PY",
                               {file});
    EXPECT_EQ(cells, "A1=Tercero|B1=Razon Social|C1=Cantidad|D1=Descripción|A2=01|B2=Ferretería &lt;Central&gt; "
                     "&amp; Cía|C2=n:1234.5|D2=Tornillo; 3/8\"|A3=P2|B3=Otro|C3=n:-2\n1\n");
}

TEST_F(TableExportFiles, htmlXmlWordAndAsciiCarryTheSameTable)
{
    std::string error;
    ASSERT_TRUE(TableExport::write("HTML", path("d.html").toStdString(), sample(), &error)) << error;
    ASSERT_TRUE(TableExport::write("XML", path("d.xml").toStdString(), sample(), &error)) << error;
    ASSERT_TRUE(TableExport::write("word", path("d.rtf").toStdString(), sample(), &error)) << error;
    ASSERT_TRUE(TableExport::write("ASCII", path("d.txt").toStdString(), sample(), &error)) << error;

    std::string html = readFile(path("d.html"));
    EXPECT_NE(html.find("<th>Descripción</th>"), std::string::npos);
    EXPECT_NE(html.find("<td>Ferretería &lt;Central&gt; &amp; Cía</td>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"n\">1,234.50</td>"), std::string::npos);

    std::string xml = python(R"PY(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.tag, root.get('titulo'))
for row in root.findall('FILA'):
    print('|'.join(c.get('nombre') + '=' + (c.text or '') for c in row.findall('CAMPO')))
)PY",
                             {path("d.xml")});
    EXPECT_EQ(xml, "REPORT Report the CTZ\n"
                   "Tercero=01|Razon Social=Ferretería <Central> & Cía|Cantidad=1,234.50|Descripción=Tornillo; 3/8\"\n"
                   "Tercero=P2|Razon Social=Otro|Cantidad=-2.00|Descripción=\n");

    std::string rtf = readFile(path("d.rtf"));
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("Descripci\\u243?n"), std::string::npos);
    EXPECT_EQ(std::count(rtf.begin(), rtf.end(), '{'), std::count(rtf.begin(), rtf.end(), '}'));

    EXPECT_EQ(readFile(path("d.txt")), "Tercero;Razon Social;Cantidad;Descripción\r\n"
                                        "01;Ferretería <Central> & Cía;1,234.50;\"Tornillo; 3/8\"\"\"\r\n"
                                        "P2;Otro;-2.00;\r\n");
}

TEST_F(TableExportFiles, winexpexcelOffersTheTargetsAndWritesTheChosenOne)
{
    std::vector<host::output::QHLRow> headers(2);
    headers[0].ID = 1;
    headers[0].NOMBRE = "Tercero";
    headers[1].ID = 2;
    headers[1].NOMBRE = "Total";
    std::vector<host::output::QDATRow> rows(1);
    rows[0].C[0] = "P1";
    rows[0].C[1] = "      180.00";
    std::vector<std::string> params{"", ";", "Spanish", "", "1", "", "", "HTML|EXCEL|WORD|ASCII|XML|", "REPORT"};
    std::string target = path("travo_RptCTZev").toStdString();

    // Cancelled: nothing written.
    services->WINEXPEXCEL(headers, rows, params, 0, "Report the CTZ", target, 0, 1);
    ASSERT_EQ(seams.exportsAsked.size(), 1u);
    EXPECT_EQ(seams.exportsAsked[0].targets, (std::vector<std::string>{"HTML", "EXCEL", "WORD", "ASCII", "XML"}));
    EXPECT_EQ(seams.exportsAsked[0].path, target + ".xlsx");
    EXPECT_EQ(services->lastExport(), "");

    ui::ExportChoice ascii;
    ascii.target = "ASCII";
    ascii.path = target;     // no extension: the target's is added
    seams.exportAnswers.push_back(ascii);
    services->WINEXPEXCEL(headers, rows, params, 0, "Report the CTZ", target, 0, 1);
    EXPECT_EQ(services->lastExport(), target + ".txt");
    EXPECT_EQ(readFile(QString::fromStdString(target + ".txt")), "Tercero;Total\r\nP1;180.00\r\n");
    ASSERT_FALSE(seams.messages.empty());
    EXPECT_EQ(seams.messages.back().text, "Se exportaron 1 filas a|" + target + ".txt");

    // The file exists now: replaced only when the user says so.
    seams.clearRecord();
    for (ui::Button answer : {ui::No, ui::Yes}) {
        rows[0].C[0] = answer == ui::No ? "P2" : "P3";
        seams.exportAnswers.push_back(ascii);
        seams.answers.push_back(answer);
        services->WINEXPEXCEL(headers, rows, params, 0, "Report the CTZ", target, 0, 1);
    }
    ASSERT_GE(seams.messages.size(), 2u);
    EXPECT_EQ(seams.messages[0].text, "El archivo " + target + ".txt ya existe.|¿Desea reemplazarlo?");
    EXPECT_EQ(seams.messages[0].defaultButton, ui::No);
    EXPECT_EQ(readFile(QString::fromStdString(target + ".txt")), "Tercero;Total\r\nP3;180.00\r\n");
}

} // namespace
