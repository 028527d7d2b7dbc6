#include "platform/ui/WindowManager.h"

#include "platform/ui/FocusRing.h"
#include "platform/text/Text.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace ui {

namespace {

// The dialog hands Esc and the title-bar close to its window manager, so
// that every way of closing runs the same close().
class Dialog : public QDialog {
public:
    Dialog(WindowManager &wm, QWidget *parent) : QDialog(parent), wm_(wm) {}
    void reject() override
    {
        if (wm_.isOpen())
            wm_.pressEscape();
        else
            QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (wm_.isOpen()) {
            e->ignore();
            wm_.pressEscape();
        } else {
            QDialog::closeEvent(e);
        }
    }
    // The key reaches the dialog when the focused control left it: an entry
    // has taken its value (and sent its Accepted) by then.
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            e->accept();
            if (wm_.isOpen())
                wm_.pressEnter();
            return;
        }
        QDialog::keyPressEvent(e);
    }

private:
    WindowManager &wm_;
};

bool sameName(const QString &a, std::string_view b)
{
    return a.compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

QTabWidget *tabOf(QWidget *page, int *index)
{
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

// A tab page is shown and enabled through its tab, any other control directly.
bool showControl(QWidget *w, bool shown)
{
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i))
        tabs->setTabVisible(i, shown);
    else if (shown)
        w->show();
    else
        w->hide();
    return true;
}

bool enableControl(QWidget *w, bool enabled)
{
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i))
        tabs->setTabEnabled(i, enabled);
    else
        w->setEnabled(enabled);
    return true;
}

bool usable(const QWidget *w)
{
    return w && w->isEnabled() && w->isVisible();
}

// The windows open, oldest first.
std::vector<QPointer<QDialog>> &openWindows()
{
    static std::vector<QPointer<QDialog>> windows;
    return windows;
}

void forget(QDialog *d)
{
    auto &v = openWindows();
    v.erase(std::remove_if(v.begin(), v.end(), [d](const QPointer<QDialog> &p) { return !p || p == d; }), v.end());
}

QString plainText(QString t)
{
    t.remove(QLatin1Char('&'));
    return t.trimmed();
}

} // namespace

std::string Event::name() const
{
    return control ? control->objectName().toStdString() : std::string();
}

bool Event::is(std::string_view controlName) const
{
    return control && sameName(control->objectName(), controlName);
}

WindowManager::WindowManager(Seams &seams, QWidget *parent)
    : seams_(seams), dialog_(new Dialog(*this, parent))
{
    FocusRing::install();
    dialog_->installEventFilter(this);
    connect(dialog_, &QDialog::finished, this, [this](int) { onClosed(); });
}

WindowManager::~WindowManager()
{
    QPointer<QDialog> d(dialog_);
    forget(d);
    if (d) {
        d->removeEventFilter(this);
        for (QWidget *w : d->findChildren<QWidget *>())
            w->removeEventFilter(this);
        disconnect(d, nullptr, this, nullptr);
        delete d;
    }
}

Level WindowManager::Init()
{
    initialised_ = true;
    return Level::Benign;
}

Level WindowManager::Kill()
{
    if (dialog_->isVisible())
        dialog_->hide();
    return Level::Benign;
}

Level WindowManager::TakeEvent(const Event &e)
{
    switch (e.kind) {
    case EventKind::Accepted:
        return TakeAccepted(e);
    case EventKind::NewSelection:
        return TakeFieldEvent(e);
    default:
        return TakeWindowEvent(e);
    }
}

Level WindowManager::TakeAccepted(const Event &e)
{
    bool isCancel = cancelName_.empty() ? (e.is("?Close") || e.is("?Cancel")) : e.is(cancelName_);
    if (isCancel) {
        close(RequestCancelled);
        return Level::Notify;
    }
    return Level::Benign;
}

Level WindowManager::TakeWindowEvent(const Event &)
{
    return Level::Benign;
}

Level WindowManager::TakeFieldEvent(const Event &)
{
    return Level::Benign;
}

int WindowManager::Run()
{
    if (started_)
        return response_;
    started_ = true;
    modal_ = true;
    Level l = Init();
    initialised_ = true;
    if (l == Level::Benign && opened_ && !closed_)
        dialog_->exec();
    if (!killed_) {
        killed_ = true;
        Kill();
        afterKill();
    }
    return response_;
}

