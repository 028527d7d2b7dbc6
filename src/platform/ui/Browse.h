#pragma once
// Browse: a list over one table, read in pages in sort order.
//
// The list shows columns of the table and fields the window computes per
// row (addField). Each sort order (one per tab, addSortOrder) is a key of
// the table; header sorting replaces it for a while with an order text
// (ReplaceSort/RestoreSort). Ranges keep the list to rows whose columns
// equal given values; a child browse takes its ranges from the selected row
// of its parent and reloads whenever that selection moves.
//
// Every row read goes through the record buffer: the row is put into the
// buffer, ValidateRecord decides whether it is listed, SetQueueRecord
// prepares the computed fields, which are then taken. The selected row is
// put back into the buffer (and the computed fields into their variables)
// whenever the selection moves and after every read.
//
// Rows are read a page at a time by keyset paging (BrowseQuery): opening,
// scrolling, locating and jumping to the end each read one page or two,
// whatever the size of the table.

#include "platform/db/Connection.h"
#include "platform/file/Record.h"
#include "platform/ui/BrowseOrder.h"
#include "platform/ui/BrowseQuery.h"
#include "platform/ui/Field.h"
#include "platform/ui/Locator.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QTableView;

namespace ui {

class BrowseHeader;
class BrowseModel;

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

class Browse : public QObject {
    Q_OBJECT
public:
    // `list` may be null: the browse then reads without showing (tests, batch).
    // A browse is owned by the window that makes it (a std::unique_ptr
    // member, or a local), never by a QObject parent; it must go before its
    // list widget and its record buffer. Destroyed, it leaves its parent and
    // children browses: a child left without its parent lists nothing.
    Browse(db::Connection &db, file::Record &buffer, QTableView *list);
    ~Browse() override;
    Browse(const Browse &) = delete;
    Browse &operator=(const Browse &) = delete;

    // --- set-up, before open() ---
    // A field computed per row: `get` is read after SetQueueRecord, `put`
    // (optional) receives the value when its row is selected.
    void addField(std::string name, std::function<db::Value()> get,
                  std::function<void(const db::Value &)> put = {});
    // A field of another buffer (a lookup's target), shown per row and put
    // back into that buffer when its row is selected.
    void addField(std::string name, ui::Field field);
    // A row of another table for every listed row, as a keyed read into
    // `target` would leave it: before SetQueueRecord, `target` holds the
    // row whose `key` (one unique column, not a date) equals the listed
    // row's `from` column, or is cleared when there is none. The rows of a
    // whole page come in one statement instead of one read per row. With
    // `columns`, only those (and the key) are read; the others are left
    // cleared in `target`.
    void addLookup(file::Record &target, const file::KeyDef &key, std::string from,
                   std::vector<std::string> columns = {});
    void addColumn(BrowseColumn column);
    // Returns the order number (1, 2, ...). The locator is owned by the browse.
    int addSortOrder(const file::KeyDef &key, std::unique_ptr<Locator> locator = nullptr);
    // Rows whose column equals the value; evaluated at every reload.
    void addRange(std::string column, std::function<db::Value()> value);
    // A condition in SQL written by the program, never by the user.
    void setFilterSql(std::string sql, std::vector<db::Value> params = {});
    // A child list: its `childColumn` equals the parent's selected row's
    // `parentColumn`; without a parent selection the child is empty. When
    // the parent's selection moves the child reads from its start; when the
    // parent reloads onto the same row the child keeps its selected row.
    void followParent(Browse &parent, std::vector<std::pair<std::string, std::string>> links);
    void setPageSize(int rows);
    // Pages select only the columns the list needs: those shown, the sort
    // orders', ranges', links' and lookups' columns, and `fields` (the
    // columns the window's hooks use). The others are cleared in the buffer
    // while rows are read, and value() gives them cleared for rows not yet
    // selected. A row gets all its columns, read again by its unique key,
    // when it is first put into the buffer as the selected row. Tables with
    // no unique key are always read whole.
    void setReadColumns(std::vector<std::string> fields);
    // setReadColumns where the view's engine rule says pages read part of
    // the columns (file::View::projectsByDefault); whole rows elsewhere.
    void setNeededColumns(std::vector<std::string> fields);
    // The select button of a lookup: clicking it, double-clicking a row or
    // pressing Enter on the list puts the selected row into the buffers and
    // calls onSelect.
    void setSelectButton(QAbstractButton *button, std::function<void()> onSelect);

