/*
 * Shows one lookup as a modal window and turns the user's pick into a session result. runLookup
 * builds the LookupList and then the dialog over it; LookupModel adapts that same list to Qt's
 * table view, so both work on one shared set of rows. Typed text goes from the locator through
 * search() and LookupModel::restart() to the list, and further pages arrive through fetchMore().
 * Enter, a double-click and the button all end in select(), which has the list load the record
 * before the dialog accepts.
 */
#include "host/lookups/LookupDialog.h"

#include "host/session/Session.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WindowMemory.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace host {

namespace {
// Any other GlobalRequest value lets a row be chosen.
constexpr uint8_t ViewRequest = 6;
constexpr uint8_t Completed = 1;
constexpr uint8_t Cancelled = 2;
} // namespace

LookupModel::LookupModel(LookupList &list, QObject *parent) : QAbstractTableModel(parent), list_(list) {}

int LookupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(list_.rows().size());
}

int LookupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(list_.spec().columns.size());
}

// Numbers to the right, as in the other lists; texts and codes to the left.
int LookupModel::alignment(int column) const
{
    // The spec names its columns, so a shown position has to be turned into the table's own column
    // index before the type can be read.
    const int col = list_.table().column(list_.spec().columns.at(column).column);
    const file::Type type = list_.table().columns.at(col).type;
    const bool number = type != file::Type::CString && type != file::Type::String && type != file::Type::Date;
    return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

QVariant LookupModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && role == Qt::TextAlignmentRole)
        return alignment(index.column());
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return QString::fromStdString(list_.rows().at(index.row()).shown.at(index.column()));
}

QVariant LookupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return alignment(section);   // the heading over its values
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QString::fromStdString(list_.spec().columns.at(section).header);
}

bool LookupModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !list_.atEnd();
}

void LookupModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;   // a flat list: no row has children
    // The range to announce comes from the row counts around the read: 200 rows before and 250
    // after give 200 to 249. A read that adds nothing announces nothing.
    const int before = int(list_.rows().size());
    list_.fetchMore();
    const int after = int(list_.rows().size());
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        endInsertRows();
    }
}

void LookupModel::restart(const QString &locator)
{
    // The reset makes the view drop its current row and selection, which is why search() selects a
    // row again afterwards.
    beginResetModel();
    list_.restart(locator.toStdString());
    endResetModel();
}

