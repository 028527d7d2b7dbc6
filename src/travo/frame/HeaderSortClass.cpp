/*
 * Sorts a browse by clicks on its column headers and marks the sorted headers with direction and
 * rank. An event filter on the header's viewport follows the mouse from press to release; a
 * release inside the pressed cell updates the list of sort columns, from which rebuild() makes the
 * header marks and the order text for the browse. Columns are numbered from 1 here, because a
 * negative number stands for descending and 0 for no column, while the browse and its header count
 * from 0. Init() must come before any click, and the browse must still exist when Kill() or the
 * destructor runs.
 */
#include "travo/frame/HeaderSortClass.h"

#include "platform/text/Text.h"
#include "platform/ui/Browse.h"
#include "platform/ui/BrowseHeader.h"

#include <QMouseEvent>
#include <QTableView>

#include <algorithm>
#include <cstdlib>

namespace travo {

namespace {

constexpr std::size_t kMaxOrder = 10240;
constexpr std::size_t kMaxPicture = 10;

} // namespace

HeaderSortClass::HeaderSortClass(QObject *parent) : QObject(parent) {}

HeaderSortClass::~HeaderSortClass()
{
    if (browse_)
        Kill();
}

// Attaches to one browse. The header texts are saved while still unmarked, since every later mark
// is built from them; columns added afterwards would have no saved text. Call Kill() before
// attaching to another browse, because the old filter and connection are not released here.
void HeaderSortClass::Init(ui::Browse &browse, const file::KeyDef *key, bool checkView)
{
    browse_ = &browse;
    key_ = key;
    checkView_ = checkView;
    caseInsensitive_ = true;
    lastSort_ = 0;
    currentColumn_ = 0;
    toggle_ = false;
    lastMouseKey_ = MouseLeft;
    sortColumns_.clear();
    headerTexts_.clear();
    for (std::size_t i = 0; i < browse.columns().size(); ++i)
        headerTexts_.push_back(browse.headerText(int(i)));
    if (ui::BrowseHeader *h = browse.header())
        h->viewport()->installEventFilter(this);
    // When the browse reports a change of sort, the clicked columns no longer describe its order,
    // so the marks and the list are dropped.
    sortChanged_ = connect(&browse, &ui::Browse::sortChanged, this, [this](int, int) { ClearSort(); });
    pressState_ = NoPress;
}

void HeaderSortClass::restoreHeaders()
{
    for (std::size_t i = 0; i < headerTexts_.size(); ++i)
        browse_->setHeaderText(int(i), headerTexts_[i]);
}

// Forgets the clicked columns and their marks but leaves the browse's current order alone;
// ApplyOrder() with an empty text is what restores that.
void HeaderSortClass::ClearSort()
{
    if (!browse_)
        return;
    restoreHeaders();
    lastSort_ = 0;
    sortColumns_.clear();
}

// Detaches from the browse; a second call does nothing. The headers have to be restored before the
// saved texts and the browse pointer are cleared, as restoreHeaders() needs both.
void HeaderSortClass::Kill()
{
    if (!browse_)
        return;
    ClearSort();
    restoreHeaders();
    if (ui::BrowseHeader *h = browse_->header()) {
        h->viewport()->removeEventFilter(this);
        h->setPressedSection(-1);
    }
    disconnect(sortChanged_);
    headerTexts_.clear();
    browse_ = nullptr;
    pressState_ = NoPress;
}

// Takes a column number from 1 and gives an empty name when it is out of range, which
// FieldInView() then refuses.
std::string HeaderSortClass::columnFieldName(int column) const
{
    if (!browse_ || column <= 0 || column > int(browse_->columns().size()))
        return {};
    return browse_->columnField(column - 1);
}

// Decides whether a column can be sorted. An empty name never can; with checkView_ the browse must
// also know the field as one of its table's, otherwise any name will do.
bool HeaderSortClass::FieldInView(const std::string &field)
{
    if (field.empty())
        return false;
    if (checkView_)
        return browse_ && browse_->isTableField(field);
    return true;
}

// Builds one term of the order text. The letter after the picture's first "@" gives the kind: N,
// T, D and E sort on the bare field, and anything else, a missing picture included, counts as
// text. So '+' with "@n10" gives "+FIELD", and '-' with "@s16" gives "-UPPER(FIELD)" while case is
// ignored.
std::string HeaderSortClass::OrderComponent(char direction, const std::string &field, const std::string &picture)
{
    char kind = 'S';
    std::size_t at = picture.find('@');
    if (at != std::string::npos && at + 1 < picture.size())
        kind = char(std::toupper(static_cast<unsigned char>(picture[at + 1])));
    std::string dir(1, direction);
    if (kind == 'N' || kind == 'T' || kind == 'D' || kind == 'E')
        return dir + field;
    if (caseInsensitive_)
        return dir + "UPPER(" + field + ")";
    return dir + field;
}

// An empty text gives the browse its own sort back. Otherwise the new order replaces the current
// one and keeps that order's locator, which is then set up again to suit the new sort.
void HeaderSortClass::ApplyOrder(const std::string &orderText)
{
    appliedOrder_ = orderText;
    if (!browse_)
        return;
    if (orderText.empty()) {
        browse_->RestoreSort();
        browse_->ResetSort(true);
        return;
    }
    browse_->ReplaceSort(orderText, browse_->locator(browse_->sortOrder()));
    browse_->SetLocatorFromSort();
}

// ---------------------------------------------------------------- mouse

bool HeaderSortClass::insideCell(const QPoint &pos) const
{
    // The cell is cut to the visible part of the header, and its edge pixels count as outside: a
    // cell at 100 with a width of 50 accepts x from 101 to 148.
    if (currentColumn_ <= 0)
        return false;
    QRect cell = browse_->header()->sectionCellRect(currentColumn_ - 1);
    cell &= browse_->header()->viewport()->rect();
    return pos.x() > cell.left() && pos.x() < cell.right() && pos.y() > cell.top() && pos.y() < cell.bottom();
}

void HeaderSortClass::setPressedLook(bool pressed)
{
    if (ui::BrowseHeader *h = browse_->header())
        h->setPressedSection(pressed && currentColumn_ > 0 ? currentColumn_ - 1 : -1);
}

// Only a sortable column starts a press. For others pressState_ stays NoPress, so the following
// move and release are left to the header.
void HeaderSortClass::startPress(int column, int key)
{
    if (!FieldInView(columnFieldName(column)))
        return;
    currentColumn_ = column;
    setPressedLook(true);
    pressState_ = PressedInside;
    // The modifier is kept from the press; releasing Ctrl or Shift before the mouse button changes
    // nothing.
    lastMouseKey_ = key;
}

// Returning true keeps an event from the header itself, false lets the header handle it. A press
// is kept back even on a column that cannot be sorted.
bool HeaderSortClass::eventFilter(QObject *watched, QEvent *event)
{
    if (!browse_ || !browse_->header() || watched != browse_->header()->viewport())
        return QObject::eventFilter(watched, event);
    ui::BrowseHeader *h = browse_->header();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a double click arrives as its own event type and must be handled like a
    // press, or every other fast click would be lost.
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        QPoint pos = me->position().toPoint();
        // The border zone is the header's own: it resizes the column.
        if (h->inResizeZone(pos.x()))
            return false;
        int section = h->logicalIndexAt(pos.x());
        if (section < 0)
            return true;
        int key = MouseLeft;
        if (me->modifiers() & Qt::ControlModifier)
            key = CtrlMouseLeft;
        else if (me->modifiers() & Qt::ShiftModifier)
            key = ShiftMouseLeft;
        startPress(section + 1, key);
        return true;
    }
    // Leaving the cell with the button held only lifts the pressed look; coming back restores it,
    // so the user can call off a click by releasing outside.
    case QEvent::MouseMove: {
        if (pressState_ == NoPress)
            return false;
        QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        bool inside = insideCell(pos);
        if (pressState_ == PressedInside && !inside) {
            setPressedLook(false);
            pressState_ = PressedOutside;
        } else if (pressState_ == PressedOutside && inside) {
            setPressedLook(true);
            pressState_ = PressedInside;
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (pressState_ == NoPress || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        if (pressState_ == PressedInside)
            applyClick();
        else
            setPressedLook(false);
        pressState_ = NoPress;
        // The press never reached the header, so the list is given the focus here for the keyboard
        // to keep working on it.
        if (browse_ && browse_->list())
            browse_->list()->setFocus();
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- clicks

void HeaderSortClass::applyClick()
{
    int column = currentColumn_;
    if (column <= 0 || !FieldInView(columnFieldName(column)))
        return;
    setPressedLook(false);
    toggle_ = true;
    updateSortColumns(column);
    rebuild();
    // Ctrl and Shift clicks do not set lastSort_ to the clicked column themselves; a plain click
    // already has, possibly with a minus sign that must survive.
    if (std::abs(lastSort_) != column)
        lastSort_ = column;
    setPressedLook(false);
}

// Changes the sort list according to the key held. Ctrl adds the column as ascending behind the
// others, or reverses it in place if already listed. Shift drops the list and restores the
// browse's order. A plain click makes the column the only one and reverses it on repeats: clicks
// on 3, 3 and 5 give lastSort_ 3, -3 and 5.
void HeaderSortClass::updateSortColumns(int column)
{
    switch (lastMouseKey_) {
    case CtrlMouseLeft: {
        auto it = std::find_if(sortColumns_.begin(), sortColumns_.end(),
                               [&](const SortColumn &s) { return s.column == column; });
        if (it == sortColumns_.end())
            sortColumns_.push_back({column, column});
        else if (toggle_)
            it->signedColumn = -it->signedColumn;
        break;
    }
    case ShiftMouseLeft:
        ClearSort();
        ApplyOrder(std::string());
        break;
    default:
        if (std::abs(lastSort_) == column && toggle_)
            lastSort_ = -lastSort_;
        else
            lastSort_ = column;
        sortColumns_.clear();
        sortColumns_.push_back({column, lastSort_});
        break;
    }
}

void HeaderSortClass::rebuild()
{
    int columns = int(browse_->columns().size());
    bool visible = currentColumn_ > 0 && currentColumn_ <= columns &&
                   (!browse_->header() || browse_->header()->sectionSize(currentColumn_ - 1) > 0);
    // A column that is gone or has no width is not sorted by; the current column falls back to the
    // last sorted one and the order stays as it was.
    if (!visible) {
        currentColumn_ = std::abs(lastSort_);
        return;
    }
    restoreHeaders();
    std::string order;
    std::vector<std::string> components;
    int n = 0;
    for (const SortColumn &s : sortColumns_) {
        ++n;
        char dir = s.signedColumn < 0 && std::abs(s.signedColumn) == s.column ? '-' : '+';
        // The mark is added to the saved text, not the shown one, so marks do not pile up. The
        // rank appears only with several columns: "Name[+]" alone, "Name[-2]" as second of two.
        QString mark = QString::fromStdString(text::clip(headerTexts_.at(s.column - 1).toStdString())) + "[" +
                       QChar(dir) + (sortColumns_.size() > 1 ? QString::number(n) : QString()) + "]";
        browse_->setHeaderText(s.column - 1, mark);
        std::string picture = browse_->columns().at(s.column - 1).picture.substr(0, kMaxPicture);
        std::string component = OrderComponent(dir, columnFieldName(s.column), picture);
        components.push_back(text::upper(component));
        if (!order.empty())
            order += ',';
        order += component;
    }
    // The key's parts follow the clicked columns and settle the order of rows equal in those. With
    // a clicked numeric field F and an ascending key part T:K, the order becomes "+F,+T:K".
    if (key_) {
        const file::TableDef &table = browse_->table();
        for (const file::KeyPart &part : key_->parts) {
            std::string label = text::upper(table.name + ":" + table.columns.at(part.column).name);
            // A part already clicked is skipped whichever its direction. The comparison is with
            // the bare label, so a clicked field wrapped in UPPER() does not count and its key
            // part is still added.
            bool present = std::any_of(components.begin(), components.end(), [&](const std::string &c) {
                return c == "+" + label || c == "-" + label;
            });
            if (present)
                continue;
            if (!order.empty())
                order += ',';
            order += (part.ascending ? "+" : "-") + label;
        }
    }
    if (order.size() > kMaxOrder)
        order.resize(kMaxOrder);
    ApplyOrder(order);
    toggle_ = false;
}

} // namespace travo
