#include "platform/ui/Browse.h"

#include "platform/date/Date.h"
#include "platform/file/View.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "platform/ui/BrowseHeader.h"
#include "platform/ui/BrowseModel.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace ui {

namespace {

std::string upperAscii(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

QString display(const db::Value &v, const std::string &picture)
{
    std::string out;
    if (auto *s = std::get_if<std::string>(&v))
        out = picture.empty() ? *s : text::format(*s, picture);
    else if (auto *d = std::get_if<double>(&v))
        out = picture.empty() ? text::numberText(*d) : text::format(*d, picture);
    else if (auto *i = std::get_if<int64_t>(&v))
        out = picture.empty() ? std::to_string(*i) : text::format(double(*i), picture);
    else if (auto *dn = std::get_if<db::DayNumber>(&v))
        out = picture.empty() ? date::formatDmy(dn->days) : text::format(double(dn->days), picture);
    return QString::fromStdString(out).trimmed();
}

} // namespace

// ---------------------------------------------------------------- model

BrowseModel::BrowseModel(Browse &browse, QObject *parent) : QAbstractTableModel(parent), b_(browse) {}

int BrowseModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(b_.rows_.size());
}

int BrowseModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(b_.columns_.size());
}

QVariant BrowseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(b_.rows_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return b_.cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(b_.columns_.at(index.column()).align);
    return {};
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(b_.columns_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return b_.headerTexts_.at(section);
    if (role == Qt::TextAlignmentRole)   // over its column's values
        return int((b_.columns_.at(section).align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    return {};
}

bool BrowseModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && b_.opened_ && !b_.atEnd_ && !b_.loading_;
}

void BrowseModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        b_.fetchForward();
}

// ---------------------------------------------------------------- set-up

Browse::Browse(db::Connection &db, file::Record &buffer, QTableView *list)
    : db_(db), buffer_(buffer), list_(list), query_(db, buffer.def())
{
    for (std::size_t i = 0; i < buffer.def().columns.size(); ++i)
        refs_.push_back(buffer.field(int(i)));
    model_ = new BrowseModel(*this, this);
    if (list_) {
        header_ = new BrowseHeader(list_);
        list_->setHorizontalHeader(header_);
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
        connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
            if (v == list_->verticalScrollBar()->minimum())
                topReached();
        });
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
    if (parent_) {
        auto &siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (Browse *child : children_) {
        child->parent_ = nullptr;
        disconnect(this, nullptr, child, nullptr);
    }
}

// Record::set and Record::get, with the text fields reached directly: rows
// go in and out of the buffer a column at a time.
void Browse::setColumn(int col, const db::Value &v)
{
    const file::FieldRef &f = refs_[col];
    const std::string *s = std::get_if<std::string>(&v);
    if (s && f.text)
        f.text->assignCut(text::clipView(*s), std::size_t(f.width));
    else
        buffer_.set(col, v);
}

db::Value Browse::getColumn(int col) const
{
    const file::FieldRef &f = refs_[col];
    if (f.text)
        return f.text->clipped();
    return buffer_.get(col);
}

void Browse::addField(std::string name, std::function<db::Value()> get, std::function<void(const db::Value &)> put)
{
    fields_.push_back({std::move(name), std::move(get), std::move(put)});
}

void Browse::addField(std::string name, ui::Field field)
{
    addField(std::move(name), [field] { return field.get(); }, [field](const db::Value &v) { field.set(v); });
}

Browse::Source Browse::resolve(std::string_view field) const
{
    Source s;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (text::sameName(fields_[i].name, field)) {
            s.extra = int(i);
            return s;
        }
    s.column = table().column(field);
    return s;
}

// The format's width in dialog units (a quarter of the average character),
// widened where the header or a full value of the picture would not show:
// numbers, dates and short codes are never cut.
int Browse::initialWidth(const BrowseColumn &c) const
{
    QFontMetrics fm = list_->fontMetrics();
    const int margin = 2 * list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 8;
    text::Picture p = text::Picture::parse(c.picture);
    // A column starts as wide as its header or a full value of a number,
    // date or short code, and grows with the values read (growColumns): the
    // format's width would mostly show blanks and push columns out of sight.
    int width = 0;
    int chars = 0;
    if (p.kind == text::Picture::Kind::Number)
        chars = p.width * 3 / 4;   // room kept for separators and sign is rarely all used
    else if (p.kind == text::Picture::Kind::Date)
        chars = p.style == 5 || p.style == 1 ? 8 : 10;
    else if (p.kind == text::Picture::Kind::String && p.width <= 4)
        chars = p.width;
    width = std::max(width, fm.horizontalAdvance(QString(chars, QChar('0'))) + margin);
    QFontMetrics hm = header_->fontMetrics();
    // The header sorting's mark ("[+2]") widens its column when it is shown.
    width = std::max(width, hm.horizontalAdvance(QString::fromStdString(c.header)) + margin);
    return width;
}

// Columns grow to show every value read (never shrink, so that they do not
// jump while the list scrolls or follows its parent).
void Browse::growColumns()
{
    if (!list_)
        return;
    const QFontMetrics fm = list_->fontMetrics();
    const int margin = 2 * list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 8;
    for (int c = 0; c < int(columns_.size()); ++c) {
        int need = 0;
        for (int r = 0; r < int(rows_.size()); ++r)
            need = std::max(need, fm.horizontalAdvance(cellText(r, c)));
        if (need + margin > header_->sectionSize(c))
            header_->resizeSection(c, need + margin);
    }
    // A group header over its columns is not cut either: the last column of
    // the group takes what is missing.
    const QFontMetrics hm = header_->fontMetrics();
    for (int c = 0; c < int(columns_.size());) {
        int end = c + 1;
        while (end < int(columns_.size()) && columns_[end].group == columns_[c].group)
            ++end;
        if (!columns_[c].group.empty()) {
            int span = 0;
            for (int k = c; k < end; ++k)
                span += header_->sectionSize(k);
            const int need = hm.horizontalAdvance(QString::fromStdString(columns_[c].group)) + margin;
            if (need > span)
                header_->resizeSection(end - 1, header_->sectionSize(end - 1) + need - span);
        }
        c = end;
    }
}

// Any strict order over values, for finding keys.
bool Browse::ValueLess::operator()(const db::Value &a, const db::Value &b) const
{
    if (a.index() != b.index())
        return a.index() < b.index();
    if (auto *s = std::get_if<std::string>(&a))
        return *s < std::get<std::string>(b);
    if (auto *i = std::get_if<int64_t>(&a))
        return *i < std::get<int64_t>(b);
    if (auto *d = std::get_if<double>(&a))
        return *d < std::get<double>(b);
    if (auto *dn = std::get_if<db::DayNumber>(&a))
        return dn->days < std::get<db::DayNumber>(b).days;
    return false;
}

void Browse::addLookup(file::Record &target, const file::KeyDef &key, std::string from,
                       std::vector<std::string> columns)
{
    const file::TableDef &t = target.def();
    Lookup l;
    l.target = &target;
    l.from = table().column(from);
    if (l.from < 0)
        throw std::logic_error("browse over " + table().name + ": unknown lookup field " + from);
    if (!key.unique || key.parts.size() != 1 || t.columns.at(key.parts[0].column).type == file::Type::Date)
        throw std::logic_error("browse over " + table().name + ": lookup key " + key.name +
                               " is not one unique column");
    l.key = key.parts[0].column;
    std::vector<bool> read(t.columns.size(), columns.empty());
    read[l.key] = true;
    for (const std::string &name : columns) {
        int c = t.column(name);
        if (c < 0)
            throw std::logic_error("browse over " + table().name + ": unknown lookup column " + name);
        read[c] = true;
    }
    l.sql = "SELECT ";
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (read[i]) {
            l.sql += (l.columns.empty() ? "" : ", ") + t.columns[i].name;
            l.columns.push_back(int(i));
        }
    l.sql += " FROM " + t.name + " WHERE " + t.columns[l.key].name + " IN (";
    lookups_.push_back(std::move(l));
}

void Browse::addColumn(BrowseColumn column)
{
    Source s = resolve(column.field);
    if (s.column < 0 && s.extra < 0)
        throw std::logic_error("browse over " + table().name + ": unknown field " + column.field);
    if (!column.align) {
        const auto kind = text::Picture::parse(column.picture).kind;
        column.align = (kind == text::Picture::Kind::Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    columns_.push_back(column);
    sources_.push_back(s);
    headerTexts_.push_back(QString::fromStdString(column.header));
    if (!list_)
        return;
    model_->beginResetModel();
    model_->endResetModel();
    std::vector<QString> groups;
    for (const BrowseColumn &c : columns_)
        groups.push_back(QString::fromStdString(c.group));
    header_->setGroups(groups);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const BrowseColumn &c = columns_[i];
        header_->setSectionResizeMode(int(i), c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        header_->resizeSection(int(i), initialWidth(c));
    }
}

int Browse::addSortOrder(const file::KeyDef &key, std::unique_ptr<Locator> locator)
{
    Order o;
    o.key = keyOrder(key);
    if (locator) {
        locator->column_ = table().column(locator->field());
        if (locator->column_ < 0)
            throw std::logic_error("browse over " + table().name + ": unknown locator field " + locator->field());
        if (QLineEdit *entry = locator->entry()) {
            Locator *loc = locator.get();
            connect(entry, &QLineEdit::editingFinished, this, [this, loc, entry] {
                if (currentLocator() == loc)
                    locate(entry->text().toStdString());
            });
        }
    }
    o.locator = std::move(locator);
    orders_.push_back(std::move(o));
    if (current_ == 0)
        current_ = 1;
    return int(orders_.size());
}

void Browse::addRange(std::string column, std::function<db::Value()> value)
{
    int c = table().column(column);
    if (c < 0)
        throw std::logic_error("browse over " + table().name + ": unknown range column " + column);
    ranges_.emplace_back(c, std::move(value));
}

void Browse::setFilterSql(std::string sql, std::vector<db::Value> params)
{
    filterSql_ = std::move(sql);
    filterParams_ = std::move(params);
}

void Browse::followParent(Browse &parent, std::vector<std::pair<std::string, std::string>> links)
{
    if (parent_)
        throw std::logic_error("browse over " + table().name + " follows a parent already");
    parent_ = &parent;
    parent.children_.push_back(this);
    for (auto &[childColumn, parentColumn] : links) {
        int c = table().column(childColumn);
        int p = parent.table().column(parentColumn);
        if (c < 0 || p < 0)
            throw std::logic_error("browse over " + table().name + ": unknown link " + childColumn + " = " + parentColumn);
        links_.emplace_back(c, p);
    }
    connect(&parent, &Browse::newSelection, this, &Browse::parentMoved);
}

void Browse::setPageSize(int rows)
{
    pageSize_ = std::max(2, rows);
}

void Browse::setReadColumns(std::vector<std::string> fields)
{
    for (const std::string &f : fields) {
        int c = table().column(f);
        if (c < 0)
            throw std::logic_error("browse over " + table().name + ": unknown read column " + f);
        readColumns_.push_back(c);
    }
    project_ = query_.uniqueKey() != nullptr;
}

void Browse::setNeededColumns(std::vector<std::string> fields)
{
    setReadColumns(std::move(fields));
    project_ = project_ && file::View::projectsByDefault(db_.engine());
}

std::vector<bool> Browse::readMask() const
{
    std::vector<bool> read(table().columns.size(), false);
    auto mark = [&read](int c) {
        if (c >= 0 && c < int(read.size()))
            read[c] = true;
    };
    for (int c : readColumns_)
        mark(c);
    for (const Source &s : sources_)
        mark(s.column);
    for (const file::KeyPart &p : query_.uniqueKey()->parts)
        mark(p.column);
    for (const Order &o : orders_)
        for (const SortPart &p : o.key)
            mark(p.column);
    for (const SortPart &p : currentOrder())
        mark(p.column);
    for (const auto &r : ranges_)
        mark(r.first);
    for (auto [childColumn, parentColumn] : links_)
        mark(childColumn);
    for (const Browse *child : children_)
        for (auto [childColumn, parentColumn] : child->links_)
            mark(parentColumn);
    for (const Lookup &l : lookups_)
        mark(l.from);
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
            updateBuffer();
            if (onSelect_)
                onSelect_();
        });
}

RecordAction Browse::ValidateRecord()
{
    return validateRecord ? validateRecord() : RecordAction::Ok;
}

void Browse::SetQueueRecord()
{
    if (setQueueRecord)
        setQueueRecord();
}

// ---------------------------------------------------------------- orders

const SortOrder &Browse::currentOrder() const
{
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
    for (Order &o : orders_)
        if (o.locator)
            o.locator->overrideColumn_ = -1;
    orderDirty_ = true;
    emit sortChanged(current_, previous);
    if (opened_)
        reload();
}

bool Browse::ReplaceSort(const std::string &text, Locator *locator)
{
    std::optional<SortOrder> order = parseOrderText(table(), text);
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
    return parent_ ? parent_->hasSelection() : links_.empty();
}

void Browse::applyQuery()
{
    std::vector<BrowseQuery::Range> ranges;
    for (auto &[column, value] : ranges_)
        ranges.push_back({column, value()});
    if (parent_)
        for (auto [childColumn, parentColumn] : links_)
            ranges.push_back({childColumn, parent_->rows_.empty() || parent_->selected_ < 0
                                               ? db::Value(db::Null{})
                                               : parent_->rows_[parent_->selected_].values.at(parentColumn)});
    query_.setRanges(std::move(ranges));
    query_.setFilter(filterSql_, filterParams_);
    query_.setOrder(currentOrder());
    std::vector<bool> read;
    if (project_) {
        read = readMask();
        query_.setColumns(read);
    }
    reading_ = !query_.allColumns();
    readNow_.clear();
    if (reading_) {
        for (std::size_t i = 0; i < read.size(); ++i)
            if (read[i])
                readNow_.push_back(int(i));
    }
    orderDirty_ = false;
}

Browse::Row Browse::makeRow()
{
    Row row;
    row.values.reserve(table().columns.size());
    for (std::size_t i = 0; i < table().columns.size(); ++i)
        row.values.push_back(getColumn(int(i)));
    for (const Field &f : fields_)
        row.extras.push_back(f.get ? f.get() : db::Value());
    return row;
}

// A row read with part of the columns: the others stay cleared, as read.
Browse::Row Browse::makePartialRow(RowValues page)
{
    Row row;
    row.values = std::move(page);
    for (int c : readNow_)
        row.values[c] = getColumn(c);
    for (const Field &f : fields_)
        row.extras.push_back(f.get ? f.get() : db::Value());
    row.partial = true;
    return row;
}

// The key values of rows batch[from..], as a keyed read would bind them,
// then one statement per lookup for all of them.
bool Browse::readLookups(const std::vector<RowValues> &batch, std::size_t from)
{
    for (Lookup &l : lookups_)
        l.found.clear();
    for (Lookup &l : lookups_) {
        // The key goes through both buffers, as in `target.key = buffer.from`.
        std::vector<db::Value> keys;
        for (std::size_t r = from; r < batch.size(); ++r) {
            buffer_.set(l.from, batch[r].at(l.from));
            l.target->set(l.key, buffer_.get(l.from));
            keys.push_back(l.target->get(l.key));
        }
        std::sort(keys.begin(), keys.end(), ValueLess{});
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        buffer_.set(l.from, batch[from].at(l.from));
        l.target->clear();
        if (keys.empty())
            continue;
        std::string sql = l.sql;
        for (std::size_t i = 0; i < keys.size(); ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
        const file::TableDef &t = l.target->def();
        std::unique_ptr<db::Cursor> c = query_.run(sql, keys, lookupError_);
        if (!c)
            return false;
        while (c->next()) {
            RowValues row;
            row.reserve(l.columns.size());
            for (std::size_t i = 0; i < l.columns.size(); ++i) {
                int col = int(i);
                if (c->isNull(col)) {
                    row.emplace_back(db::Null{});
                    continue;
                }
                switch (t.columns[l.columns[i]].type) {
                case file::Type::Real: row.emplace_back(c->real(col)); break;
                case file::Type::Long:
                case file::Type::Short:
                case file::Type::Byte: row.emplace_back(c->integer(col)); break;
                default: row.emplace_back(c->text(col)); break;
                }
            }
            for (std::size_t i = 0; i < l.columns.size(); ++i)
                if (l.columns[i] == l.key)
                    l.target->set(l.key, row[i]);
            l.found.emplace(l.target->get(l.key), std::move(row));
        }
        l.target->clear();
        if (c->error()) {
            lookupError_ = c->error();
            l.found.clear();
            return false;
        }
    }
    return true;
}

void Browse::putLookups()
{
    for (Lookup &l : lookups_) {
        l.target->clear();
        l.target->set(l.key, buffer_.get(l.from));
        auto it = l.found.find(l.target->get(l.key));
        // The found row's columns include the key, held as just set.
        if (it == l.found.end())
            l.target->clear();
        else
            for (std::size_t i = 0; i < it->second.size(); ++i)
                l.target->set(l.columns[i], it->second[i]);
    }
}

bool Browse::readAccepted(BrowseQuery::Direction dir, BrowseQuery::Anchor anchor, const RowValues *from, int want,
                          std::vector<Row> &out, bool &exhausted, int prefix)
{
    exhausted = false;
    loading_ = true;
    lookupError_ = {};
    RowValues cursor;
    bool firstBatch = true;
    bool ok = true;
    while (int(out.size()) < want) {
        std::vector<RowValues> batch;
        int limit = std::max(pageSize_, want - int(out.size()));
        bool read = firstBatch ? query_.read(dir, anchor, from, limit, batch, prefix)
                               : query_.read(dir, BrowseQuery::Anchor::After, &cursor, limit, batch);
        if (!read) {
            ok = false;
            exhausted = true;
            emit readFailed();
            break;
        }
        firstBatch = false;
        std::size_t used = 0;
        bool stop = false;
        bool looked = lookups_.empty();
        for (const RowValues &r : batch) {
            ++used;
            for (std::size_t i = 0; i < r.size(); ++i)
                setColumn(int(i), r[i]);
            RecordAction a = ValidateRecord();
            if (a == RecordAction::OutOfRange) {
                stop = true;
                break;
            }
            if (a == RecordAction::Filtered)
                continue;
            // Looked up from the first listed row on, so that the other
            // tables' buffers change only where a per-row read would.
            if (!looked) {
                looked = true;
                if (!readLookups(batch, used - 1))
                    emit readFailed();
            }
            if (!lookups_.empty())
                putLookups();
            SetQueueRecord();
            out.push_back(reading_ ? makePartialRow(r) : makeRow());
            if (int(out.size()) >= want)
                break;
        }
        if (used > 0)
            cursor = std::move(batch[used - 1]);
        if (stop || int(batch.size()) < limit) {
            // Every row of a short batch was looked at: nothing further that way.
            exhausted = stop || used == batch.size();
            break;
        }
    }
    if (!cursor.empty()) {
        if (dir == BrowseQuery::Direction::Forward)
            tailCursor_ = std::move(cursor);
        else
            headCursor_ = std::move(cursor);
    }
    loading_ = false;
    return ok;
}

void Browse::putRow(const Row &row)
{
    for (std::size_t i = 0; i < row.values.size(); ++i)
        setColumn(int(i), row.values[i]);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].put)
            fields_[i].put(row.extras[i]);
}