// The list is held by reference here and in the model, so it must outlive the dialog. It must also
// be valid, since its table and columns are read during construction.
LookupDialog::LookupDialog(LookupList &list, bool selectAllowed, QWidget *parent)
    : QDialog(parent), list_(list), model_(new LookupModel(list, this)), locator_(new QLineEdit(this)),
      view_(new QTableView(this)), notice_(new QLabel(this)), select_(new QPushButton(QStringLiteral("&Seleccionar"), this)),
      selectAllowed_(selectAllowed)
{
    setObjectName(QString::fromStdString(list.spec().name));
    setWindowTitle(QString::fromStdString(list.spec().title));

    auto *prompt = new QLabel(QStringLiteral("&Buscar:"), this);
    prompt->setBuddy(locator_);
    locator_->setObjectName("?Locator");
    locator_->installEventFilter(this);

    view_->setObjectName("?List");
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setAlternatingRowColors(true);
    view_->installEventFilter(this);

    select_->setObjectName("?Select");
    select_->setDefault(true);
    // Enter and double-click reach select() without the button, so select() tests selectAllowed_
    // as well.
    select_->setEnabled(selectAllowed_);
    auto *cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName("?Cancel");

    notice_->setObjectName("?Notice");
    notice_->setWordWrap(true);

    connect(locator_, &QLineEdit::textEdited, this, [this](const QString &t) { search(t); });
    connect(view_, &QTableView::doubleClicked, this, [this] { select(); });
    connect(select_, &QPushButton::clicked, this, [this] { select(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(prompt);
    top->addWidget(locator_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select_);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    layout->addWidget(notice_);
    layout->addLayout(buttons);

    // Start at the code the caller left in the buffer.
    const QString start = QString::fromStdString(list_.bufferLocator());
    // setText() does not emit textEdited, so the first search is called directly. fitColumns() has
    // to follow it because it measures the rows that search read.
    locator_->setText(start);
    search(start);
    fitColumns();
    locator_->setFocus();
}

void LookupDialog::search(const QString &text)
{
    model_->restart(text);
    if (model_->rowCount() > 0)
        view_->selectRow(0);
    const QString typed = text.trimmed();
    // The error is tested first, since a failed read can also leave no rows and would then be
    // reported as no match. Blank text with an empty list shows no notice.
    if (!list_.error().empty())
        notice_->setText(QStringLiteral("No se pudo leer la lista: ") + QString::fromStdString(list_.error()));
    else if (model_->rowCount() == 0 && !typed.isEmpty())
        notice_->setText(QStringLiteral("Ningún código ni nombre coincide con \"%1\"").arg(typed));
    else
        notice_->clear();
}

// Codes as wide as their header, ten digits or the widest code of the rows
// first read (a supplier's code and NIT whole); the name wide enough for a
// company or person name (45 characters); the window as wide as its
// columns, within a 1366-pixel screen.
void LookupDialog::fitColumns()
{
    const QFontMetrics fm = view_->fontMetrics();
    const int ch = fm.averageCharWidth();
    const QFontMetrics hm = view_->horizontalHeader()->fontMetrics();
    int total = 0;
    const auto &cols = list_.spec().columns;
    for (int c = 0; c < int(cols.size()); ++c) {
        // The name column is sized without measuring its rows: with 7-pixel characters it gets 45
        // * 7 + 12 = 327. A wider header still wins.
        const bool isName = list_.table().column(cols[c].column) == list_.searchColumn();
        int width = std::max(hm.horizontalAdvance(QString::fromStdString(cols[c].header)) + 16,
                             isName ? ch * 45 + 12 : fm.horizontalAdvance(QString(10, QLatin1Char('0'))) + 12);
        // The cap of 40 average characters, 280 pixels at 7 each, keeps one long text from
        // widening the window; it limits row texts, not headers.
        if (!isName)
            for (int r = 0; r < model_->rowCount(); ++r)
                width = std::max(width, std::min(fm.horizontalAdvance(model_->index(r, c).data().toString()) + 12,
                                                 ch * 40));
        view_->setColumnWidth(c, width);
        total += width;
    }
    const int margins = 2 * 11 + view_->frameWidth() * 2 + view_->verticalScrollBar()->sizeHint().width() + 8;
    // A total of 400 with margins of 50 is raised to 560, and the stretched last column takes up
    // the spare width.
    resize(std::clamp(total + margins, 560, 1300), 420);
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == locator_ && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up ||
                                    key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
            // Arrows in the locator move through the list.
            QApplication::sendEvent(view_, event);
            // Focus stays in the locator, so typing can go on. The forwarded event has already
            // passed through this filter again, with view_ as the watched object.
            return true;
        }
        // Handled before the dialog's default button can react, and consumed even when select()
        // does nothing, so Enter leaves a view-only or empty list open.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            select();
            return true;
        }
        if (watched == view_ && key->key() == Qt::Key_End) {
            // The last row is the catalogue's, not the last one read so far.
            while (model_->canFetchMore({}))
                model_->fetchMore({});
        }
        // Runs after the loop above, so for End it finds the further pages already read. When it
        // returns false the key goes on to the view.
        if (watched == view_ && ui::Key::toListEnd(*view_, *key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LookupDialog::select()
{
    if (!selectAllowed_)
        return;
    const QModelIndex current = view_->currentIndex();
    int row = current.isValid() ? current.row() : -1;
    // With no current row the first one stands in. An empty list keeps row at -1, and the next
    // test returns before converting it to an unsigned index.
    if (row < 0 && model_->rowCount() > 0)
        row = 0;
    if (row < 0 || !list_.choose(std::size_t(row)))
        return;
    // Reached only once choose() has succeeded, so the buffer is filled when exec() returns
    // Accepted; after a failed read the window stays open.
    accept();
}

ui::LookupResult runLookup(Session &session, const LookupSpec &spec, QWidget *parent)
{
    // Copied before it is cleared, because the dialog's mode depends on it below.
    const uint8_t request = session.GlobalRequest;
    session.GlobalRequest = 0;
    // Set in advance so that both early returns leave it in place; only an accepted dialog
    // overwrites it.
    session.GlobalResponse = Cancelled;
    // Declared before the dialog and so destroyed after it, as the dialog and its model keep
    // references to it.
    LookupList list(session, spec);
    if (!list.valid())
        return ui::LookupResult::Cancelled;
    LookupDialog dialog(list, request != ViewRequest, parent ? parent : QApplication::activeWindow());
    // Where the user left this lookup last time.
    if (session.userSettings)
        ui::restoreWindowPlace(*session.userSettings, spec.name, dialog);
    const int done = dialog.exec();
    // Saved before the result is examined, so a cancelled window has its place stored too.
    if (session.userSettings)
        ui::saveWindowPlace(*session.userSettings, spec.name, dialog);
    if (done != QDialog::Accepted)
        return ui::LookupResult::Cancelled;
    session.GlobalResponse = Completed;
    return ui::LookupResult::Completed;
}

} // namespace host
