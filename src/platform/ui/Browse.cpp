/*
 * Keeps a scrolling list over a table, reading it a page at a time around a selected row. A load
 * hands the order and links to rows_ (applyQuery), reads a page, swaps it in through the model
 * (setRows) and selects a row. Selecting puts that row in the record buffer and emits
 * newSelection, which makes child lists load in turn. The flag loading_ is up while rows are read
 * or changed, so that signals the view sends meanwhile start no second read and move no selection.
 * Without a list widget the same paths run on rows_ and model_ alone.
 */
#include "platform/ui/Browse.h"

#include "platform/date/Date.h"
#include "platform/file/View.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/BrowseHeader.h"
#include "platform/ui/BrowseModel.h"
#include "platform/ui/BrowseSizer.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace ui {

namespace {

std::string upperAscii(std::string s)
{
    // The cast is needed because toupper is undefined for negative values, which the bytes of
    // accented UTF-8 letters are where char is signed.
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// ---------------------------------------------------------------- set-up

namespace {
constexpr const char *kBrowseProperty = "travoBrowse";
} // namespace

Browse *Browse::of(const QWidget *list)
{
    // Null for a list without a Browse: the unset property holds no object, and qobject_cast
    // passes null through.
    return list ? qobject_cast<Browse *>(list->property(kBrowseProperty).value<QObject *>()) : nullptr;
}

Browse::Browse(db::Connection &db, file::Record &buffer, QTableView *list)
    : db_(db), buffer_(buffer), rows_(db, buffer, *this), list_(list)
{
    rows_.failed = [this] { emit readFailed(); };
    model_ = new BrowseModel(rows_, this);
    // Its window finds it there (to read its lists again after a lost connection).
    if (list_)
        list_->setProperty(kBrowseProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    // The view can ask for more rows while a read is still changing the model; loading_ refuses
    // that nested request.
    model_->canFetch = [this] { return opened_ && !atEnd_ && !loading_; };
    model_->fetch = [this] { fetchForward(); };
    if (list_) {
        header_ = new BrowseHeader(list_);
        list_->setHorizontalHeader(header_);
        sizer_ = std::make_unique<BrowseSizer>(*list_, *header_);
        list_->setModel(model_);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->verticalHeader()->hide();
        list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
        list_->setWordWrap(false);
        list_->setTabKeyNavigation(false);
        list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);   // fetchBackward keeps the place in rows
        list_->installEventFilter(this);
        connect(model_, &QAbstractItemModel::modelReset, this, &Browse::growColumns);
        connect(model_, &QAbstractItemModel::rowsInserted, this, &Browse::growColumns);
        connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &, const QModelIndex &) { selectionMovedInView(); });
        // Scrolling to the top reads the page before the first row. topReached() ignores the
        // signal when the move comes from a load.
        connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
            if (v == list_->verticalScrollBar()->minimum())
                topReached();
        });
        // A double click goes through the select button, so a hidden or disabled button also
        // blocks selecting by mouse. Enter follows the same rule in eventFilter().
        connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
            if (selectButton_ && selectButton_->isVisible() && selectButton_->isEnabled())
                selectButton_->click();
        });
    }
}