// The selected row's other columns, by its unique key. When the row has
// changed since its page was read, the list shows it as it is now; when it is
// gone, it stays as read.
bool Browse::completeRow(int row)
{
    Row &r = rows_[row];
    RowValues full;
    db::Error error;
    bool found = query_.readFull(r.values, full, error);
    if (!found && error) {
        lookupError_ = error;
        return false;
    }
    r.partial = false;
    if (!found)
        return true;
    bool shownSame = std::all_of(sources_.begin(), sources_.end(), [&](const Source &s) {
        return s.column < 0 || full.at(s.column) == r.values.at(s.column);
    });
    r.values = std::move(full);
    if (shownSame)
        return true;
    r.display.clear();
    emit model_->dataChanged(model_->index(row, 0), model_->index(row, std::max(0, int(columns_.size()) - 1)));
    return true;
}

void Browse::restoreBuffer()
{
    if (selected_ >= 0 && selected_ < int(rows_.size())) {
        if (rows_[selected_].partial && !completeRow(selected_))
            emit readFailed();
        putRow(rows_[selected_]);
    } else {
        buffer_.clear();
        for (auto &[column, value] : ranges_)
            buffer_.set(column, value());
        for (const Field &f : fields_)
            if (f.put)
                f.put(db::Value());
    }
    for (Browse *child : children_)
        child->restoreBuffer();
}