bool WindowManager::open()
{
    if (started_)
        return isOpen();
    started_ = true;
    modal_ = false;
    Level l = Init();
    initialised_ = true;
    if (l != Level::Benign || !opened_ || closed_) {
        if (!killed_) {
            killed_ = true;
            Kill();
            afterKill();
        }
        return false;
    }
    return true;
}

int WindowManager::finish()
{
    if (isOpen())
        close();
    if (!killed_) {
        killed_ = true;
        Kill();
        afterKill();
    }
    return response_;
}

void WindowManager::openWindow()
{
    if (opened_)
        return;
    for (QWidget *w : dialog_->findChildren<QWidget *>()) {
        if (!w->objectName().isEmpty() && w->objectName().startsWith(QLatin1Char('?'))
            && std::find(named_.begin(), named_.end(), w) == named_.end())
            registerControl(w, w->objectName().toStdString());
        w->installEventFilter(this);
    }
    // Tab leaves a list or a text box instead of walking its cells.
    for (auto *view : dialog_->findChildren<QAbstractItemView *>())
        view->setTabKeyNavigation(false);
    for (auto *edit : dialog_->findChildren<QPlainTextEdit *>())
        edit->setTabChangesFocus(true);
    if (QAbstractButton *b = defaultControl())
        if (auto *pb = qobject_cast<QPushButton *>(b))
            pb->setDefault(true);   // drawn as the default button
    opened_ = true;
    forget(dialog_);
    openWindows().push_back(dialog_);
    if (modal_)
        dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->show();
    fitToLists();
    post(EventKind::OpenWindow);
}

void WindowManager::close(int response)
{
    if (closing_ || closed_)
        return;
    response_ = response;
    if (!opened_) {
        closed_ = true;
        return;
    }
    closing_ = true;
    dispatch({EventKind::CloseWindow});
    dialog_->done(response_);
    closing_ = false;
    if (!closed_)
        onClosed();
}

void WindowManager::onClosed()
{
    if (closed_ || !opened_)
        return;
    closed_ = true;
    forget(dialog_);
    if (!modal_ && !killed_) {
        killed_ = true;
        Kill();
        afterKill();
    }
}

// Widens the window until its lists show every column without scrolling
// sideways, as far as the screen allows.
void WindowManager::fitToLists()
{
    if (dialog_->layout())
        dialog_->layout()->activate();
    int extra = 0;
    for (auto *view : dialog_->findChildren<QTableView *>()) {
        if (!view->isVisible() || !view->horizontalHeader())
            continue;
        const int need = view->horizontalHeader()->length() + 2 * view->frameWidth() +
                         (view->verticalScrollBar()->isVisible() ? view->verticalScrollBar()->width() : 0);
        extra = std::max(extra, need - view->width());
    }
    if (extra <= 0)
        return;
    int width = dialog_->width() + extra;
    if (QScreen *screen = dialog_->screen())
        width = std::min(width, screen->availableGeometry().width() - 16);
    if (width > dialog_->width())
        dialog_->resize(width, dialog_->height());
}

void WindowManager::setDefaultControl(std::string_view name)
{
    if (auto *pb = qobject_cast<QPushButton *>(defaultControl()))
        pb->setDefault(false);
    defaultName_ = name;
    if (opened_)
        if (auto *pb = qobject_cast<QPushButton *>(defaultControl()))
            pb->setDefault(true);
}

QAbstractButton *WindowManager::defaultControl() const
{
    if (!defaultName_.empty())
        return qobject_cast<QAbstractButton *>(control(defaultName_));
    for (QWidget *w : named_)
        if (auto *pb = qobject_cast<QPushButton *>(w))
            if (plainText(pb->text()).compare(QLatin1String("Aceptar"), Qt::CaseInsensitive) == 0)
                return pb;
    return nullptr;
}

void WindowManager::pressEnter()
{
    QWidget *focus = dialog_->focusWidget();
    if (auto *pb = qobject_cast<QPushButton *>(focus); usable(pb)) {
        pb->click();
        return;
    }
    if (QAbstractButton *b = defaultControl(); usable(b))
        b->click();
}

