// The .xlsx reader on workbooks as three writers make them: libxlsxwriter
// (the program's own sheets), openpyxl (a spreadsheet saved by another
// program) and parts put into a zip by hand (inline texts, no package
// relationships, the 1904 date system); and the files it refuses.

#include "platform/file/XlsxReader.h"

#include "platform/date/Date.h"
#include "support/Openpyxl.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = file::XlsxCell::Kind;

// Writes a zip of the given parts (name, content).
void writeZip(const QString &path, const std::vector<std::pair<std::string, std::string>> &parts)
{
    int code = 0;
    // ZIP_CREATE with ZIP_TRUNCATE makes a new archive or empties the one already there, so a loop
    // can write the same path again without parts of the previous turn left in it.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // ASSERT_ macros return from the function they stand in, so this helper must return void; a
    // failure here is recorded but does not by itself stop the test that called it.
    ASSERT_NE(z, nullptr) << code;
    for (const auto &[name, content] : parts) {
        // The source takes its own copy (freep), zip_close reads it later.
        void *copy = malloc(content.size() + 1);
        // The byte asked for beyond the content keeps the allocation above zero for an empty part;
        // it is not counted in the source's length, so it never reaches the zip.
        memcpy(copy, content.data(), content.size());
        zip_source_t *src = zip_source_buffer(z, copy, content.size(), 1);
        ASSERT_NE(src, nullptr);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0) << zip_strerror(z);
    }
    // The archive is written here, not by the adds above, so a part that cannot be read or
    // compressed shows up as a failed close.
    ASSERT_EQ(zip_close(z), 0);
}

// Googletest builds a fixture for each test, so each has its own temporary folder, removed with
// its workbooks when the test ends; equal file names in two tests cannot meet.
class XlsxReaderTest : public ::testing::Test {
protected:
    // Only joins the names and creates nothing, which lets a test ask for a file that does not
    // exist.
    QString path(const char *name) const { return dir.filePath(name); }

    // "kind:text" of a cell, "-" for an empty one.
    static std::string shown(const file::XlsxSheet &s, const char *a1)
    {
        // The pair is row first, then column, both from 0: "D7" reads cell(6, 3).
        auto at = file::parseCellName(a1);
        EXPECT_TRUE(at) << a1;
        const file::XlsxCell &c = s.cell(at->first, at->second);
        switch (c.kind) {
        case Kind::Empty: return "-";
        case Kind::Text: return "t:" + c.text.toStdString();
        case Kind::Number: return "n:" + c.text.toStdString();
        case Kind::Boolean: return "b:" + c.text.toStdString();
        case Kind::Error: return "e:" + c.text.toStdString();
        }
        // Reached only by a kind outside the cases above; no test expects "?", so such a cell
        // fails its comparison.
        return "?";
    }

    QTemporaryDir dir;
};

TEST(XlsxCellNames, readAndWriteAsTheSpreadsheetNamesThem)
{
    // Rows and columns count from 0. Column letters are a base-26 number whose digits run from 1
    // to 26: AZ is 1*26 + 26 = 52, so index 51, and BA is 2*26 + 1 = 53, so index 52. XFD1048576
    // is the last cell a sheet can have.
    const struct {
        const char *name;
        int row, col;
    } cases[] = {{"A1", 0, 0}, {"B2", 1, 1}, {"Z10", 9, 25}, {"AA1", 0, 26}, {"AZ3", 2, 51}, {"BA3", 2, 52},
                 {"XFD1048576", 1048575, 16383}, {"h7", 6, 7}};
    for (const auto &c : cases) {
        auto at = file::parseCellName(c.name);
        ASSERT_TRUE(at) << c.name;
        EXPECT_EQ(*at, std::pair(c.row, c.col)) << c.name;
        // Lower case is accepted when reading, but names are written in capitals, so "h7" does not
        // come back as it was given.
        if (std::string(c.name) != "h7") {
            EXPECT_EQ(file::cellName(c.row, c.col), c.name);
        }
    }
    // Besides names lacking a part or with something left over, these hold the first column and
    // the first row past the sheet's end (XFE, 1048577) and row 0, as rows are named from 1.
    for (const char *bad : {"", "A", "1", "A0", "1A", "XFE1", "A1048577", "A-1", "B2C"})
        EXPECT_FALSE(file::parseCellName(bad)) << bad;
}