void Browse::updateBuffer()
{
    restoreBuffer();
}

void Browse::setRows(std::vector<Row> rows, bool atStart, bool atEnd, int select)
{
    loading_ = true;
    model_->beginResetModel();
    rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    atStart_ = atStart;
    atEnd_ = atEnd;
    selected_ = -1;
    model_->endResetModel();
    loading_ = false;
    this->select(rows_.empty() ? -1 : std::clamp(select, 0, int(rows_.size()) - 1));
    emit reloaded();
}

void Browse::loadEmpty()
{
    tailCursor_.clear();
    headCursor_.clear();
    setRows({}, true, true, -1);
}

void Browse::open(bool atBuffer)
{
    opened_ = true;
    if (atBuffer && rangesReady()) {
        RowValues anchor;
        for (std::size_t i = 0; i < table().columns.size(); ++i)
            anchor.push_back(buffer_.get(int(i)));
        applyQuery();
        loadAround(anchor, true, -1);
        return;
    }
    first();
}

// The page at the start or at the end of the list, in list order; paging
// goes on from its far side.
void Browse::readEndPage(bool fromStart, std::vector<Row> &rows, bool &exhausted)
{
    headCursor_.clear();
    tailCursor_.clear();
    readAccepted(fromStart ? BrowseQuery::Direction::Forward : BrowseQuery::Direction::Backward,
                 BrowseQuery::Anchor::None, nullptr, pageSize_, rows, exhausted);
    if (!fromStart)
        std::reverse(rows.begin(), rows.end());
    if (rows.empty())
        return;
    if (fromStart)
        headCursor_ = rows.front().values;
    else
        tailCursor_ = rows.back().values;
}

