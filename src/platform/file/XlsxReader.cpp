/*
 * Unpacks an .xlsx workbook (a zip of XML parts) into cells looked up by row and column. open()
 * must come first: it opens the archive, follows the relationship parts to the workbook, lists the
 * sheets and loads the shared texts. sheet() then parses a sheet the first time it is asked for
 * and keeps the result. Part reads go through readXml() and readPart(), which apply the size
 * limits, and failures end in fail(), which leaves a message in error_. Rows and columns count
 * from 0 inside and from 1 in the file.
 */
#include "platform/file/XlsxReader.h"

#include "platform/date/Date.h"

#include <QFileInfo>
#include <QXmlStreamReader>

#include <zip.h>

#include <cctype>
#include <cmath>

namespace file {

namespace {

// What cell() returns for a position that holds nothing. It has static life, so the reference
// stays good after the sheet is gone.
const XlsxCell kEmptyCell;

std::string str(const QString &s) { return s.toStdString(); }

// A size over a limit in whole MB, rounded up: just over 32 MB is "33 MB".
std::string megabytes(qint64 bytes)
{
    return std::to_string((bytes + (1 << 20) - 1) >> 20);
}

// The folder of a part ("xl/workbook.xml" -> "xl/"), and a relationship's
// target resolved against it ("worksheets/sheet1.xml", "/xl/...", "../x").
std::string folderOf(const std::string &part)
{
    // A part at the root of the package has no slash and gives the empty folder, which resolve()
    // takes as the root.
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Joins folder and target, then rebuilds the path piece by piece, since names in the zip hold no
// "." or ".." steps. Folder "xl/" with "../x" goes through "xl/../x": "xl" is pushed, ".." takes
// it off, and "x" is left. A leading slash drops the folder, so "/xl/a.xml" gives "xl/a.xml". A
// ".." above the root is ignored, and double slashes collapse.
std::string resolve(const std::string &folder, const std::string &target)
{
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound is inclusive, so a path ending in a slash gives one last empty piece, which is
    // dropped below; start then passes size() and ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string piece = path.substr(start, end - start);
        if (piece == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// The part that holds another part's relationships: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and the empty name gives "_rels/.rels".
std::string relsOf(const std::string &part)
{
    const std::string folder = folderOf(part);
    return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

struct Relationship {
    std::string id, type, target;
};

bool endsWith(const std::string &s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

QString attribute(const QXmlStreamReader &x, QLatin1StringView name)
{
    return x.attributes().value(name).toString();
}

// The relationship id of an element (r:id, whichever prefix names the
// relationships' namespace).
QString relationshipId(const QXmlStreamReader &x)
{
    // name() is the local name without its prefix. An id with no namespace is some other attribute
    // and is passed over.
    for (const QXmlStreamAttribute &a : x.attributes())
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

// A text as written, its _xHHHH_ escapes (a character XML cannot hold, or
// "_x005F_" for a "_" that would start one) turned back into characters.
QString unescaped(const QString &t)
{
    if (!t.contains(u"_x"))
        return t;
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // An escape is seven characters, so the closing "_" sits at i + 6 and must lie inside the
        // text.
        if (t[i] == u'_' && i + 6 < t.size() && t[i + 1] == u'x' && t[i + 6] == u'_') {
            bool ok = true;
            // The digits are checked one by one because toUShort in base 16 also takes forms such
            // as a "0x" prefix or a sign. A character outside Latin-1 becomes 0 here and fails the
            // check.
            for (qsizetype k = i + 2; k < i + 6; ++k)
                ok = ok && std::isxdigit(static_cast<unsigned char>(t[k].toLatin1()));
            const ushort code = ok ? t.mid(i + 2, 4).toUShort(&ok, 16) : 0;
            if (ok) {
                out += QChar(code);
                // Steps to the closing "_", and the loop's own increment goes past it, so that "_"
                // cannot open another escape: "_x005F_x000D_" comes out as the literal "_x000D_".
                i += 6;
                continue;
            }
        }
        out += t[i];
    }
    return out;
}

} // namespace

// Turns "AB12" into {11, 27}: the letters are a base-26 number without a zero, A=1 and B=2, so
// 1*26+2 = 28, and both results drop by one to count from 0. Either case of letter is taken.
// Letters alone, digits alone, row 0 and anything after the digits give nullopt.
std::optional<std::pair<int, int>> parseCellName(std::string_view a1)
{
    std::size_t i = 0;
    long col = 0, row = 0;
    while (i < a1.size() && ((a1[i] >= 'A' && a1[i] <= 'Z') || (a1[i] >= 'a' && a1[i] <= 'z'))) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(a1[i])) - 'A' + 1);
        // The limit is tested at each letter, and the row's at each digit, so a very long name is
        // refused before the number can overflow.
        if (col > XlsxBook::kMaxCols)
            return std::nullopt;
        ++i;
    }
    if (i == 0 || i == a1.size())
        return std::nullopt;
    for (; i < a1.size(); ++i) {
        if (a1[i] < '0' || a1[i] > '9')
            return std::nullopt;
        row = row * 10 + (a1[i] - '0');
        if (row > XlsxBook::kMaxRows)
            return std::nullopt;
    }
    if (row == 0)
        return std::nullopt;
    return std::pair{int(row - 1), int(col - 1)};
}

// The reverse of parseCellName(). For column 27, c starts at 28: (28-1)%26 = 1 gives B, c becomes
// 27/26 = 1 and gives A, then 0 ends it, so "AB". Taking one off before each division is what
// makes 26 come out as Z.
std::string cellName(int row, int col)
{
    std::string letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

const XlsxCell &XlsxSheet::cell(int row, int col) const
{
    auto it = cells_.find({row, col});
    return it == cells_.end() ? kEmptyCell : it->second;
}

struct XlsxBook::Zip {
    zip_t *archive = nullptr;
    ~Zip()
    {
        if (archive)
            zip_discard(archive);   // read only: nothing to write back
    }
};

// Defined after Zip's body because destroying zip_ needs the complete type.
XlsxBook::XlsxBook() = default;
XlsxBook::~XlsxBook() = default;

// Returns false so that a caller can report and leave in one statement. The message names path_,
// which open() therefore sets before its first check.
bool XlsxBook::fail(const std::string &why)
{
    error_ = "No se pudo leer el libro " + str(path_) + ": " + why;
    return false;
}

// Copies one part, unpacked, into `into`. The size stated in the archive's directory is checked
// against the limits before any memory is taken for it, and the bytes actually read must then
// match it.
bool XlsxBook::readPart(const std::string &name, QByteArray &into)
{
    const zip_int64_t index = zip_name_locate(zip_->archive, name.c_str(), 0);
    if (index < 0)
        return fail("le falta la parte " + name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_->archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return fail("no se puede leer la parte " + name + ": " + zip_strerror(zip_->archive));
    if (st.size > zip_uint64_t(kMaxPartBytes))
        return fail("la parte " + name + " es demasiado grande (" + megabytes(qint64(st.size)) + " MB; a lo más " +
                    std::to_string(kMaxPartBytes >> 20) + " MB)");
    // The total runs from open() over the parts read since, sheets loaded later included. A sheet
    // whose parsing failed is not kept, so asking for it again adds its size again.
    readBytes_ += qint64(st.size);
    if (readBytes_ > kMaxTotalBytes)
        return fail("el libro desempacado es demasiado grande (más de " + std::to_string(kMaxTotalBytes >> 20) + " MB)");
    zip_file_t *f = zip_fopen_index(zip_->archive, zip_uint64_t(index), 0);
    if (!f)
        return fail("no se puede abrir la parte " + name + ": " + zip_strerror(zip_->archive));
    into.resize(qsizetype(st.size));
    zip_int64_t got = 0;
    // zip_fread may return fewer bytes than asked. Zero or an error ends the loop, and the
    // comparison below reports the shortfall.
    while (got < zip_int64_t(st.size)) {
        const zip_int64_t n = zip_fread(f, into.data() + got, st.size - zip_uint64_t(got));
        if (n <= 0)
            break;
        got += n;
    }
    // A part that unpacks to more than its directory says is refused as well.
    char extra;
    const bool more = got == zip_int64_t(st.size) && zip_fread(f, &extra, 1) > 0;
    // Copied before zip_fclose, because the text belongs to the open file handle.
    const std::string cause = zip_file_strerror(f);
    zip_fclose(f);
    if (got != zip_int64_t(st.size) || more)
        return fail("la parte " + name + " está dañada: " + cause);
    return true;
}

// A part's XML read up to its root element. A part declaring a DTD is
// refused: no writer of workbooks declares one, and its entities would be
// expanded as the text is read.
bool XlsxBook::readXml(const std::string &name, QXmlStreamReader &x)
{
    // On success the reader stands on the root's start tag, so a caller's next readNext() moves
    // inside it. The reader holds the bytes itself, so this buffer may go when the call returns.
    QByteArray data;
    if (!readPart(name, data))
        return false;
    x.addData(data);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isDTD())
            return fail("la parte " + name + " declara entidades (DTD), que un libro .xlsx no usa");
        if (x.isStartElement())
            return true;
    }
    return fail("la parte " + name + " no es XML válido: " + str(x.errorString()));
}

bool XlsxBook::open(const QString &path)
{
    path_ = path;
    error_.clear();
    sheets_.clear();
    // Pointers that sheet() handed out for the previous book end here.
    read_.clear();
    shared_.clear();
    readBytes_ = 0;
    zip_.reset();
    QFileInfo info(path);
    if (!info.exists())
        return fail("no existe");
    if (!info.isFile())
        return fail("no es un archivo");
    if (info.size() > kMaxFileBytes)
        return fail("es demasiado grande (" + megabytes(info.size()) + " MB; a lo más " +
                    std::to_string(kMaxFileBytes >> 20) + " MB)");
    int code = 0;
    auto zip = std::make_unique<Zip>();
    zip->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip->archive) {
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
            return fail("no es un libro .xlsx (no es un archivo zip)");
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        // The text is copied out before zip_error_fini releases the storage behind it.
        const std::string why = zip_error_strerror(&e);
        zip_error_fini(&e);
        return fail(why);
    }
    zip_ = std::move(zip);

    // Appends the relationships of one part to `into`. Names are compared without their prefix.
    // The error test after the loop is needed because atEnd() is also true when the XML breaks
    // off.
    auto relationships = [&](const std::string &part, std::vector<Relationship> &into) {
        QXmlStreamReader x;
        if (!readXml(part, x))
            return false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship")
                into.push_back({str(attribute(x, QLatin1StringView("Id"))), str(attribute(x, QLatin1StringView("Type"))), str(attribute(x, QLatin1StringView("Target")))});
        }
        if (x.hasError())
            return fail("la parte " + part + " no es XML válido: " + str(x.errorString()));
        return true;
    };