void WindowManager::pressEscape()
{
    if (!isOpen())
        return;
    const std::string name = !cancelName_.empty() ? cancelName_ : control("?Close") ? "?Close" : "?Cancel";
    // The window's own handling of its cancel control decides; without one
    // the window closes cancelled.
    if (auto *b = qobject_cast<QAbstractButton *>(control(name)); usable(b)) {
        b->click();
        return;
    }
    close(RequestCancelled);
}

QWidget *WindowManager::activeWindow()
{
    auto &v = openWindows();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

Level WindowManager::post(const Event &e)
{
    Level l = TakeEvent(e);
    if (l == Level::Fatal)
        close();
    return l;
}

Level WindowManager::post(EventKind kind, std::string_view controlName)
{
    Event e{kind};
    if (!controlName.empty())
        e.control = control(controlName);
    return post(e);
}

void WindowManager::dispatch(const Event &e)
{
    post(e);
}

void WindowManager::alert(int keyCode)
{
    alerts_.insert(keyCode);
}

void WindowManager::unalert(int keyCode)
{
    alerts_.erase(keyCode);
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && (w == dialog_ || w->window() == dialog_) && isOpen()) {
            int code = Key::fromEvent(*static_cast<QKeyEvent *>(event));
            if (code && isAlerted(code)) {
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept();
                    return true;
                }
                Event e{EventKind::AlertKey};
                e.key = code;
                e.control = dialog_->focusWidget();
                dispatch(e);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowManager::registerControl(QWidget *control, std::string_view name)
{
    if (!control)
        return;
    control->setObjectName(QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (std::find(named_.begin(), named_.end(), control) != named_.end())
        return;
    named_.push_back(control);
    connect(control, &QObject::destroyed, this, [this, control] {
        named_.erase(std::remove(named_.begin(), named_.end(), control), named_.end());
        binding_.unbind(control);
    });
    connectSignals(control);
    if (opened_)
        control->installEventFilter(this);
}

void WindowManager::connectSignals(QWidget *control)
{
    auto accepted = [this, control] {
        if (!isOpen())
            return;
        if (refused(binding_.update(static_cast<const QWidget *>(control))))
            return;
        dispatch({EventKind::Accepted, control});
    };
    if (auto *b = qobject_cast<QAbstractButton *>(control)) {
        if (auto *pb = qobject_cast<QPushButton *>(b)) {
            // Enter is the window's own (pressEnter): Qt's auto-default
            // choice would press the first button of the window.
            pb->setAutoDefault(false);
            pb->setDefault(false);
        }
        connect(b, &QAbstractButton::clicked, this, accepted);
    } else if (auto *le = qobject_cast<QLineEdit *>(control)) {
        connect(le, &QLineEdit::editingFinished, this, [le, accepted] {
            if (!le->isModified())
                return;
            le->setModified(false);
            accepted();
        });
    } else if (auto *cb = qobject_cast<QComboBox *>(control)) {
        connect(cb, &QComboBox::activated, this, accepted);
    } else if (auto *sb = qobject_cast<QAbstractSpinBox *>(control)) {
        connect(sb, &QAbstractSpinBox::editingFinished, this, accepted);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
        connect(tabs, &QTabWidget::currentChanged, this, [this, control](int) {
            if (isOpen())
                dispatch({EventKind::NewSelection, control});
        });
    }
}

QWidget *WindowManager::control(std::string_view name) const
{
    for (QWidget *w : named_)
        if (sameName(w->objectName(), name))
            return w;
    for (QWidget *w : dialog_->findChildren<QWidget *>())
        if (sameName(w->objectName(), name))
            return w;
    return nullptr;
}

std::vector<QWidget *> WindowManager::controls() const
{
    return named_;
}

bool WindowManager::hide(std::string_view name) { return showControl(control(name), false); }

bool WindowManager::unhide(std::string_view name) { return showControl(control(name), true); }

bool WindowManager::disable(std::string_view name) { return enableControl(control(name), false); }

bool WindowManager::enable(std::string_view name) { return enableControl(control(name), true); }

bool WindowManager::select(std::string_view name)
{
    QWidget *w = control(name);
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i)) {
        tabs->setCurrentIndex(i);
        return true;
    }
    w->setFocus(Qt::OtherFocusReason);
    if (auto *le = qobject_cast<QLineEdit *>(w))
        le->selectAll();
    return true;
}

bool WindowManager::isHidden(std::string_view name) const
{
    QWidget *w = control(name);
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i))
        return !tabs->isTabVisible(i);
    return w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
}

