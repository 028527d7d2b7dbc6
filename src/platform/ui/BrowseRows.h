#pragma once
// BrowseRows: the rows a Browse lists, read through a file::View, with the
// record buffers and the per-row hooks.
//
// Every row read goes through the record buffer: the row is put into the
// buffer, validateRecord decides whether it is listed, the lookups fill
// their buffers, setQueueRecord prepares the computed fields, which are
// then taken. putRow() puts a listed row back into the buffers (and its
// computed fields into their variables).
//
// Rows are read a page at a time by keyset paging: the first / last page,
// the page around a row, one more page at either end. The first and last
// rows read (listed or not) are where paging goes on from.

#include "platform/db/Connection.h"
#include "platform/file/Record.h"
#include "platform/file/View.h"
#include "platform/ui/BrowseOrder.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

using RowValues = file::ValueRow;   // one value per table column

struct BrowseColumn {
    std::string header;          // header text as the list format defines it
    std::string group;           // header group over the column; empty for none
    int width = 0;               // dialog units (a quarter of the average character width)
    std::string picture;         // "@s16", "@n12.2", "@d6."
    std::string field;           // queue field shown: a table column ("CTZ:NRO_CTZ") or a computed field
    Qt::Alignment align = {};    // none given: numbers right, everything else left
    bool resizable = true;
};

enum class RecordAction { Ok, Filtered, OutOfRange };

// The hooks a window sets on a list, called with the row read in the buffer.
struct BrowseHooks {
    std::function<RecordAction()> validateRecord;   // listed, left out, or nothing further
    std::function<void()> setQueueRecord;           // computes the row's fields
};

class BrowseRows {
public:
    struct Row {
        RowValues values;
        std::vector<db::Value> extras;           // computed fields, as added
        mutable std::vector<QString> display;    // filled by cellText, a null text not yet
        bool partial = false;                    // only the columns the list reads
    };
    // Where a page read starts and which rows it takes, in list order.
    struct Loaded {
        std::vector<Row> rows;
        bool atStart = true;
        bool atEnd = true;
        int select = -1;
    };

    BrowseRows(db::Connection &db, file::Record &buffer, const BrowseHooks &hooks);
    BrowseRows(const BrowseRows &) = delete;
    BrowseRows &operator=(const BrowseRows &) = delete;

    const file::TableDef &table() const { return buffer_.def(); }
    file::Record &buffer() { return buffer_; }
    // Called when a read was rejected (error() tells why).
    std::function<void()> failed;

    // --- set-up ---
    void addField(std::string name, std::function<db::Value()> get, std::function<void(const db::Value &)> put);
    // `from`: the browse's column for each part of `key`, in key order.
    void addLookup(file::Record &target, const file::KeyDef &key, std::vector<std::string> from,
                   std::vector<std::string> columns);
    // The column with its alignment settled; throws on an unknown field.
    const BrowseColumn &addColumn(BrowseColumn column);
    void addRange(int column, std::function<db::Value()> value);
    void setFilterSql(std::string sql, std::vector<db::Value> params);
    void setPageSize(int rows) { pageSize_ = std::max(2, rows); }
    int pageSize() const { return pageSize_; }
    const std::vector<BrowseColumn> &columns() const { return columns_; }
    const std::vector<std::pair<int, std::function<db::Value()>>> &ranges() const { return ranges_; }
    // Columns the list itself needs: shown, ranges', lookups'.
    void markNeeded(std::vector<bool> &read) const;

    // --- the statement ---
    // Ranges (the own ones plus `links`), filter and order for the next
    // reads; with `read`, pages select only the marked columns.
    void apply(const SortOrder &order, const std::vector<file::View::Range> &links, const std::vector<bool> *read);
    const SortOrder &effectiveOrder() const { return view_.order(); }
    const file::KeyDef *uniqueKey() const { return view_.uniqueKey(); }

    // --- reading ---
    Loaded readEnd(bool fromStart);
    // A page from the anchor on (its own position included when
    // `inclusive`) and half a page before it, the first row from the anchor
    // on selected; false when nothing is listed from the anchor on.
    bool readAround(const RowValues &anchor, bool inclusive, int prefix, Loaded &out);
    // One more page after the last row / before the first; `exhausted`
    // when nothing further that way.
    std::vector<Row> readForward(bool &exhausted);
    // Every row after the last one, in one statement read a batch at a time
    // (file::View::stream). With `take`, each batch of rows goes to it as
    // it is read, and none is returned.
    std::vector<Row> readRest(const std::function<void(std::vector<Row> &)> &take = {});
    std::vector<Row> readBackward(bool &exhausted);
    void forgetCursors();
    bool hasTail() const { return !tailCursor_.empty(); }
    bool hasHead() const { return !headCursor_.empty(); }
    bool reading() const { return reading_; }