void Browse::loadEnd(bool fromStart)
{
    if (!opened_)
        return;
    if (!rangesReady())
        return loadEmpty();
    applyQuery();
    std::vector<Row> rows;
    bool exhausted = false;
    readEndPage(fromStart, rows, exhausted);
    int select = fromStart ? 0 : int(rows.size()) - 1;
    setRows(std::move(rows), fromStart || exhausted, !fromStart || exhausted, select);
}

void Browse::first()
{
    loadEnd(true);
}

void Browse::last()
{
    loadEnd(false);
}

// A page from the anchor on (the anchor's own position included when
// `inclusive`) and half a page before it; the first row from the anchor on
// is selected. Nothing from the anchor on: the last page.
void Browse::loadAround(const RowValues &anchor, bool inclusive, int prefix)
{
    std::vector<Row> fwd, back;
    bool fwdEnd = false, backEnd = false;
    headCursor_.clear();
    tailCursor_.clear();
    readAccepted(BrowseQuery::Direction::Forward,
                 inclusive ? BrowseQuery::Anchor::AtOrAfter : BrowseQuery::Anchor::After, &anchor, pageSize_, fwd,
                 fwdEnd, prefix);
    if (fwd.empty()) {
        last();
        return;
    }
    RowValues from = fwd.front().values;
    readAccepted(BrowseQuery::Direction::Backward, BrowseQuery::Anchor::After, &from, std::max(1, pageSize_ / 2),
                 back, backEnd);
    if (back.empty())
        headCursor_ = from;
    std::reverse(back.begin(), back.end());
    int sel = int(back.size());
    back.insert(back.end(), std::make_move_iterator(fwd.begin()), std::make_move_iterator(fwd.end()));
    setRows(std::move(back), backEnd, fwdEnd, sel);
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
    RowValues anchor = rows_[selected_].values;
    applyQuery();
    loadAround(anchor, true, -1);
}