    // Hooks; the defaults call the functions below when set.
    virtual RecordAction ValidateRecord();
    virtual void SetQueueRecord();
    std::function<RecordAction()> validateRecord;
    std::function<void()> setQueueRecord;

    // Reads the first page (or the page around the buffer's row when
    // `atBuffer`, the buffer holding a row of the table).
    void open(bool atBuffer = false);

    // --- sort orders ---
    int sortOrder() const { return current_; }
    // SetSort: chooses an order by number; a header-click order is dropped.
    // Emits sortChanged when the number changes.
    void setSort(int order);
    // Orders the list by an order text for the current sort order; false
    // (and nothing changes) when the text names anything but the table's
    // columns. `locator` becomes the current order's locator when given.
    bool ReplaceSort(const std::string &orderText, Locator *locator = nullptr);
    // Back to the current sort order's own key.
    void RestoreSort();
    // Reloads from the database (keeping the selected row where it still is
    // listed) when forced or when the order changed since the last load.
    void ResetSort(bool force);
    // The current locator now searches the first column of the current order.
    void SetLocatorFromSort();
    bool sortReplaced() const;
    const SortOrder &currentOrder() const;   // as chosen, without tie-breakers
    std::string currentOrderText() const;
    Locator *locator(int order) const;
    Locator *currentLocator() const;

    // --- moving ---
    // Positions on the first row at or after `value` in the locator's column.
    bool locate(const std::string &value);
    void first();
    void last();
    // Reloads keeping the selected row.
    void reload();
    // Reads one more page at the end / the start; false when there is none.
    bool fetchForward();
    bool fetchBackward();
    bool atStart() const { return atStart_; }
    bool atEnd() const { return atEnd_; }

    // --- rows and selection ---
    int rowCount() const { return int(rows_.size()); }
    int selectedRow() const { return selected_; }
    bool hasSelection() const { return selected_ >= 0; }
    void select(int row);
    // Puts the selected row into the buffers (the "update buffer" before
    // acting on a selection); clears the buffer when nothing is selected.
    void updateBuffer();
    // A value of a listed row by field name (table column or computed field).
    db::Value value(int row, std::string_view field) const;
    db::Value selectedValue(std::string_view field) const;
    QString cellText(int row, int column) const;
    const db::Error &error() const { return lookupError_ ? lookupError_ : query_.error(); }
    const std::string &lastSql() const { return query_.lastSql(); }

    // --- for header sorting ---
    const file::TableDef &table() const { return buffer_.def(); }
    const std::vector<BrowseColumn> &columns() const { return columns_; }
    QString headerText(int column) const;
    void setHeaderText(int column, const QString &text);
    QTableView *list() const { return list_; }
    BrowseHeader *header() const { return header_; }
    // The queue field shown in a column in upper case ("CTZ:NRO_CTZ"); empty
    // for an unknown column.
    std::string columnField(int column) const;
    // Whether the field is a column of the browse's table.
    bool isTableField(std::string_view field) const;

signals:
    // The selected row changed (also after a reload).
    void newSelection();
    void sortChanged(int order, int previous);
    void reloaded();
    // A read was rejected by the database (error() tells why); the rows
    // read before it stay listed.
    void readFailed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        RowValues values;
        std::vector<db::Value> extras;
        mutable std::vector<QString> display;   // filled by cellText
        bool partial = false;                   // only the columns the list reads
    };
    struct Field {
        std::string name;
        std::function<db::Value()> get;
        std::function<void(const db::Value &)> put;
    };
    struct Source {
        int column = -1;         // table column
        int extra = -1;          // computed field
    };
    struct Order {
        SortOrder key;
        std::unique_ptr<Locator> locator;
    };
    struct ValueLess {
        bool operator()(const db::Value &a, const db::Value &b) const;
    };
    struct Lookup {
        file::Record *target = nullptr;
        int key = -1;            // column of the target's table
        int from = -1;           // column of the browse's table
        std::vector<int> columns;   // of the target's table, as selected
        std::string sql;         // SELECT <columns> FROM <table> WHERE <key> IN (
        // The rows found for the batch being read, by key value.
        std::map<db::Value, RowValues, ValueLess> found;
    };

