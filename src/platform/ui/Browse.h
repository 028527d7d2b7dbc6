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
// The rows, their reading through the view and the record buffers are the
// row list's (BrowseRows); the Qt model is BrowseModel. Browse itself is
// the controller: orders, locators, parent and children, the selection, the
// moves and the list widget's keys. The selected row is put back into the
// buffer (and the computed fields into their variables) whenever the
// selection moves and after every read.
//
// Opening, scrolling, locating and jumping to the end each read one page or
// two, whatever the size of the table.

#include "platform/db/Connection.h"
#include "platform/file/Record.h"
#include "platform/ui/BrowseOrder.h"
#include "platform/ui/BrowseRows.h"
#include "platform/ui/Field.h"
#include "platform/ui/Locator.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QTableView;
class QWidget;

namespace ui {

class BrowseHeader;
class BrowseModel;
class BrowseSizer;

class Browse : public QObject, public BrowseHooks {
    Q_OBJECT
public:
    // `list` may be null: the browse then reads without showing (tests, batch).
    // A browse is owned by the window that makes it (a std::unique_ptr
    // member, or a local), never by a QObject parent (it takes none); it
    // must go before its list widget and its record buffer. Destroyed, it
    // leaves its parent and children browses: a child left without its
    // parent lists nothing.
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
    // row whose `key` (a unique column, not a date) equals the listed
    // row's `from` column, or is cleared when there is none. The rows of a
    // whole page come in one statement instead of one read per row. With
    // `columns`, only those (and the key) are read; the others are left
    // cleared in `target`.
    void addLookup(file::Record &target, const file::KeyDef &key, std::string from,
                   std::vector<std::string> columns = {});
    // The same for a key of several columns: `from` names the listed row's
    // column for each part of `key`, in key order (the rows of a page come
    // in one statement of OR-ed key terms).
    void addLookup(file::Record &target, const file::KeyDef &key, std::vector<std::string> from,
                   std::vector<std::string> columns);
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
    // the columns (file::View::projectsByDefault); whole rows elsewhere. In
    // a child list (its pages are one parent row's children, re-read at
    // every move of the parent, where reading each new selected row again
    // by its key would cost more than the columns left out save) the
    // selected row is read whole only when asked for: by updateBuffer(),
    // or by value() of a column the page did not read. Until then moving
    // the selection puts the columns read into the buffer and leaves the
    // others cleared, so `fields` names every column the window reads from
    // the buffer as the selection moves.
    void setNeededColumns(std::vector<std::string> fields);
    // The select button of a lookup: clicking it, double-clicking a row or
    // pressing Enter on the list puts the selected row into the buffers and
    // calls onSelect.
    void setSelectButton(QAbstractButton *button, std::function<void()> onSelect);

    // Hooks (BrowseHooks): validateRecord (ValidateRecord) and
    // setQueueRecord (SetQueueRecord), called for every row read.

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
    // Whether the selected row's value in the current locator's column
    // begins with `value` (a text column) or equals it (other types).
    bool selectedMatches(const std::string &value) const;
    void first();
    void last();
    // Reloads keeping the selected row.
    void reload();
    // Reads one more page at the end / the start; false when there is none.
    bool fetchForward();
    // Reads every row after those listed in one statement (file::View::
    // stream), for a caller that lists everything: a batch tool printing a
    // list, inside a read transaction so that all of it is one snapshot.
    // False when nothing was left; error() tells a failed read.
    bool fetchAll();
    // The same read, the rows handed to `each` as their columns' texts
    // (cellText) instead of being listed, so that memory does not grow with
    // them: for printing a list too long to keep. False when the read
    // failed (error()); the list is at its end afterwards.
    bool printRest(const std::function<void(const std::vector<QString> &cells)> &each);
    bool fetchBackward();
    bool atStart() const { return atStart_; }
    bool atEnd() const { return atEnd_; }

    // --- rows and selection ---
    int rowCount() const { return rows_.count(); }
    int selectedRow() const { return selected_; }
    bool hasSelection() const { return selected_ >= 0; }
    // The list this one follows (followParent); null for a list of its own.
    Browse *parentList() const { return parent_; }
    // The browse shown in a list widget; null for a widget without one.
    static Browse *of(const QWidget *list);
    void select(int row);
    // Puts the selected row into the buffers, whole (the "update buffer"
    // before acting on a selection), and the children's selected rows into
    // theirs; clears the buffer when nothing is selected.
    void updateBuffer();
    // A value of a listed row by field name (table column or computed field).
    db::Value value(int row, std::string_view field) const;
    db::Value selectedValue(std::string_view field) const;
    QString cellText(int row, int column) const;
    const db::Error &error() const { return rows_.error(); }
    const std::string &lastSql() const { return rows_.lastSql(); }

    // --- for header sorting ---
    const file::TableDef &table() const { return buffer_.def(); }
    const std::vector<BrowseColumn> &columns() const { return rows_.columns(); }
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
    // An entry locator was taken (its entry left after a change): `found`
    // is false when no row begins with the typed value (the list then
    // stands on the next row after it, or on none).
    void located(const QString &typed, bool found);
    // A read was rejected by the database (error() tells why); the rows
    // read before it stay listed.
    void readFailed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Order {
        SortOrder key;
        std::unique_ptr<Locator> locator;
    };

    void growColumns();
    void applyQuery();
    bool rangesReady();
    std::vector<bool> readMask() const;
    // Puts the selected row into the buffers; `whole`: a partial one read
    // whole first, also in a list that reads it whole only when asked.
    void restoreBuffer(bool whole = false);
    bool wholeWhenAsked() const;
    void completeRow(int row);
    void setRows(BrowseRows::Loaded loaded);
    void loadEnd(bool fromStart);   // first() / last()
    void loadAround(const RowValues &anchor, bool inclusive, int prefix);
    void loadEmpty();
    void parentMoved();
    void reloadAtStart();
    void selectionMovedInView();
    void topReached();
    RowValues locatorAnchor(int column, const db::Value &v, int &prefix) const;

    db::Connection &db_;
    file::Record &buffer_;
    BrowseRows rows_;
    QTableView *list_ = nullptr;
    BrowseHeader *header_ = nullptr;
    BrowseModel *model_ = nullptr;

    std::vector<Order> orders_;
    Browse *parent_ = nullptr;
    std::vector<std::pair<int, int>> links_;     // child column, parent column
    std::vector<Browse *> children_;
    std::vector<db::Value> parentKey_;            // the parent row the child was last read for

    int current_ = 0;
    bool replaced_ = false;
    SortOrder replacement_;
    Locator *replacementLocator_ = nullptr;
    bool orderDirty_ = true;
    bool project_ = false;
    bool engineRule_ = false;            // setNeededColumns: project_ by the engine
    std::vector<int> readColumns_;       // declared by the window

    std::unique_ptr<BrowseSizer> sizer_;   // with a list
    bool holdSizing_ = false;

    bool atStart_ = true;
    bool atEnd_ = true;
    int selected_ = -1;
    bool opened_ = false;
    bool loading_ = false;

    QAbstractButton *selectButton_ = nullptr;
    std::function<void()> onSelect_;
};

} // namespace ui