    // The package's relationships name the workbook; without them the usual place.
    std::string workbook;
    if (zip_name_locate(zip_->archive, "_rels/.rels", 0) >= 0) {
        std::vector<Relationship> top;
        if (!relationships("_rels/.rels", top))
            return false;
        for (const Relationship &r : top)
            if (endsWith(r.type, "/officeDocument"))
                workbook = resolve("", r.target);
    }
    // A relationship that names a part absent from the archive is treated like no relationship at
    // all.
    if (workbook.empty() || zip_name_locate(zip_->archive, workbook.c_str(), 0) < 0) {
        if (zip_name_locate(zip_->archive, "xl/workbook.xml", 0) < 0)
            return fail("no es un libro .xlsx (el archivo zip no tiene libro)");
        workbook = "xl/workbook.xml";
    }
    std::vector<Relationship> rels;
    // A workbook without a relationships part still opens. Its sheets are then listed with an
    // empty part name, and sheet() refuses them when asked.
    if (zip_name_locate(zip_->archive, relsOf(workbook).c_str(), 0) >= 0 && !relationships(relsOf(workbook), rels))
        return false;

    QXmlStreamReader x;
    if (!readXml(workbook, x))
        return false;
    const std::string folder = folderOf(workbook);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"workbookPr") {
            const QString d = attribute(x, QLatin1StringView("date1904"));
            date1904_ = d == u"1" || d == u"true";
        } else if (x.name() == u"sheet") {
            const QString id = relationshipId(x);
            std::string part;
            for (const Relationship &r : rels)
                if (r.id == str(id))
                    part = resolve(folder, r.target);
            // A sheet whose id matches no relationship is listed too, with an empty part, so
            // sheetNames() shows it and only reading it fails.
            sheets_.emplace_back(str(attribute(x, QLatin1StringView("name"))), part);
        }
    }
    if (x.hasError())
        return fail("la parte " + workbook + " no es XML válido: " + str(x.errorString()));
    // Loaded before any sheet can be read, because cells of type "s" hold only an index into these
    // texts.
    for (const Relationship &r : rels)
        if (endsWith(r.type, "/sharedStrings") && !readSharedStrings(resolve(folder, r.target)))
            return false;
    return true;
}