TEST_F(XlsxReaderTest, readsTheCellsLibxlsxwriterWrites)
{
    const QString file = path("lxw.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    ASSERT_NE(book, nullptr);
    lxw_worksheet *first = workbook_add_worksheet(book, "Primera");
    lxw_worksheet *items = workbook_add_worksheet(book, "Items");
    // The writer also takes row before column, both from 0: (1, 27) further down is AB2, since
    // index 26 is AA.
    worksheet_write_string(first, 0, 0, "otra hoja", nullptr);
    // A code made of digits, written as text: its leading zeros would be lost if the reader took
    // it for a number.
    worksheet_write_string(items, 1, 1, "00000001", nullptr);
    worksheet_write_string(items, 2, 2, "Ñandú & <Cía>", nullptr);
    worksheet_write_number(items, 6, 3, 12.5, nullptr);
    worksheet_write_number(items, 6, 4, -3, nullptr);
    worksheet_write_boolean(items, 7, 0, 1, nullptr);
    lxw_format *day = workbook_add_format(book);
    format_set_num_format(day, "dd.mm.yyyy");
    lxw_datetime when{2026, 1, 15, 0, 0, 0};
    // A date is stored as a plain serial number and only the cell's format says it is a date, so
    // below it is expected as a Number and turned into a day by the book.
    worksheet_write_datetime(items, 3, 1, &when, day);
    worksheet_write_blank(items, 6, 5, day);              // styled, no value
    worksheet_write_string(items, 1, 27, "AB2", nullptr);
    // Leaves a long gap of rows never written; the row count expected is the last row's index plus
    // one, 1001, not the number of rows holding cells.
    worksheet_write_string(items, 1000, 0, "lejos", nullptr);
    // Closing writes the file and frees the workbook with its sheets and formats, so none of those
    // pointers may be used from here on.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    file::XlsxBook b;
    ASSERT_TRUE(b.open(file)) << b.error();
    EXPECT_EQ(b.sheetNames(), (std::vector<std::string>{"Primera", "Items"}));
    const file::XlsxSheet *s = b.sheet("Items");
    ASSERT_NE(s, nullptr) << b.error();
    EXPECT_EQ(shown(*s, "B2"), "t:00000001");
    EXPECT_EQ(shown(*s, "C3"), "t:Ñandú & <Cía>");
    EXPECT_EQ(shown(*s, "D7"), "n:12.5");
    EXPECT_EQ(s->cell(6, 3).number, 12.5);
    EXPECT_EQ(s->cell(6, 4).number, -3);
    EXPECT_EQ(shown(*s, "A8"), "b:TRUE");
    // F7 is in the file with a style and no value, A1 is not there at all; both read as empty.
    EXPECT_EQ(shown(*s, "F7"), "-");
    EXPECT_EQ(shown(*s, "A1"), "-");
    EXPECT_EQ(shown(*s, "AB2"), "t:AB2");
    EXPECT_EQ(shown(*s, "A1001"), "t:lejos");
    EXPECT_EQ(s->rowCount(), 1001);
    ASSERT_EQ(s->cell(3, 1).kind, Kind::Number);
    EXPECT_EQ(b.day(s->cell(3, 1).number), date::fromYmd(2026, 1, 15));
    const file::XlsxSheet *other = b.sheet("Primera");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(shown(*other, "A1"), "t:otra hoja");
    // A sheet the workbook lacks gives a null pointer and leaves the reason in error(), though the
    // book itself opened well.
    EXPECT_EQ(b.sheet("Costos"), nullptr);
    EXPECT_NE(b.error().find("no tiene la hoja Costos"), std::string::npos) << b.error();
}

TEST_F(XlsxReaderTest, readsAWorkbookSavedByOpenpyxl)
{
    QString python;
    TRAVO_NEED_OPENPYXL(python);
    const QString file = path("openpyxl.xlsx");
    // The script stands at the left margin because Python gives meaning to indentation; the path
    // to save to reaches it as sys.argv[1].
    testsupport::PythonRun r = testsupport::runPython(python, R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Hoja Uno'
ws['A1'] = 'texto'
ws['B1'] = 'texto'
ws['C1'] = 42
ws['D1'] = 0.1
ws['E1'] = True
ws['F1'] = datetime.date(2027, 1, 3)
ws['G1'] = '=C1*2'
ws['A3'] = '  espacios  '
ws['J2'] = -1250.75
ws['K2'] = ''
wb.create_sheet('Otra')['A1'] = 'segunda'
wb.save(sys.argv[1])
)",
                                                      {file});
    ASSERT_EQ(r.code, 0) << r.err;
    file::XlsxBook b;
    ASSERT_TRUE(b.open(file)) << b.error();
    EXPECT_EQ(b.sheetNames(), (std::vector<std::string>{"Hoja Uno", "Otra"}));
    const file::XlsxSheet *s = b.sheet("Hoja Uno");
    ASSERT_NE(s, nullptr) << b.error();
    EXPECT_EQ(shown(*s, "A1"), "t:texto");
    EXPECT_EQ(shown(*s, "B1"), "t:texto");
    EXPECT_EQ(shown(*s, "C1"), "n:42");
    // Exact comparison holds because the text saved and the literal here both become the double
    // nearest to 0.1.
    EXPECT_EQ(s->cell(0, 3).number, 0.1);
    EXPECT_EQ(shown(*s, "E1"), "b:TRUE");
    ASSERT_EQ(s->cell(0, 5).kind, Kind::Number);
    EXPECT_EQ(b.day(s->cell(0, 5).number), date::fromYmd(2027, 1, 3));
    // openpyxl saves no value of a formula: nothing to read there.
    EXPECT_EQ(shown(*s, "G1"), "-");
    // Spaces at the ends belong to the text and must not be trimmed.
    EXPECT_EQ(shown(*s, "A3"), "t:  espacios  ");
    EXPECT_EQ(s->cell(1, 9).number, -1250.75);
    EXPECT_TRUE(s->cell(1, 10).empty());
    EXPECT_EQ(shown(*s, "B2"), "-");
    const file::XlsxSheet *o = b.sheet("Otra");
    ASSERT_NE(o, nullptr) << b.error();
    EXPECT_EQ(shown(*o, "A1"), "t:segunda");
}

