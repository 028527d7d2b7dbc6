#pragma once
// Reads what an .xlsx workbook holds, cell by cell: texts (shared and
// inline), numbers, booleans and error values, by sheet name. Formatting is
// not read; a date is the number the cell holds (its serial), turned into a
// day number by XlsxBook::day(). A formula's cell gives its saved value.
// A text's _xHHHH_ escapes are read as the characters they stand for.
//
//   file::XlsxBook book;
//   if (!book.open(path)) return fail(book.error());
//   const file::XlsxSheet *items = book.sheet("Items");
//   if (!items) return fail(book.error());
//   const file::XlsxCell &b2 = items->cell(1, 1);
//
// The sizes read are bounded (the file, each part unpacked, the cells), so
// that a large or hostile file is refused with its reason instead of
// filling memory.

#include <QString>

class QXmlStreamReader;

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace file {

struct XlsxCell {
    enum class Kind { Empty, Text, Number, Boolean, Error };
    Kind kind = Kind::Empty;
    QString text;        // the text of a Text or Error cell, the written number of a Number
    double number = 0;   // a Number's value; 1 or 0 for a Boolean

    bool empty() const { return kind == Kind::Empty || (kind == Kind::Text && text.trimmed().isEmpty()); }
};

// Rows and columns counted from 0: "B2" is row 1, column 1.
std::optional<std::pair<int, int>> parseCellName(std::string_view a1);
std::string cellName(int row, int col);

class XlsxSheet {
public:
    // The cell at row, column; an empty one where the sheet holds none.
    const XlsxCell &cell(int row, int col) const;
    // One past the last row that holds a cell.
    int rowCount() const { return rows_; }
    std::size_t cellCount() const { return cells_.size(); }

private:
    friend class XlsxBook;
    std::map<std::pair<int, int>, XlsxCell> cells_;
    int rows_ = 0;
};

class XlsxBook {
public:
    static constexpr qint64 kMaxFileBytes = 32ll << 20;    // the .xlsx itself
    static constexpr qint64 kMaxPartBytes = 64ll << 20;    // one part unpacked
    static constexpr qint64 kMaxTotalBytes = 256ll << 20;  // every part read, unpacked
    static constexpr std::size_t kMaxCells = 2'000'000;    // in one sheet
    static constexpr int kMaxRows = 1048576, kMaxCols = 16384;

    XlsxBook();
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    // Opens the workbook and reads its list of sheets and shared texts.
    // False with error() for a file that is not an .xlsx (not a zip, or a
    // zip without a workbook), too large, or unreadable.
    bool open(const QString &path);
    // A Spanish sentence naming the file; empty while nothing failed.
    const std::string &error() const { return error_; }

    // The sheets' names, in the workbook's order.
    std::vector<std::string> sheetNames() const;
    // The sheet of that name, read on first use; null with error() when
    // the book has none of that name or it cannot be read.
    const XlsxSheet *sheet(const std::string &name);

    // The day number of a date cell's serial (the workbook's 1900 or 1904
    // date system); 0 for a serial that is no date.
    int32_t day(double serial) const;

private:
    struct Zip;
    bool fail(const std::string &why);
    bool readPart(const std::string &name, QByteArray &into);
    bool readXml(const std::string &name, QXmlStreamReader &x);
    bool readSharedStrings(const std::string &part);
    bool readSheet(const std::string &part, XlsxSheet &into);

    std::unique_ptr<Zip> zip_;
    QString path_;
    std::string error_;
    std::vector<std::pair<std::string, std::string>> sheets_;   // name, part
    std::map<std::string, XlsxSheet> read_;
    std::vector<QString> shared_;
    bool date1904_ = false;
    qint64 readBytes_ = 0;
};

} // namespace file