// Adds one text to shared_ for each <si>, in file order, since a cell refers to it by position. An
// empty <si> is added as well, or every later index would shift. The <t> pieces of a formatted
// text are joined: "Ab" in one run and "c" in the next give "Abc".
bool XlsxBook::readSharedStrings(const std::string &part)
{
    QXmlStreamReader x;
    if (!readXml(part, x))
        return false;
    QString current;
    bool inItem = false;
    int phonetic = 0;   // <rPh>: a reading aid, not the text
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (x.name() == u"rPh") {
                ++phonetic;
            } else if (x.name() == u"t" && inItem && phonetic == 0) {
                current += unescaped(x.readElementText());
            }
        } else if (x.isEndElement()) {
            if (x.name() == u"si") {
                shared_.push_back(current);
                inItem = false;
                if (shared_.size() > kMaxCells)
                    return fail("tiene demasiados textos (más de " + std::to_string(kMaxCells) + ")");
            } else if (x.name() == u"rPh") {
                --phonetic;
            }
        }
    }
    if (x.hasError())
        return fail("la parte " + part + " no es XML válido: " + str(x.errorString()));
    return true;
}

std::vector<std::string> XlsxBook::sheetNames() const
{
    std::vector<std::string> names;
    for (const auto &[name, part] : sheets_)
        names.push_back(name);
    return names;
}