// Declares no part's type. The books of writeOneRowBook leave this part out altogether and still
// open, so the reader does not depend on it.
const char *const kContentTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
// The relationship prefix is "rel" instead of the customary "r", so the sheet's id is found only
// by a reader that goes by the namespace. The id, rIdA, is resolved through kWorkbookRels.
const char *const kWorkbook1904 =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904="1"/>)"
    R"(<sheets><sheet name="Datos" sheetId="1" rel:id="rIdA"/></sheets></workbook>)";
// One target starts with "/" and counts from the package's root; the other is relative to the
// workbook's folder and means xl/textos.xml. Neither part has a customary name, so they can be
// found only through these relationships.
const char *const kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rIdA" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="/xl/hojas/datos.xml"/>)"
    R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" )"
    R"(Target="textos.xml"/></Relationships>)";
// One text in two runs, joined as "rico y negro"; the phonetic reading in rPh is not part of it.
const char *const kShared =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><r><t>rico </t></r><r><rPr><b/></rPr><t>y negro</t></r><rPh><t>fonetica</t></rPh></si></sst>)";
// Positions are partly left out: after B2 come C2 and D2, the row without a number is row 3, and
// its first cell is A3. The types vary too: inline text, index 0 of the shared texts, a number (no
// t), an error, and a formula's text result, where the value is read and not the formula.
const char *const kSheet =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="2"><c r="B2" t="inlineStr"><is><t>en linea</t></is></c><c t="s"><v>0</v></c>)"
    R"(<c><v>1</v></c></row><row><c t="e"><v>#DIV/0!</v></c><c r="C3" t="str"><f>A1</f><v>de formula</v></c></row>)"
    R"(</sheetData></worksheet>)";