bool WindowManager::isDisabled(std::string_view name) const
{
    QWidget *w = control(name);
    if (!w)
        return false;
    int i;
    if (QTabWidget *tabs = tabOf(w, &i))
        return !tabs->isTabEnabled(i);
    return !w->isEnabledTo(dialog_);
}

bool WindowManager::setText(std::string_view name, const QString &t)
{
    QWidget *w = control(name);
    if (!w)
        return false;
    int i;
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

QString WindowManager::text(std::string_view name) const
{
    QWidget *w = control(name);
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

bool WindowManager::setRequired(std::string_view name, bool required)
{
    QWidget *w = control(name);
    if (!w)
        return false;
    w->setProperty("required", required);
    return true;
}

bool WindowManager::isRequired(std::string_view name) const
{
    QWidget *w = control(name);
    return w && w->property("required").toBool();
}

QWidget *WindowManager::requiredMissing() const
{
    return binding_.requiredMissing(dialog_);
}

void WindowManager::bind(QWidget *control, Field field, std::string picture)
{
    binding_.bind(control, field, std::move(picture));
}

void WindowManager::display()
{
    binding_.display();
}

void WindowManager::display(std::string_view name)
{
    binding_.display(name);
}

bool WindowManager::update()
{
    return !refused(binding_.update());
}

bool WindowManager::update(std::string_view name)
{
    return !refused(binding_.update(name));
}

bool WindowManager::refused(const BindingFailure &failure)
{
    if (!failure)
        return false;
    seams_.message(failure.message, dialog_->windowTitle().toStdString(), Icon::Exclamation);
    if (QWidget *w = failure.control) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto *le = qobject_cast<QLineEdit *>(w))
            le->selectAll();
    }
    return true;
}

QLineEdit *WindowManager::makeEntry(const QString &prompt, std::string_view name, Field field,
                                    std::string picture, const QString &tip, QLabel *&label)
{
    label = new QLabel(prompt, dialog_);
    registerControl(label, std::string(name) + ":PROMPT");
    auto *entry = new QLineEdit(dialog_);
    registerControl(entry, name);
    entry->setToolTip(tip);
    label->setBuddy(entry);
    bind(entry, field, std::move(picture));
    return entry;
}

QLineEdit *WindowManager::addEntry(QFormLayout *form, const QString &prompt, std::string_view name,
                                   Field field, std::string picture, const QString &tip)
{
    QLabel *label;
    QLineEdit *entry = makeEntry(prompt, name, field, std::move(picture), tip, label);
    if (form)
        form->addRow(label, entry);
    return entry;
}

QLineEdit *WindowManager::addEntry(QGridLayout *grid, int row, int column, const QString &prompt,
                                   std::string_view name, Field field, std::string picture,
                                   const QString &tip)
{
    QLabel *label;
    QLineEdit *entry = makeEntry(prompt, name, field, std::move(picture), tip, label);
    if (grid) {
        grid->addWidget(label, row, column);
        grid->addWidget(entry, row, column + 1);
    }
    return entry;
}

QLabel *WindowManager::addDisplay(QFormLayout *form, const QString &prompt, std::string_view name,
                                  Field field, std::string picture)
{
    auto *value = new QLabel(dialog_);
    registerControl(value, name);
    bind(value, field, std::move(picture));
    if (form) {
        if (prompt.isEmpty()) {
            form->addRow(value);
        } else {
            auto *label = new QLabel(prompt, dialog_);
            registerControl(label, std::string(name) + ":PROMPT");
            form->addRow(label, value);
        }
    }
    return value;
}

QCheckBox *WindowManager::addCheck(QBoxLayout *box, const QString &t, std::string_view name, uint8_t &value,
                                   const QString &tip)
{
    auto *check = new QCheckBox(t, dialog_);
    registerControl(check, name);
    check->setToolTip(tip);
    bind(check, fieldOf(value), {});
    if (box)
        box->addWidget(check);
    return check;
}

QPushButton *WindowManager::addButton(QBoxLayout *box, const QString &t, std::string_view name, const QString &tip)
{
    auto *button = new QPushButton(t, dialog_);
    registerControl(button, name);
    button->setToolTip(tip);
    if (box)
        box->addWidget(button);
    return button;
}

} // namespace ui
