/*
 * Creates the controls of a form as children of one window, passes each through the naming
 * callback and binds those that carry data to their field. Layout placement comes last and is
 * optional: with a null layout the control still exists, named and bound. The window and the
 * binding are held by reference, so both must outlive the builder. The fitting step at the end
 * uses none of this state; it measures a window that is already showing.
 */
#include "platform/ui/FormBuilder.h"

#include "platform/ui/FormBinding.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace ui {

FormBuilder::FormBuilder(QWidget &window, FormBinding &binding, Namer name)
    : window_(window), binding_(binding), name_(std::move(name))
{
}

// Shared by both addEntry overloads. The label goes back through the reference parameter because
// only the caller knows which layout, if any, takes the pair.
QLineEdit *FormBuilder::makeEntry(const QString &prompt, std::string_view name, Field field, std::string picture,
                                  const QString &tip, QLabel *&label)
{
    label = new QLabel(prompt, &window_);
    name_(label, std::string(name) + ":PROMPT");
    auto *entry = new QLineEdit(&window_);
    name_(entry, name);
    entry->setToolTip(tip);
    label->setBuddy(entry);
    binding_.bind(entry, field, std::move(picture));
    return entry;
}

QLineEdit *FormBuilder::addEntry(QFormLayout *form, const QString &prompt, std::string_view name, Field field,
                                 std::string picture, const QString &tip)
{
    QLabel *label;
    QLineEdit *entry = makeEntry(prompt, name, field, std::move(picture), tip, label);
    if (form)
        form->addRow(label, entry);
    return entry;
}

QLineEdit *FormBuilder::addEntry(QGridLayout *grid, int row, int column, const QString &prompt,
                                 std::string_view name, Field field, std::string picture, const QString &tip)
{
    QLabel *label;
    QLineEdit *entry = makeEntry(prompt, name, field, std::move(picture), tip, label);
    if (grid) {
        // A prompted entry uses two grid columns: column 2 puts the label in 2 and the entry in 3,
        // so the next pair starts at 4.
        grid->addWidget(label, row, column);
        grid->addWidget(entry, row, column + 1);
    }
    return entry;
}

QLabel *FormBuilder::addDisplay(QFormLayout *form, const QString &prompt, std::string_view name, Field field,
                                std::string picture)
{
    auto *value = new QLabel(&window_);
    name_(value, name);
    binding_.bind(value, field, std::move(picture));
    if (form) {
        // Without a prompt no label is made, and the value spans both columns of the form layout.
        if (prompt.isEmpty()) {
            form->addRow(value);
        } else {
            auto *label = new QLabel(prompt, &window_);
            name_(label, std::string(name) + ":PROMPT");
            form->addRow(label, value);
        }
    }
    return value;
}

QCheckBox *FormBuilder::addCheck(QBoxLayout *box, const QString &t, std::string_view name, uint8_t &value,
                                 const QString &tip)
{
    auto *check = new QCheckBox(t, &window_);
    name_(check, name);
    check->setToolTip(tip);
    binding_.bind(check, fieldOf(value), {});
    if (box)
        box->addWidget(check);
    return check;
}

QPushButton *FormBuilder::addButton(QBoxLayout *box, const QString &t, std::string_view name, const QString &tip)
{
    auto *button = new QPushButton(t, &window_);
    name_(button, name);
    button->setToolTip(tip);
    if (box)
        box->addWidget(button);
    return button;
}

void FormBuilder::fitToLists(QWidget &window)
{
    // Applies pending layout changes first, so the widths read below are current.
    if (window.layout())
        window.layout()->activate();
    int extra = 0;
    for (auto *view : window.findChildren<QTableView *>()) {
        // Nothing counts as visible before the window is shown, so an earlier call leaves the size
        // alone.
        if (!view->isVisible() || !view->horizontalHeader())
            continue;
        // A header of 700, a frame of 1 and a scroll bar of 17 need 719; a view 600 wide is then
        // short by 119.
        const int need = view->horizontalHeader()->length() + 2 * view->frameWidth() +
                         (view->verticalScrollBar()->isVisible() ? view->verticalScrollBar()->width() : 0);
        // The largest shortfall counts, not the sum.
        extra = std::max(extra, need - view->width());
    }
    if (extra <= 0)
        return;
    int width = window.width() + extra;
    if (QScreen *screen = window.screen())
        width = std::min(width, screen->availableGeometry().width() - 16);
    // The screen cap can fall below the present width; the window then keeps its size, as it is
    // only ever widened.
    if (width > window.width())
        window.resize(width, window.height());
}

} // namespace ui