// Without the package's relationships the workbook is looked for where
// every writer puts it; a cell without its name follows the one before.
TEST_F(XlsxReaderTest, readsInlineAndRichTextsAndThe1904Dates)
{
    const QString file = path("mano.xlsx");
    writeZip(file, {{"[Content_Types].xml", kContentTypes},
                    {"xl/workbook.xml", kWorkbook1904},
                    {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                    {"xl/textos.xml", kShared},
                    {"xl/hojas/datos.xml", kSheet}});
    file::XlsxBook b;
    ASSERT_TRUE(b.open(file)) << b.error();
    const file::XlsxSheet *s = b.sheet("Datos");
    ASSERT_NE(s, nullptr) << b.error();
    EXPECT_EQ(shown(*s, "B2"), "t:en linea");
    EXPECT_EQ(shown(*s, "C2"), "t:rico y negro");
    EXPECT_EQ(shown(*s, "D2"), "n:1");
    EXPECT_EQ(shown(*s, "A3"), "e:#DIV/0!");
    EXPECT_EQ(shown(*s, "C3"), "t:de formula");
    // A result of 0 means no date, and serial 0 has none in this system either. Serial 1 is 2
    // January because the 1904 system counts the days after 1 January.
    EXPECT_EQ(b.day(0), 0);
    EXPECT_EQ(b.day(1), date::fromYmd(1904, 1, 2));
}

TEST_F(XlsxReaderTest, theDatesOfThe1900SystemSkipItsMissingLeapDay)
{
    // A book that has opened nothing counts by the 1900 system.
    file::XlsxBook b;
    EXPECT_EQ(b.day(1), date::fromYmd(1900, 1, 1));
    EXPECT_EQ(b.day(59), date::fromYmd(1900, 2, 28));
    // The 1900 system counts a 29 February 1900 that never existed, as serial 60. It has no day to
    // give, and later serials run one ahead of the calendar: 61 is 1 March, the year's 60th day.
    EXPECT_EQ(b.day(60), 0);
    EXPECT_EQ(b.day(61), date::fromYmd(1900, 3, 1));
    // The fraction is the time of day, here 18:00, and is dropped rather than rounded up to the
    // next day.
    EXPECT_EQ(b.day(46037.75), date::fromYmd(2026, 1, 15));
    EXPECT_EQ(b.day(0), 0);
    EXPECT_EQ(b.day(-5), 0);
}

// A sheet of one row of the given cells, in a workbook of kShared's texts.
void writeOneRowBook(const QString &file, const std::string &cells, const std::string &shared = kShared)
{
    // The part names must agree with the targets in kWorkbookRels, and the sheet is called Datos
    // by kWorkbook1904. The cells go in as they are, so callers pass well-formed XML.
    writeZip(file, {{"xl/workbook.xml", kWorkbook1904},
                    {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                    {"xl/textos.xml", shared},
                    {"xl/hojas/datos.xml",
                     R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                     R"(<sheetData><row r="1">)" + cells + "</row></sheetData></worksheet>"}});
}

// A value that is no number is refused at its cell, not read as one that
// compares as nothing does; a date of it is no date.
TEST_F(XlsxReaderTest, aNumberCellHoldsAFiniteNumber)
{
    // The words are spellings that C's number parsing accepts; 1e999 is written as a number but is
    // too large for a double and would become infinite.
    for (const char *v : {"nan", "NaN", "inf", "-inf", "infinity", "1e999"}) {
        SCOPED_TRACE(v);
        const QString file = path("numero.xlsx");
        // A1 holds a good number, so the message has to name the cell at fault and not just the
        // first one.
        writeOneRowBook(file, std::string(R"(<c r="A1"><v>1</v></c><c r="B1"><v>)") + v + "</v></c>");
        file::XlsxBook b;
        ASSERT_TRUE(b.open(file)) << b.error();
        // The book opens and the refusal comes on asking for the sheet, whose null result stands
        // for the whole sheet, not for the one cell.
        EXPECT_EQ(b.sheet("Datos"), nullptr);
        EXPECT_NE(b.error().find("la celda B1 no tiene un número: " + std::string(v)), std::string::npos) << b.error();
    }
    file::XlsxBook b;
    for (double serial : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(b.day(serial), 0);
}

// Entities declared in the file itself are not expanded into memory: a
// workbook declaring any is refused, naming the part.
TEST_F(XlsxReaderTest, refusesTheEntitiesAFileDeclares)
{
    // Each entity is ten times the one before: a0 has 10 characters, a1 100, and a9 10^10, so
    // expanding the single &a9; would take some 10 GB.
    std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a0 "jajajajaja">)";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY a" + std::to_string(i) + " \"" + [&] {
            std::string ten;
            for (int k = 0; k < 10; ++k)
                ten += "&a" + std::to_string(i - 1) + ";";
            return ten;
        }() + "\">";
    laughs += R"(]><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&a9;</t></si></sst>)";
    // One short entity that would expand to five letters: it is refused for being declared, not
    // for its size.
    const std::string small =
        R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY e "corto">]>)"
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>&e;</t></si></sst>)";
    for (const std::string &shared : {laughs, small}) {
        const QString file = path("entidades.xlsx");
        writeOneRowBook(file, R"(<c r="A1" t="s"><v>0</v></c>)", shared);
        file::XlsxBook b;
        // The shared texts are refused at open already, unlike a bad cell, which is found on
        // asking for its sheet.
        EXPECT_FALSE(b.open(file));
        EXPECT_NE(b.error().find("la parte xl/textos.xml"), std::string::npos) << b.error();
    }
}