bool Browse::fetchForward()
{
    if (!opened_ || atEnd_ || loading_ || tailCursor_.empty())
        return false;
    std::vector<Row> fwd;
    bool exhausted = false;
    RowValues from = tailCursor_;
    readAccepted(BrowseQuery::Direction::Forward, BrowseQuery::Anchor::After, &from, pageSize_, fwd, exhausted);
    atEnd_ = exhausted;
    if (!fwd.empty()) {
        int n = int(rows_.size());
        model_->beginInsertRows({}, n, n + int(fwd.size()) - 1);
        for (Row &r : fwd)
            rows_.push_back(std::move(r));
        model_->endInsertRows();
    }
    restoreBuffer();
    return !fwd.empty();
}

bool Browse::fetchBackward()
{
    if (!opened_ || atStart_ || loading_ || headCursor_.empty())
        return false;
    std::vector<Row> back;
    bool exhausted = false;
    RowValues from = headCursor_;
    readAccepted(BrowseQuery::Direction::Backward, BrowseQuery::Anchor::After, &from, pageSize_, back, exhausted);
    atStart_ = exhausted;
    if (!back.empty()) {
        int k = int(back.size());
        int scroll = list_ ? list_->verticalScrollBar()->value() : 0;
        loading_ = true;
        model_->beginInsertRows({}, 0, k - 1);
        for (Row &r : back)
            rows_.push_front(std::move(r));
        model_->endInsertRows();
        if (selected_ >= 0)
            selected_ += k;
        loading_ = false;
        if (list_)
            list_->verticalScrollBar()->setValue(scroll + k);
    }
    restoreBuffer();
    return !back.empty();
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
    anchor[column] = v;
    prefix = -1;
    const SortOrder &eff = query_.effectiveOrder();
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
    applyQuery();
    int prefix = -1;
    RowValues anchor = locatorAnchor(column, v, prefix);
    if (prefix < 0)
        return false;
    loadAround(anchor, true, prefix);
    return true;
}