// A child outlives its parent as a child without a parent selection (it
// lists nothing); a parent forgets a child that goes first.
Browse::~Browse()
{
    // The property is cleared only while it still names this object: another Browse set up later
    // on the same list has put its own there.
    if (list_ && of(list_) == this)
        list_->setProperty(kBrowseProperty, QVariant());
    if (parent_) {
        auto &siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // The child keeps its links_ while parent_ becomes null. rangesReady() recognises that pair
    // and answers false, so the child's next load shows an empty list instead of the whole table.
    for (Browse *child : children_) {
        child->parent_ = nullptr;
        disconnect(this, nullptr, child, nullptr);
    }
}

void Browse::addField(std::string name, std::function<db::Value()> get, std::function<void(const db::Value &)> put)
{
    rows_.addField(std::move(name), std::move(get), std::move(put));
}

void Browse::addField(std::string name, ui::Field field)
{
    addField(std::move(name), [field] { return field.get(); }, [field](const db::Value &v) { field.set(v); });
}

// Columns grow to show every value read.
void Browse::growColumns()
{
    // setRows() holds this back while the model inserts rows, then calls it once for the finished
    // page.
    if (sizer_ && !holdSizing_)
        sizer_->grow(rows_);
}

void Browse::addLookup(file::Record &target, const file::KeyDef &key, std::string from,
                       std::vector<std::string> columns)
{
    rows_.addLookup(target, key, {std::move(from)}, std::move(columns));
}

void Browse::addLookup(file::Record &target, const file::KeyDef &key, std::vector<std::string> from,
                       std::vector<std::string> columns)
{
    rows_.addLookup(target, key, std::move(from), std::move(columns));
}

void Browse::addColumn(BrowseColumn column)
{
    // With no view attached, the column is added without a model reset.
    if (!list_) {
        model_->addHeader(QString::fromStdString(rows_.addColumn(std::move(column)).header));
        return;
    }
    // The number of columns changes, so the view has to go through a reset. Groups, resize modes
    // and sizes are then set again for the whole set of columns, not just the new one.
    model_->resetRows([&] { model_->addHeader(QString::fromStdString(rows_.addColumn(std::move(column)).header)); });
    const std::vector<BrowseColumn> &cols = rows_.columns();
    std::vector<QString> groups;
    for (const BrowseColumn &c : cols)
        groups.push_back(QString::fromStdString(c.group));
    header_->setGroups(groups);
    for (std::size_t i = 0; i < cols.size(); ++i)
        header_->setSectionResizeMode(int(i), cols[i].resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    sizer_->start(cols);
}

int Browse::addSortOrder(const file::KeyDef &key, std::unique_ptr<Locator> locator)
{
    Order o;
    o.key = keyOrder(key);
    if (locator) {
        // The field name is resolved here, so a misspelt locator field throws during set-up rather
        // than when someone types.
        locator->column_ = table().column(locator->field());
        if (locator->column_ < 0)
            throw std::logic_error("browse over " + table().name + ": unknown locator field " + locator->field());
        if (QLineEdit *entry = locator->entry()) {
            // The raw pointer stays good after the unique_ptr is moved into orders_, because
            // moving it does not move the Locator itself.
            Locator *loc = locator.get();
            connect(entry, &QLineEdit::editingFinished, this, [this, loc, entry] {
                // Leaving the entry also ends editing, so this can run for an entry whose order is
                // not the current one; it must not move the list then. A blank entry is still
                // passed to locate(), but located is not emitted for it.
                if (currentLocator() != loc)
                    return;
                const std::string typed = entry->text().toStdString();
                const bool moved = locate(typed);
                if (!text::clip(typed).empty())
                    emit located(entry->text(), moved && selectedMatches(typed));
            });
        }
    }
    o.locator = std::move(locator);
    orders_.push_back(std::move(o));
    // Order numbers start at 1 and 0 means none yet. The first order added becomes current without
    // a sortChanged signal.
    if (current_ == 0)
        current_ = 1;
    return int(orders_.size());
}

void Browse::addRange(std::string column, std::function<db::Value()> value)
{
    int c = table().column(column);
    if (c < 0)
        throw std::logic_error("browse over " + table().name + ": unknown range column " + column);
    rows_.addRange(c, std::move(value));
}

void Browse::setFilterSql(std::string sql, std::vector<db::Value> params)
{
    rows_.setFilterSql(std::move(sql), std::move(params));
}

void Browse::followParent(Browse &parent, std::vector<std::pair<std::string, std::string>> links)
{
    // parent_, links_ and parentKey_ have room for one parent, so a second call is refused.
    if (parent_)
        throw std::logic_error("browse over " + table().name + " follows a parent already");
    parent_ = &parent;
    parent.children_.push_back(this);
    for (auto &[childColumn, parentColumn] : links) {
        int c = table().column(childColumn);
        int p = parent.table().column(parentColumn);
        if (c < 0 || p < 0)
            throw std::logic_error("browse over " + table().name + ": unknown link " + childColumn + " = " + parentColumn);
        // Links are kept as column indexes, child first. applyQuery() uses the second to pick the
        // value out of the parent's selected row.
        links_.emplace_back(c, p);
    }
    connect(&parent, &Browse::newSelection, this, &Browse::parentMoved);
}

void Browse::setPageSize(int rows)
{
    rows_.setPageSize(rows);
}

void Browse::setReadColumns(std::vector<std::string> fields)
{
    for (const std::string &f : fields) {
        int c = table().column(f);
        if (c < 0)
            throw std::logic_error("browse over " + table().name + ": unknown read column " + f);
        readColumns_.push_back(c);
    }
    // Reading part of the columns is allowed only with a unique key; without one, rows are read
    // whole.
    project_ = rows_.uniqueKey() != nullptr;
}

void Browse::setNeededColumns(std::vector<std::string> fields)
{
    setReadColumns(std::move(fields));
    // The engine can turn partial reading off here but not on: setReadColumns() has already
    // refused it when there is no unique key. engineRule_ also lets a child list leave its
    // selected row partial until more of it is asked for, see wholeWhenAsked().
    project_ = project_ && file::View::projectsByDefault(db_.engine());
    engineRule_ = true;
}

std::vector<bool> Browse::readMask() const
{
    // Gathers the columns a page has to bring: those asked for, those rows_ needs, and those used
    // for sorting, linking and locating. Leaving one out would leave a gap in the anchors reload()
    // builds or in the key a child list follows.
    std::vector<bool> read(table().columns.size(), false);
    auto mark = [&read](int c) {
        // A locator without a column gives -1, which is passed over here.
        if (c >= 0 && c < int(read.size()))
            read[c] = true;
    };
    for (int c : readColumns_)
        mark(c);
    rows_.markNeeded(read);
    for (const Order &o : orders_)
        for (const SortPart &p : o.key)
            mark(p.column);
    // A replacement order is not among orders_, so its columns are marked separately.
    for (const SortPart &p : currentOrder())
        mark(p.column);
    for (auto [childColumn, parentColumn] : links_)
        mark(childColumn);
    // Child lists take their link values from this list's rows, so the parent's side of their
    // links must be read too.
    for (const Browse *child : children_)
        for (auto [childColumn, parentColumn] : child->links_)
            mark(parentColumn);
    if (const Locator *loc = currentLocator())
        mark(loc->column());
    return read;
}

void Browse::setSelectButton(QAbstractButton *button, std::function<void()> onSelect)
{
    selectButton_ = button;
    onSelect_ = std::move(onSelect);
    if (button)
        connect(button, &QAbstractButton::clicked, this, [this] {
            // The selected row may have been read in part. Completing it first gives the callback
            // a record with its remaining columns filled, here and in the child lists.
            updateBuffer();
            if (onSelect_)
                onSelect_();
        });
}

// ---------------------------------------------------------------- orders

const SortOrder &Browse::currentOrder() const
{
    // The method returns a reference, so the empty order has to outlive the call.
    static const SortOrder none;
    if (replaced_)
        return replacement_;
    if (current_ >= 1 && current_ <= int(orders_.size()))
        return orders_[current_ - 1].key;
    return none;
}

std::string Browse::currentOrderText() const
{
    return orderText(table(), currentOrder());
}

Locator *Browse::locator(int order) const
{
    return order >= 1 && order <= int(orders_.size()) ? orders_[order - 1].locator.get() : nullptr;
}

Locator *Browse::currentLocator() const
{
    // A replacement order given without a locator of its own keeps using the locator of the
    // numbered order beneath it.
    if (replaced_ && replacementLocator_)
        return replacementLocator_;
    return locator(current_);
}

bool Browse::sortReplaced() const
{
    return replaced_;
}

void Browse::setSort(int order)
{
    if (order < 1 || order > int(orders_.size()) || order == current_)
        return;
    int previous = current_;
    current_ = order;
    replaced_ = false;
    replacement_.clear();
    replacementLocator_ = nullptr;
    // Locators may have been pointed at a replacement's first column by SetLocatorFromSort(); -1
    // gives them back their own.
    for (Order &o : orders_)
        if (o.locator)
            o.locator->overrideColumn_ = -1;
    orderDirty_ = true;
    // Emitted before the reload, so handlers run while the old rows are still listed. Going from
    // order 1 to order 2 emits (2, 1).
    emit sortChanged(current_, previous);
    if (opened_)
        reload();
}

bool Browse::ReplaceSort(const std::string &text, Locator *locator)
{
    std::optional<SortOrder> order = parseOrderText(table(), text);
    // Text that does not parse, or has no parts, leaves the present sort untouched. On success
    // current_ is kept as well, which is what RestoreSort() falls back to.
    if (!order || order->empty())
        return false;
    replaced_ = true;
    replacement_ = *order;
    replacementLocator_ = locator;
    orderDirty_ = true;
    if (opened_)
        reload();
    return true;
}

void Browse::RestoreSort()
{
    // Nothing is read here. The change is only marked, and the list shows it at the next load, for
    // instance through ResetSort().
    if (replaced_)
        orderDirty_ = true;
    replaced_ = false;
    replacement_.clear();
    replacementLocator_ = nullptr;
    for (Order &o : orders_)
        if (o.locator)
            o.locator->overrideColumn_ = -1;
}

void Browse::ResetSort(bool force)
{
    if ((force || orderDirty_) && opened_)
        reload();
}

void Browse::SetLocatorFromSort()
{
    Locator *loc = currentLocator();
    if (!loc)
        return;
    // Typing then searches the column the list is really sorted by, with that part's upper-case
    // rule. Call it after ReplaceSort(), since it looks at the order in force.
    if (replaced_ && !replacement_.empty()) {
        loc->overrideColumn_ = replacement_.front().column;
        loc->overrideUpper_ = replacement_.front().upper;
    } else {
        loc->overrideColumn_ = -1;
    }
}

// ---------------------------------------------------------------- reading

bool Browse::rangesReady()
{
    // No parent but links left over means the parent was destroyed, so there is nothing to filter
    // by. An independent list has neither and is ready at once.
    return parent_ ? parent_->hasSelection() : links_.empty();
}

void Browse::applyQuery()
{
    // Has to run before a new page is read, so that the order, the parent's current key and the
    // column mask are the ones in force. A parent with no selected row gives Null link values.
    std::vector<file::View::Range> links;
    if (parent_)
        for (auto [childColumn, parentColumn] : links_)
            links.push_back({childColumn, parent_->rows_.empty() || parent_->selected_ < 0
                                              ? db::Value(db::Null{})
                                              : parent_->rows_.at(parent_->selected_).values.at(parentColumn)});
    const bool project = project_;
    std::vector<bool> read;
    if (project)
        read = readMask();
    rows_.apply(currentOrder(), links, project ? &read : nullptr);
    orderDirty_ = false;
}

bool Browse::wholeWhenAsked() const
{
    // True for a child list whose columns were set by setNeededColumns(). Its selected row is then
    // not completed on each move of the parent, which would cost another read, but when value() or
    // updateBuffer() asks.
    return engineRule_ && parent_;
}

void Browse::completeRow(int row)
{
    bool changed = false;
    if (!rows_.completeRow(row, changed))
        emit readFailed();
    else if (changed)
        model_->rowChanged(row);
}

void Browse::restoreBuffer(bool whole)
{
    // Puts the selected row back in the record buffer, or calls putNone() when there is none. The
    // fetch methods end with this even though the selection has not changed, since the buffer may
    // no longer hold that row after a read. Children follow, so their buffers match their own
    // selections too.
    if (selected_ >= 0 && selected_ < rows_.count()) {
        if (rows_.at(selected_).partial && (whole || !wholeWhenAsked()))
            completeRow(selected_);
        rows_.putRow(selected_);
    } else {
        rows_.putNone();
    }
    for (Browse *child : children_)
        child->restoreBuffer(whole);
}

void Browse::updateBuffer()
{
    restoreBuffer(true);
}

void Browse::setRows(BrowseRows::Loaded loaded)
{
    loading_ = true;
    auto change = [&] {
        rows_.assign(std::move(loaded.rows));
        atStart_ = loaded.atStart;
        atEnd_ = loaded.atEnd;
        // The old index means nothing among the new rows, and the view may ask for data during the
        // change.
        selected_ = -1;
    };
    // A page in place of another changes the rows the view has, without a
    // reset (which would have it lay out its rows and headers anew).
    const int before = rows_.count(), after = int(loaded.rows.size());
    // Both counts are taken before the change, which moves the rows out of loaded. Replacing in
    // place needs rows on both sides; going to or from an empty list takes the reset.
    if (list_ && before > 0 && after > 0) {
        // Sized once, after: not also for the rows the model inserts.
        holdSizing_ = true;
        model_->replaceRows(before, after, change);
        holdSizing_ = false;
        growColumns();
    } else {
        model_->resetRows(change);
    }
    loading_ = false;
    // The wanted row is held within the page: a request for row 12 of 10 rows selects index 9.
    // This also emits newSelection, so child lists react before reloaded is sent.
    this->select(rows_.empty() ? -1 : std::clamp(loaded.select, 0, rows_.count() - 1));
    emit reloaded();
}

void Browse::loadEmpty()
{
    rows_.forgetCursors();
    setRows({});
}

void Browse::open(bool atBuffer)
{
    opened_ = true;
    if (atBuffer && rangesReady()) {
        // The starting place is copied out of the buffer before the query runs, because reading
        // rows may overwrite it. It holds one value per table column, in table order, as anchors
        // are looked up by column index.
        RowValues anchor;
        for (std::size_t i = 0; i < table().columns.size(); ++i)
            anchor.push_back(buffer_.get(int(i)));
        applyQuery();
        loadAround(anchor, true, -1);
        return;
    }
    first();
}

void Browse::loadEnd(bool fromStart)
{
    if (!opened_)
        return;
    if (!rangesReady())
        return loadEmpty();
    applyQuery();
    loading_ = true;
    BrowseRows::Loaded loaded = rows_.readEnd(fromStart);
    loading_ = false;
    setRows(std::move(loaded));
}

void Browse::first()
{
    loadEnd(true);
}

void Browse::last()
{
    loadEnd(false);
}

// Nothing from the anchor on: the last page.
void Browse::loadAround(const RowValues &anchor, bool inclusive, int prefix)
{
    BrowseRows::Loaded loaded;
    // The caller must have run applyQuery() already. When no page is found, last() runs it again
    // for its own read.
    loading_ = true;
    const bool found = rows_.readAround(anchor, inclusive, prefix, loaded);
    loading_ = false;
    if (!found) {
        last();
        return;
    }
    setRows(std::move(loaded));
}

void Browse::reload()
{
    if (!opened_)
        return;
    if (!rangesReady())
        return loadEmpty();
    if (selected_ < 0) {
        first();
        return;
    }
    // A copy, not a reference: setRows() replaces the row it comes from.
    RowValues anchor = rows_.at(selected_).values;
    applyQuery();
    loadAround(anchor, true, -1);
}

bool Browse::fetchAll()
{
    if (!opened_ || atEnd_ || loading_ || !rows_.hasTail())
        return false;
    loading_ = true;
    std::vector<BrowseRows::Row> rest = rows_.readRest();
    loading_ = false;
    // After a failed read the end is not taken as reached, so a later call can try again.
    atEnd_ = !rows_.error();
    const bool more = !rest.empty();
    if (more) {
        // The count before adding is the index of the first new row: 20 rows listed and 30 read
        // become rows 20 to 49.
        const int n = rows_.count(), k = int(rest.size());
        model_->addRows(n, k, [&] { rows_.append(std::move(rest)); });
    }
    restoreBuffer();
    return more;
}

bool Browse::printRest(const std::function<void(const std::vector<QString> &cells)> &each)
{
    if (!opened_ || atEnd_ || loading_ || !rows_.hasTail())
        return !rows_.error();
    // One cell vector is reused for the rows, so a callback that keeps cells must copy them. The
    // rows are passed on in batches and do not join the list, which lets a long table be printed
    // without holding it in memory.
    std::vector<QString> cells(rows_.columns().size());
    loading_ = true;
    rows_.readRest([&](std::vector<BrowseRows::Row> &batch) {
        for (const BrowseRows::Row &r : batch) {
            for (std::size_t c = 0; c < cells.size(); ++c)
                cells[c] = rows_.cellText(r, int(c));
            each(cells);
        }
    });
    loading_ = false;
    // The query has been read to its end, so the list fetches nothing more forward until its next
    // load.
    atEnd_ = !rows_.error();
    restoreBuffer();
    return !rows_.error();
}

bool Browse::fetchForward()
{
    if (!opened_ || atEnd_ || loading_ || !rows_.hasTail())
        return false;
    bool exhausted = false;
    loading_ = true;
    std::vector<BrowseRows::Row> fwd = rows_.readForward(exhausted);
    loading_ = false;
    atEnd_ = exhausted;
    // Taken before the rows are moved into rows_, as fwd cannot be relied on afterwards.
    const bool more = !fwd.empty();
    if (more) {
        const int n = rows_.count(), k = int(fwd.size());
        model_->addRows(n, k, [&] { rows_.append(std::move(fwd)); });
    }
    restoreBuffer();
    return more;
}

bool Browse::fetchBackward()
{
    if (!opened_ || atStart_ || loading_ || !rows_.hasHead())
        return false;
    bool exhausted = false;
    loading_ = true;
    std::vector<BrowseRows::Row> back = rows_.readBackward(exhausted);
    loading_ = false;
    atStart_ = exhausted;
    const bool more = !back.empty();
    if (more) {
        const int k = int(back.size());
        int scroll = list_ ? list_->verticalScrollBar()->value() : 0;
        // Inserting above shifts the view's current row and may move its scroll bar. With loading_
        // up, neither counts as a move by the user.
        loading_ = true;
        model_->addRows(0, k, [&] { rows_.prepend(std::move(back)); });
        // The same record stays selected: with 20 rows put in front, index 0 becomes 20. Moving
        // the scroll position by the same count keeps the visible rows where they were.
        if (selected_ >= 0)
            selected_ += k;
        loading_ = false;
        if (list_)
            list_->verticalScrollBar()->setValue(scroll + k);
    }
    restoreBuffer();
    return more;
}

void Browse::topReached()
{
    if (!loading_ && !atStart_)
        fetchBackward();
}

RowValues Browse::locatorAnchor(int column, const db::Value &v, int &prefix) const
{
    RowValues anchor;
    for (std::size_t i = 0; i < table().columns.size(); ++i)
        anchor.push_back(buffer_.get(int(i)));
    // The other columns come from the buffer, so sort parts ahead of the locator's column keep the
    // values of the record held there. For an order A, B, C and a locator on B, prefix is 2: A
    // from the buffer and B as typed take part. It stays -1 when the column is not in the order.
    anchor[column] = v;
    prefix = -1;
    const SortOrder &eff = rows_.effectiveOrder();
    for (std::size_t i = 0; i < eff.size(); ++i)
        if (eff[i].column == column) {
            prefix = int(i) + 1;
            break;
        }
    return anchor;
}

bool Browse::locate(const std::string &typed)
{
    Locator *loc = currentLocator();
    // A true result means the list was moved, not that the typed value exists; selectedMatches()
    // checks that. Text that is no date or number for its column returns false before anything is
    // read.
    if (!opened_ || !loc || loc->column() < 0 || !rangesReady())
        return false;
    int column = loc->column();
    db::Value v;
    std::string value = text::clip(typed);
    switch (table().columns[column].type) {
    case file::Type::CString:
    case file::Type::String:
        v = value;
        break;
    case file::Type::Date: {
        std::optional<int32_t> d = date::parseDmy(value);
        if (!d)
            return false;
        v = db::DayNumber{*d};
        break;
    }
    default: {
        std::optional<double> n = text::parseNumber(value);
        if (!n)
            return false;
        if (table().columns[column].type == file::Type::Real)
            v = *n;
        else
            v = int64_t(*n);
        break;
    }
    }
    // Comes before locatorAnchor(), which looks for the column in the effective order and needs
    // the one now in force.
    applyQuery();
    int prefix = -1;
    RowValues anchor = locatorAnchor(column, v, prefix);
    if (prefix < 0)
        return false;
    loadAround(anchor, true, prefix);
    return true;
}

bool Browse::selectedMatches(const std::string &typed) const
{
    Locator *loc = currentLocator();
    if (!loc || loc->column() < 0 || !hasSelection())
        return false;
    const std::string wanted = text::clip(typed);
    const db::Value v = selectedValue(table().name + ":" + table().columns[loc->column()].name);
    if (const std::string *s = std::get_if<std::string>(&v)) {
        const std::string have = text::clip(*s);
        // The row matches when its text begins with what was typed: "fer" finds "Ferretería" if
        // the locator ignores case, but not otherwise. Columns that do not hold text count as
        // matched once a row is selected.
        if (loc->upper())
            return text::upper(have).rfind(text::upper(wanted), 0) == 0;
        return have.rfind(wanted, 0) == 0;
    }
    return true;
}

// ---------------------------------------------------------------- selection

void Browse::select(int row)
{
    // An index outside the rows clears the selection. newSelection is emitted even when the index
    // is unchanged, because after a reload the same index may hold another record; child lists
    // compare keys to tell.
    if (row < 0 || row >= rows_.count())
        selected_ = -1;
    else
        selected_ = row;
    if (list_) {
        loading_ = true;
        if (selected_ >= 0) {
            // A page in place of another keeps the view's current row and its
            // selection: when that is the row wanted, nothing is to change.
            QItemSelectionModel *sm = list_->selectionModel();
            const QModelIndex at = model_->index(selected_, 0);
            const QItemSelection &sel = sm->selection();
            // Nothing to change means the current cell is the row's first and the selection is a
            // single range covering the row from its first to its last column.
            const bool already = sm->currentIndex() == at && sel.size() == 1 && sel[0].top() == selected_ &&
                                 sel[0].bottom() == selected_ && sel[0].left() == 0 &&
                                 sel[0].right() == model_->columnCount() - 1;
            if (!already)
                sm->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // The first row of a list scrolled to its top left shows already;
            // asking would lay the view out now instead of when it is painted.
            const QScrollBar *v = list_->verticalScrollBar(), *h = list_->horizontalScrollBar();
            if (selected_ != 0 || v->value() != v->minimum() || h->value() != h->minimum())
                list_->scrollTo(model_->index(selected_, 0));
        } else {
            list_->selectionModel()->clear();
        }
        loading_ = false;
    }
    restoreBuffer();
    emit newSelection();
}

void Browse::selectionMovedInView()
{
    // Handles moves made in the view by mouse or keyboard. select() raises loading_ while it moves
    // the view itself, so a move does not emit newSelection twice.
    if (loading_ || !list_)
        return;
    int row = list_->selectionModel()->currentIndex().row();
    if (row == selected_)
        return;
    selected_ = row >= 0 && row < rows_.count() ? row : -1;
    restoreBuffer();
    emit newSelection();
}

void Browse::parentMoved()
{
    if (!opened_)
        return;
    // Key values decide, not row numbers. If the parent goes from key 7 to 7 the child keeps its
    // place; from 7 to 8 it starts at its first row. With no parent row the key is empty, and
    // first() then empties the list.
    std::vector<db::Value> key;
    if (parent_->hasSelection())
        for (auto [childColumn, parentColumn] : links_)
            key.push_back(parent_->rows_.at(parent_->selected_).values.at(parentColumn));
    // The same parent row read again (a reload): keep the child's place.
    bool same = !key.empty() && key == parentKey_ && hasSelection();
    parentKey_ = key;
    if (same && selected_ == 0 && atStart_)
        reloadAtStart();
    else if (same)
        reload();
    else
        first();
}

// reload() for a list showing its first row selected, in one statement
// instead of two: read from the start; when the first row is still the
// selected one, that page is what reload() would show (nothing is listed
// before it). Otherwise reload() after all.
void Browse::reloadAtStart()
{
    RowValues anchor = rows_.at(selected_).values;
    applyQuery();
    loading_ = true;
    BrowseRows::Loaded fwd = rows_.readEnd(true);
    loading_ = false;
    bool samePlace = !fwd.rows.empty();
    // The whole effective order is compared. A record now sorting ahead of the selected one, or
    // the selected one being gone, makes a difference here and leads to the read around the old
    // place.
    for (const SortPart &p : rows_.effectiveOrder())
        samePlace = samePlace && fwd.rows.front().values.at(p.column) == anchor.at(p.column);
    if (!samePlace) {
        loadAround(anchor, true, -1);
        return;
    }
    setRows(std::move(fwd));
}

db::Value Browse::value(int row, std::string_view field) const
{
    // A child list's row asked for a column its page did not read: the row
    // read whole first (as a list of whole rows would give it). A browse is
    // never made const, so completing it here is sound.
    if (wholeWhenAsked() && row >= 0 && row < rows_.count() && rows_.at(row).partial && !rows_.readsField(field))
        const_cast<Browse *>(this)->completeRow(row);
    return rows_.value(row, field);
}

db::Value Browse::selectedValue(std::string_view field) const
{
    return value(selected_, field);
}

QString Browse::cellText(int row, int column) const
{
    return rows_.cellText(row, column);
}

QString Browse::headerText(int column) const
{
    return model_->headerText(column);
}

void Browse::setHeaderText(int column, const QString &text)
{
    if (!model_->setHeaderText(column, text))
        return;
    if (sizer_)
        sizer_->fitHeader(column, text);
}

std::string Browse::columnField(int column) const
{
    // A column number out of range gives an empty name. Others come back in upper case, so callers
    // can compare them without regard to how the field was written.
    if (column < 0 || column >= int(columns().size()))
        return {};
    return upperAscii(columns()[column].field);
}

bool Browse::isTableField(std::string_view field) const
{
    return rows_.isTableField(field);
}

// ---------------------------------------------------------------- keys

bool Browse::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Keys of the numeric pad carry an extra modifier; without removing it, Home and End there
        // would fail the comparisons below.
        Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        // Home and End, with or without Ctrl: the list's first and last row.
        if ((mods == Qt::ControlModifier || mods == Qt::NoModifier) && ke->key() == Qt::Key_Home) {
            first();
            return true;
        }
        if ((mods == Qt::ControlModifier || mods == Qt::NoModifier) && ke->key() == Qt::Key_End) {
            last();
            return true;
        }
        // Moving past the rows read so far reads the next page first.
        if ((ke->key() == Qt::Key_Up || ke->key() == Qt::Key_PageUp) && selected_ <= 0 && !atStart_) {
            fetchBackward();
            return false;
        }
        if ((ke->key() == Qt::Key_Down || ke->key() == Qt::Key_PageDown) && selected_ >= rows_.count() - 1 &&
            !atEnd_) {
            fetchForward();
            return false;
        }
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && selectButton_ &&
            selectButton_->isVisible() && selectButton_->isEnabled()) {
            selectButton_->click();
            return true;
        }
        Locator *loc = currentLocator();
        QString t = ke->text();
        // A step locator takes one printable character at a time. Shift is allowed, while Ctrl and
        // Alt combinations are left to shortcuts and the view.
        if (loc && loc->kind() == Locator::Kind::Step && t.size() == 1 && t[0].isPrint() &&
            !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            // Codes are kept in upper case: a typed 'd' goes to the D's.
            locate(t.toUpper().toStdString());
            // Handled here even if nothing was found, so the view's own keyboard search does not
            // run as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