// A character XML cannot hold is written _xHHHH_ by spreadsheet programs
// (and a text that looks like one, its "_" as _x005F_): read as it was.
TEST_F(XlsxReaderTest, readsTheEscapedCharactersOfItsTexts)
{
    // The line break inside the raw string is part of the first text, so the escaped carriage
    // return before it gives "\r\n".
    const std::string shared =
        R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<si><t>linea_x000D_
otra</t></si><si><t>_x005F_x0041_ y _x0041_ y _x00zz_ y _X0041_ y _x 041_ y _x+041_</t></si></sst>)";
    const QString file = path("escapes.xlsx");
    // The escapes appear in the three places a text can come from: the shared texts, an inline
    // text and a formula's result.
    writeOneRowBook(file,
                    R"(<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                    R"(<c r="C1" t="inlineStr"><is><t>tab_x0009_bell_x0007_</t></is></c>)"
                    R"(<c r="D1" t="str"><f>A1</f><v>f_x000D_</v></c>)",
                    shared);
    file::XlsxBook b;
    ASSERT_TRUE(b.open(file)) << b.error();
    const file::XlsxSheet *s = b.sheet("Datos");
    ASSERT_NE(s, nullptr) << b.error();
    EXPECT_EQ(shown(*s, "A1"), "t:linea\r\notra");
    // Decoding is a single pass: _x005F_ gives "_", and the "x0041_" after it is not decoded
    // again. The others stay as written because an escape needs a small x and exactly four hex
    // digits; a space or a sign, which number parsers often let through, does not count as one.
    EXPECT_EQ(shown(*s, "B1"), "t:_x0041_ y A y _x00zz_ y _X0041_ y _x 041_ y _x+041_");
    EXPECT_EQ(shown(*s, "C1"), "t:tab\tbell\a");
    EXPECT_EQ(shown(*s, "D1"), "t:f\r");
}

TEST_F(XlsxReaderTest, refusesWhatIsNoWorkbookOrTooLarge)
{
    {
        // The block closes the file at its end, so its content is on disk before the reader opens
        // it.
        QFile text(path("nota.xlsx"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Esto no es un libro\n");
    }
    writeZip(path("sinlibro.xlsx"), {{"readme.txt", "hola"}});
    // The workbook names the sheet Datos, but with no relationships there is no part to read it
    // from: it opens, and fails only when the sheet is asked for.
    writeZip(path("sinhoja.xlsx"), {{"xl/workbook.xml", kWorkbook1904}});
    writeZip(path("rota.xlsx"), {{"xl/workbook.xml", "<workbook><sheets><sheet"}});
    // The sheet is one byte over the limit once unpacked. Spaces compress to very little, so the
    // file itself stays far under the file limit and only the part's size can refuse it.
    writeZip(path("inflada.xlsx"),
             {{"xl/workbook.xml", kWorkbook1904},
              {"xl/_rels/workbook.xml.rels", kWorkbookRels},
              {"xl/textos.xml", kShared},
              {"xl/hojas/datos.xml", std::string(size_t(file::XlsxBook::kMaxPartBytes) + 1, ' ')}});
    {
        QFile big(path("grande.xlsx"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(file::XlsxBook::kMaxFileBytes + 1));   // sparse: no disk taken
    }
    // A null sheet means that open itself must fail; otherwise open must succeed and the named
    // sheet must fail. Sizes in the messages are rounded up, so one byte over 32 MB is told as 33
    // MB.
    const struct {
        const char *file, *sheet, *message;
    } cases[] = {
        {"nota.xlsx", nullptr, "no es un libro .xlsx (no es un archivo zip)"},
        {"sinlibro.xlsx", nullptr, "no es un libro .xlsx (el archivo zip no tiene libro)"},
        {"noexiste.xlsx", nullptr, "no existe"},
        {"grande.xlsx", nullptr, "es demasiado grande (33 MB; a lo más 32 MB)"},
        {"rota.xlsx", nullptr, "no es XML válido"},
        {"sinhoja.xlsx", "Datos", "la hoja Datos no tiene datos"},
        {"inflada.xlsx", "Datos", "la parte xl/hojas/datos.xml es demasiado grande (65 MB; a lo más 64 MB)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        file::XlsxBook b;
        const bool opened = b.open(path(c.file));
        if (!c.sheet) {
            EXPECT_FALSE(opened);
        } else {
            ASSERT_TRUE(opened) << b.error();
            EXPECT_EQ(b.sheet(c.sheet), nullptr);
        }
        // rfind from position 0 can match only at the start, so this checks that the message
        // begins with the file's full path.
        EXPECT_EQ(b.error().rfind("No se pudo leer el libro " + path(c.file).toStdString() + ": ", 0), 0u) << b.error();
        EXPECT_NE(b.error().find(c.message), std::string::npos) << b.error();
    }
}

} // namespace