// ---------------------------------------------------------------- selection

void Browse::select(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        selected_ = -1;
    else
        selected_ = row;
    if (list_) {
        loading_ = true;
        if (selected_ >= 0) {
            list_->selectionModel()->setCurrentIndex(model_->index(selected_, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
    if (loading_ || !list_)
        return;
    int row = list_->selectionModel()->currentIndex().row();
    if (row == selected_)
        return;
    selected_ = row >= 0 && row < int(rows_.size()) ? row : -1;
    restoreBuffer();
    emit newSelection();
}

void Browse::parentMoved()
{
    if (!opened_)
        return;
    std::vector<db::Value> key;
    if (parent_->hasSelection())
        for (auto [childColumn, parentColumn] : links_)
            key.push_back(parent_->rows_[parent_->selected_].values.at(parentColumn));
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
    RowValues anchor = rows_[selected_].values;
    applyQuery();
    std::vector<Row> fwd;
    bool exhausted = false;
    readEndPage(true, fwd, exhausted);
    bool samePlace = !fwd.empty();
    for (const SortPart &p : query_.effectiveOrder())
        samePlace = samePlace && fwd.front().values.at(p.column) == anchor.at(p.column);
    if (!samePlace) {
        loadAround(anchor, true, -1);
        return;
    }
    setRows(std::move(fwd), true, exhausted, 0);
}

db::Value Browse::value(int row, std::string_view field) const
{
    if (row < 0 || row >= int(rows_.size()))
        return db::Null{};
    Source s = resolve(field);
    if (s.extra >= 0)
        return rows_[row].extras.at(s.extra);
    if (s.column >= 0)
        return rows_[row].values.at(s.column);
    return db::Null{};
}

db::Value Browse::selectedValue(std::string_view field) const
{
    return value(selected_, field);
}

QString Browse::cellText(int row, int column) const
{
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= int(columns_.size()))
        return {};
    // Formatted when first shown: most rows of a page are never drawn.
    const Row &r = rows_[row];
    if (r.display.size() != columns_.size()) {
        r.display.clear();
        r.display.reserve(columns_.size());
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Source &s = sources_[i];
            const db::Value &v = s.extra >= 0 ? r.extras[s.extra] : r.values[s.column];
            r.display.push_back(display(v, columns_[i].picture));
        }
    }
    return r.display[column];
}

QString Browse::headerText(int column) const
{
    return column >= 0 && column < int(headerTexts_.size()) ? headerTexts_[column] : QString();
}

void Browse::setHeaderText(int column, const QString &text)
{
    if (column < 0 || column >= int(headerTexts_.size()) || headerTexts_[column] == text)
        return;
    headerTexts_[column] = text;
    emit model_->headerDataChanged(Qt::Horizontal, column, column);
    // A header with a sorting mark is not cut either.
    if (list_) {
        const int margin = 2 * list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 8;
        const int need = header_->fontMetrics().horizontalAdvance(text) + margin;
        if (need > header_->sectionSize(column))
            header_->resizeSection(column, need);
    }
}

std::string Browse::columnField(int column) const
{
    if (column < 0 || column >= int(columns_.size()))
        return {};
    return upperAscii(columns_[column].field);
}

bool Browse::isTableField(std::string_view field) const
{
    if (field.empty())
        return false;
    for (const Field &f : fields_)
        if (text::sameName(f.name, field))
            return false;
    return table().column(field) >= 0;
}

// ---------------------------------------------------------------- keys

bool Browse::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::ControlModifier && ke->key() == Qt::Key_Home) {
            first();
            return true;
        }
        if (mods == Qt::ControlModifier && ke->key() == Qt::Key_End) {
            last();
            return true;
        }
        // Moving past the rows read so far reads the next page first.
        if ((ke->key() == Qt::Key_Up || ke->key() == Qt::Key_PageUp) && selected_ <= 0 && !atStart_) {
            fetchBackward();
            return false;
        }
        if ((ke->key() == Qt::Key_Down || ke->key() == Qt::Key_PageDown) && selected_ >= int(rows_.size()) - 1 &&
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
        if (loc && loc->kind() == Locator::Kind::Step && t.size() == 1 && t[0].isPrint() &&
            !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            // Codes are kept in upper case: a typed 'd' goes to the D's.
            locate(t.toUpper().toStdString());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