    Source resolve(std::string_view field) const;
    int initialWidth(const BrowseColumn &c) const;
    void growColumns();
    void applyQuery();
    bool rangesReady();
    // Reads accepted rows in a direction; `exhausted` tells whether the
    // table has no more rows that way. Leaves the last row read in `cursor`.
    bool readAccepted(BrowseQuery::Direction dir, BrowseQuery::Anchor anchor, const RowValues *from, int want,
                      std::vector<Row> &out, bool &exhausted, int prefix = -1);
    Row makeRow();
    Row makePartialRow(RowValues page);
    void setColumn(int col, const db::Value &v);
    db::Value getColumn(int col) const;
    // Reads the rows of every lookup for a batch; false when the database refused.
    bool readLookups(const std::vector<RowValues> &batch, std::size_t from);
    void putLookups();
    void putRow(const Row &row);
    std::vector<bool> readMask() const;
    // Reads the rest of a partial row; false when the database refused.
    bool completeRow(int row);
    void restoreBuffer();
    void setRows(std::vector<Row> rows, bool atStart, bool atEnd, int select);
    void readEndPage(bool fromStart, std::vector<Row> &rows, bool &exhausted);
    void loadEnd(bool fromStart);   // first() / last()
    void loadAround(const RowValues &anchor, bool inclusive, int prefix);
    void loadEmpty();
    void parentMoved();
    void reloadAtStart();
    void selectionMovedInView();
    void topReached();
    RowValues locatorAnchor(int column, const db::Value &v, int &prefix) const;

    friend class BrowseModel;

    db::Connection &db_;
    file::Record &buffer_;
    QTableView *list_ = nullptr;
    BrowseHeader *header_ = nullptr;
    BrowseModel *model_ = nullptr;
    BrowseQuery query_;
    std::vector<file::FieldRef> refs_;   // the buffer's fields, by column

    std::vector<Field> fields_;
    std::vector<Lookup> lookups_;
    db::Error lookupError_;
    std::vector<BrowseColumn> columns_;
    std::vector<Source> sources_;
    std::vector<QString> headerTexts_;
    std::vector<Order> orders_;
    std::vector<std::pair<int, std::function<db::Value()>>> ranges_;
    std::string filterSql_;
    std::vector<db::Value> filterParams_;
    Browse *parent_ = nullptr;
    std::vector<std::pair<int, int>> links_;     // child column, parent column
    std::vector<Browse *> children_;
    std::vector<db::Value> parentKey_;            // the parent row the child was last read for

    int current_ = 0;
    bool replaced_ = false;
    SortOrder replacement_;
    Locator *replacementLocator_ = nullptr;
    bool orderDirty_ = true;
    int pageSize_ = 50;
    bool project_ = false;
    std::vector<int> readColumns_;       // declared by the window
    bool reading_ = false;               // pages select part of the columns
    std::vector<int> readNow_;           // those columns

    std::deque<Row> rows_;
    bool atStart_ = true;
    bool atEnd_ = true;
    // The first / last row read (listed or not), where paging goes on from.
    RowValues headCursor_;
    RowValues tailCursor_;
    int selected_ = -1;
    bool opened_ = false;
    bool loading_ = false;

    QAbstractButton *selectButton_ = nullptr;
    std::function<void()> onSelect_;
};

} // namespace ui