// Sheets are tried in workbook order and the first with the name is used. Null means failure, with
// the reason in error_. The result belongs to the book and lasts until the next open() at most.
const XlsxSheet *XlsxBook::sheet(const std::string &name)
{
    if (!zip_) {
        fail("no está abierto");
        return nullptr;
    }
    auto done = read_.find(name);
    if (done != read_.end())
        return &done->second;
    for (const auto &[n, part] : sheets_) {
        if (n != name)
            continue;
        if (part.empty()) {
            fail("la hoja " + name + " no tiene datos");
            return nullptr;
        }
        XlsxSheet s;
        if (!readSheet(part, s))
            return nullptr;
        return &read_.emplace(name, std::move(s)).first->second;
    }
    fail("no tiene la hoja " + name);
    return nullptr;
}

// Walks the sheet once, keeping the position of the last cell seen. Cells with no content are not
// stored, so cell() answers for them with the empty cell.
bool XlsxBook::readSheet(const std::string &part, XlsxSheet &into)
{
    QXmlStreamReader x;
    if (!readXml(part, x))
        return false;
    int row = -1, col = -1;
    auto fault = [&](const std::string &why) { return fail("la parte " + part + ": " + why); };
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            const QString r = attribute(x, QLatin1StringView("r"));
            bool ok = true;
            // The row number is optional in the file; without it the row is the one after the
            // last. "5" gives row 4, and text that is no number clears ok.
            row = r.isEmpty() ? row + 1 : r.toInt(&ok) - 1;
            if (!ok || row < 0 || row >= kMaxRows)
                return fault("fila " + str(r) + " fuera de la hoja");
            col = -1;
            continue;
        }
        if (x.name() != u"c")
            continue;
        const QString ref = attribute(x, QLatin1StringView("r"));
        // A cell without a reference follows the one before it: after C3, at column 2, it lands on
        // D3.
        if (ref.isEmpty()) {
            ++col;
            if (row < 0)
                row = 0;
        } else {
            auto at = parseCellName(str(ref));
            if (!at)
                return fault("celda " + str(ref) + " fuera de la hoja");
            std::tie(row, col) = *at;
        }
        // Catches cells placed by counting; parseCellName() has already limited those with a
        // reference.
        if (col >= kMaxCols)
            return fault("columna fuera de la hoja");
        const QString type = attribute(x, QLatin1StringView("t"));
        QString value, inline_;
        bool hasValue = false, hasInline = false;
        // The cell's children: its value, an inline text, a formula (not read).
        while (x.readNextStartElement()) {
            if (x.name() == u"v") {
                value = x.readElementText();
                hasValue = true;
            } else if (x.name() == u"is") {
                hasInline = true;
                while (x.readNextStartElement()) {
                    if (x.name() == u"t")
                        inline_ += unescaped(x.readElementText());
                    else if (x.name() == u"r") {
                        while (x.readNextStartElement()) {
                            // Only <t> directly inside the text or inside one of its runs counts.
                            // Other children, phonetic readings among them, are skipped whole.
                            if (x.name() == u"t")
                                inline_ += unescaped(x.readElementText());
                            else
                                x.skipCurrentElement();
                        }
                    } else
                        x.skipCurrentElement();
                }
            } else {
                x.skipCurrentElement();
            }
        }
        XlsxCell cell;
        if (type == u"inlineStr") {
            if (!hasInline)
                continue;
            cell.kind = XlsxCell::Kind::Text;
            cell.text = inline_;
        } else if (!hasValue || (value.isEmpty() && type != u"str")) {
            continue;   // a styled cell, or a formula saved without its value
        } else if (type == u"s") {
            bool ok = false;
            const qsizetype i = value.trimmed().toLongLong(&ok);
            // The index counts from 0, so "3" means the fourth shared text. Without this check a
            // damaged book would read past the end of shared_.
            if (!ok || i < 0 || std::size_t(i) >= shared_.size())
                return fault("la celda " + cellName(row, col) + " nombra un texto que no existe");
            cell.kind = XlsxCell::Kind::Text;
            cell.text = shared_[std::size_t(i)];
        } else if (type == u"str" || type == u"d") {
            cell.kind = XlsxCell::Kind::Text;
            cell.text = unescaped(value);
        } else if (type == u"b") {
            cell.kind = XlsxCell::Kind::Boolean;
            cell.number = value.trimmed() == u"1" ? 1 : 0;
            cell.text = cell.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"e") {
            cell.kind = XlsxCell::Kind::Error;
            cell.text = value;
        } else {
            bool ok = false;
            cell.number = value.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(cell.number))   // toDouble takes "nan" and "inf" too
                return fault("la celda " + cellName(row, col) + " no tiene un número: " + str(value));
            cell.kind = XlsxCell::Kind::Number;
            // The digits are kept as written beside the double, which may not hold them exactly.
            cell.text = value.trimmed();
        }
        // If a position appears twice, the later cell replaces the earlier one.
        into.cells_[{row, col}] = std::move(cell);
        // One past the last row holding a stored cell: a last cell at C3 gives 3. Trailing rows
        // with only styled cells do not count.
        into.rows_ = std::max(into.rows_, row + 1);
        if (into.cells_.size() > kMaxCells)
            return fault("tiene demasiadas celdas (más de " + std::to_string(kMaxCells) + ")");
    }
    if (x.hasError())
        return fault("no es XML válido: " + str(x.errorString()));
    return true;
}

int32_t XlsxBook::day(double serial) const
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well. It
    // also keeps the conversion to long below within range.
    if (!(serial >= 1 && serial <= 2958465))   // to 31.12.9999 in the 1900 system; a NaN too
        return 0;
    // The fraction is the time of day and is dropped.
    const long whole = long(serial);
    // Here serial 0 is 1 January 1904, so serial 1 gives 2 January.
    if (date1904_)
        return date::fromYmd(1904, 1, 1) + int32_t(whole);
    // The 1900 system counts a 29 February 1900 that never was (serial 60).
    if (whole == 60)
        return 0;
    // Two bases step around the missing day: serial 59 counts from 31.12.1899 and gives 28
    // February 1900, while 61 counts from 30.12.1899 and gives 1 March, the day after it.
    return date::fromYmd(1899, 12, whole < 60 ? 31 : 30) + int32_t(whole);
}

} // namespace file