    // --- the rows listed ---
    int count() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    const Row &at(int row) const { return rows_[std::size_t(row)]; }
    void assign(std::vector<Row> rows);
    void append(std::vector<Row> rows);
    void prepend(std::vector<Row> rows);

    // Puts a listed row into the buffers.
    void putRow(int row);
    // Cleared buffers with the ranges' values, computed fields cleared.
    void putNone();
    // Reads the rest of a partial row by its key; false when the database
    // refused. `changed` tells whether a shown value is no longer as listed.
    bool completeRow(int row, bool &changed);

    // A value of a listed row by field name (table column or computed field).
    db::Value value(int row, std::string_view field) const;
    QString cellText(int row, int column) const;
    // A column's text for a row read but not listed (readRest's `take`).
    QString cellText(const Row &row, int column) const;
    // The value a column shows, before its picture.
    const db::Value &shownValue(int row, int column) const;
    // Whether the field is a column of the table (not a computed field).
    bool isTableField(std::string_view field) const;
    // Whether pages read the field: a computed field, or a column read.
    bool readsField(std::string_view field) const;

    const db::Error &error() const { return lookupError_ ? lookupError_ : pageError_; }
    const std::string &lastSql() const { return view_.lastSql(); }

private:
    struct Field {
        std::string name;
        std::function<db::Value()> get;
        std::function<void(const db::Value &)> put;
    };
    struct Source {
        int column = -1;         // table column
        int extra = -1;          // computed field
    };
    using KeyValues = std::vector<db::Value>;   // one per key part
    struct KeyHash {
        std::size_t operator()(const KeyValues &k) const;
    };
    struct Lookup {
        file::Record *target = nullptr;
        const file::KeyDef *keyDef = nullptr;
        std::vector<int> key;    // columns of the target's table, in key order
        std::vector<int> from;   // columns of the browse's table, one per key part
        std::vector<int> columns;   // of the target's table, read
        std::unique_ptr<file::View> view;   // over the target's table
        std::vector<file::FieldRef> refs;   // the target's fields, by column
        // The rows found for the batch being read, by key values.
        std::unordered_map<KeyValues, RowValues, KeyHash> found;
        // Record::clear over the fields reached once.
        void clearTarget() const;
    };
    db::Value keyPart(const Lookup &l, std::size_t part, const db::Value &v);
    KeyValues keyOf(const Lookup &l, const RowValues &row);

    Source resolve(std::string_view field) const;
    // want < 0: every row there is, streamed, each batch to `take` when given.
    bool read(file::View::Direction dir, file::View::Anchor anchor, const RowValues *from, int want,
              std::vector<Row> &out, bool &exhausted, int prefix = -1,
              const std::function<void(std::vector<Row> &)> &take = {});
    void setColumn(int col, const db::Value &v);
    void clearColumn(int col);
    db::Value getColumn(int col) const;
    Row makeRow(RowValues &read);
    bool readLookups(const std::vector<RowValues> &batch, std::size_t from);
    void putLookups();
    void fail();

    db::Connection &db_;
    file::Record &buffer_;
    const BrowseHooks &hooks_;
    file::View view_;
    std::vector<file::FieldRef> refs_;   // the buffer's fields, by column

    std::vector<Field> fields_;
    std::vector<Lookup> lookups_;
    std::vector<BrowseColumn> columns_;
    std::vector<Source> sources_;
    std::vector<std::pair<int, std::function<db::Value()>>> ranges_;
    std::string filterSql_;
    std::vector<db::Value> filterParams_;
    int pageSize_ = 50;
    bool reading_ = false;               // pages select part of the columns
    std::vector<int> readNow_;           // those columns
    std::vector<int> unreadNow_;         // the others

    std::deque<Row> rows_;
    RowValues headCursor_;
    RowValues tailCursor_;
    db::Error pageError_;
    db::Error lookupError_;
};

} // namespace ui
