/*
 * Looks a control up by name and applies one operation to it: show, enable, focus, text or the
 * required mark. The operations all start with find(); when nothing matches they return false or
 * an empty text and touch nothing. Apart from the required mark, they then ask tabOf() whether the
 * widget is a tab page, because the state of a page lives in its QTabWidget and not in the page.
 * The registry holds plain pointers and find() reads the name of each, so a control has to be
 * removed before it is destroyed.
 */
#include "platform/ui/ControlRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// The tab widget a page belongs to, and the page's index there.
QTabWidget *tabOf(QWidget *page, int *index)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. Any other parentage yields null, and the callers then treat the widget as an
    // ordinary control. `index` is written only on success, which is why callers read it only
    // inside the branch.
    auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    if (!stack)
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
    if (!tabs)
        return nullptr;
    int i = tabs->indexOf(page);
    if (i < 0)
        return nullptr;
    *index = i;
    return tabs;
}

} // namespace

bool ControlRegistry::sameName(const QString &a, std::string_view b)
{
    return a.compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

bool ControlRegistry::add(QWidget *control, std::string_view name)
{
    if (!control)
        return false;
    // The name is set before the check for a known control, so adding a control again renames it
    // without a second entry.
    control->setObjectName(QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (contains(control))
        return false;
    named_.push_back(control);
    return true;
}

void ControlRegistry::remove(QWidget *control)
{
    // Only pointers are compared here; the control itself is not accessed.
    named_.erase(std::remove(named_.begin(), named_.end(), control), named_.end());
}

bool ControlRegistry::contains(const QWidget *control) const
{
    return std::find(named_.begin(), named_.end(), control) != named_.end();
}

QWidget *ControlRegistry::find(std::string_view name) const
{
    // With duplicate names the control registered first wins.
    for (QWidget *w : named_)
        if (sameName(w->objectName(), name))
            return w;
    // findChildren() searches the whole tree below the window but leaves out the window itself.
    // After forgetWindow() this step is skipped.
    if (window_)
        for (QWidget *w : window_->findChildren<QWidget *>())
            if (sameName(w->objectName(), name))
                return w;
    return nullptr;
}

bool ControlRegistry::show(std::string_view name, bool shown)
{
    QWidget *w = find(name);
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i))
        tabs->setTabVisible(i, shown);
    else
        w->setVisible(shown);
    return true;
}

bool ControlRegistry::enable(std::string_view name, bool enabled)
{
    QWidget *w = find(name);
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i))
        tabs->setTabEnabled(i, enabled);
    else
        w->setEnabled(enabled);
    return true;
}

bool ControlRegistry::select(std::string_view name)
{
    QWidget *w = find(name);
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i)) {
        tabs->setCurrentIndex(i);
        return true;
    }
    // Reached only for ordinary controls. An entry also gets its text selected, so that typing
    // replaces it.
    w->setFocus(Qt::OtherFocusReason);
    if (auto *le = qobject_cast<QLineEdit *>(w))
        le->selectAll();
    return true;
}

bool ControlRegistry::isHidden(std::string_view name) const
{
    QWidget *w = find(name);
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i))
        return !tabs->isTabVisible(i);
    // Both attributes are needed: Qt also marks a widget hidden before its first show. Only one
    // hidden by an explicit call counts, so the answer is right while the window is still being
    // built.
    return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
}

bool ControlRegistry::isDisabled(std::string_view name) const
{
    QWidget *w = find(name);
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i))
        return !tabs->isTabEnabled(i);
    // Asked relative to the window, so a window that is itself disabled does not make its controls
    // look disabled. A disabled container between the two does count.
    return window_ ? !w->isEnabledTo(window_) : !w->isEnabled();
}

bool ControlRegistry::setText(std::string_view name, const QString &t)
{
    QWidget *w = find(name);
    if (!w)
        return false;
    int i;
    // The tab test comes first, since a page could itself be one of the widget classes tested
    // below. QAbstractButton covers push buttons, check boxes and radio buttons.
    if (QTabWidget *tabs = tabOf(w, &i))
        tabs->setTabText(i, t);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(t);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(t);
    else if (auto *le = qobject_cast<QLineEdit *>(w))
        le->setText(t);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setTitle(t);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        pe->setPlainText(t);
    else
        return false;
    return true;
}

QString ControlRegistry::text(std::string_view name) const
{
    QWidget *w = find(name);
    if (!w)
        return {};
    int i;
    if (QTabWidget *tabs = tabOf(w, &i))
        return tabs->tabText(i);
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *le = qobject_cast<QLineEdit *>(w))
        return le->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        return pe->toPlainText();
    if (auto *cb = qobject_cast<QComboBox *>(w))
        return cb->currentText();
    return {};
}

bool ControlRegistry::setRequired(std::string_view name, bool required)
{
    QWidget *w = find(name);
    if (!w)
        return false;
    // FormBinding::requiredMissing() reads this same property, so the name must match there.
    w->setProperty("required", required);
    return true;
}

bool ControlRegistry::isRequired(std::string_view name) const
{
    QWidget *w = find(name);
    return w && w->property("required").toBool();
}

} // namespace ui
