/*
 * Turns what Qt reports about a dialog and its controls into events for the virtual Take handlers,
 * and carries the window from Init() to Kill(). Signals and alerted keys pass through dispatch(),
 * which posts the event, mends the database line and keeps a handler's exception until Run(),
 * open() or finish() rethrows it. Each step of the window's life is asked of life_ first, so a
 * nested or repeated close or kill does nothing. Controls built before openWindow() get their
 * names, key filter and focus rules there; those registered later are wired by registerControl().
 */
#include "platform/ui/WindowManager.h"

#include "platform/ui/Browse.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/LostConnection.h"
#include "platform/ui/WindowMemory.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace ui {

// The dialog hands Esc and the title-bar close to its window manager, so
// that every way of closing runs the same close(); destroyed by its parent,
// it ends the window first.
class WindowManager::Dialog : public QDialog {
public:
    Dialog(WindowManager &wm, QWidget *parent) : QDialog(parent), wm_(&wm) {}
    ~Dialog() override
    {
        // Still set only when something other than the window manager deletes the dialog: the
        // manager's destructor calls release() first.
        if (wm_)
            wm_->dialogDestroyed();
    }
    // The window manager deletes its dialog itself.
    void release() { wm_ = nullptr; }
    WindowManager *manager() const { return wm_; }

    void reject() override
    {
        // pressEscape() does nothing for a window that is not open, so the plain QDialog behaviour
        // has to serve before the showing and after the end.
        if (wm_ && wm_->isOpen())
            wm_->pressEscape();
        else
            QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (wm_ && wm_->isOpen()) {
            // Ignored first, so that Qt does not close the dialog by itself: the cancel control's
            // handler may decide to keep the window open.
            e->ignore();
            wm_->pressEscape();
        } else {
            QDialog::closeEvent(e);
        }
    }
    // The key reaches the dialog when the focused control left it: an entry
    // has taken its value (and sent its Accepted) by then.
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter or
        // Shift+Enter still goes to QDialog.
        if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Taken even when the window is not open, so that QDialog never presses a default
            // button of its own on a plain Enter.
            e->accept();
            if (wm_ && wm_->isOpen())
                wm_->pressEnter();
            return;
        }
        QDialog::keyPressEvent(e);
    }

private:
    WindowManager *wm_;
};

namespace {

// Takes null, so a failed cast or an unknown name can be passed straight in. A control on a tab
// page not in front is not visible, hence not usable.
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

// A QPointer turns null when its dialog is destroyed, so each call also sweeps out the entries of
// dialogs already gone.
void forget(QDialog *d)
{
    auto &v = openWindows();
    v.erase(std::remove_if(v.begin(), v.end(), [d](const QPointer<QDialog> &p) { return !p || p == d; }), v.end());
}

// Drops the mnemonic mark, so "&Aceptar" compares and reads as "Aceptar".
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
    return control && ControlRegistry::sameName(control->objectName(), controlName);
}

// The header declares dialog_ before controls_ and builder_, and that order must stay: both are
// constructed from the dialog.
WindowManager::WindowManager(Seams &seams, QWidget *parent)
    : seams_(seams), dialog_(new Dialog(*this, parent)), controls_(dialog_),
      builder_(*dialog_, binding_, [this](QWidget *control, std::string_view name) { registerControl(control, name); })
{
    FocusRing::install();
    dialog_->installEventFilter(this);
    connect(dialog_, &QDialog::finished, this, [this](int) { onClosed(); });
}

WindowManager::~WindowManager()
{
    if (!dialog_)
        return;
    forget(dialog_);
    // Must come before the delete, or the dialog's destructor would call dialogDestroyed() on a
    // window manager that is itself being destroyed.
    dialog_->release();
    dialog_->removeEventFilter(this);
    for (QWidget *w : dialog_->findChildren<QWidget *>())
        w->removeEventFilter(this);
    disconnect(dialog_, nullptr, this, nullptr);
    // Deleted in the body, while controls_ and binding_ still exist: the controls' destroyed
    // handlers use both.
    delete dialog_;
}

QDialog &WindowManager::window()
{
    return *dialog_;
}

Level WindowManager::Init()
{
    return Level::Benign;
}

Level WindowManager::Kill()
{
    if (dialog_ && dialog_->isVisible())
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
    // A name given to setCancelControl() replaces both standard names; "?Close" then no longer
    // closes the window by itself.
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

// A catch-all below is no swallowing: what it catches is kept and rethrown
// where the window was started, once Qt's event loop is out of the way.

int WindowManager::Run()
{
    // A window already started is not run again; the caller gets the response it holds.
    if (!life_.start(true))
        return response_;
    try {
        noteLine();
        if (Init() != Level::Benign) {
            close();   // shown or not, the window ends with the response it has
        } else if (life_.state() == WindowState::Open) {
            mendConnection({});
            dialog_->exec();
            // A loop ended from outside (the application ending) leaves
            // the window open.
            close(RequestCancelled);
        }
    } catch (...) {
        fail(std::current_exception());
    }
    // Outside the try, so an exception from Kill() goes directly to the caller. A kept failure is
    // rethrown only after this, when the window has ended.
    kill();
    rethrowFailure();
    return response_;
}

bool WindowManager::open()
{
    if (!life_.start(false))
        return isOpen();
    // Stays Fatal when Init() throws, which sends the failure down the closing path below.
    Level l = Level::Fatal;
    try {
        noteLine();
        l = Init();
        if (l == Level::Benign && isOpen())
            mendConnection({});
    } catch (...) {
        fail(std::current_exception());
    }
    // isOpen() is asked again because mending the line, or a failure in it, may have closed the
    // window meanwhile.
    if (l == Level::Benign && isOpen())
        return true;
    close();
    kill();
    rethrowFailure();
    return false;
}

int WindowManager::finish()
{
    if (isOpen())
        close();
    // A window without a loop was killed as it closed; this call then does nothing, and only a
    // kept failure is left to rethrow.
    kill();
    rethrowFailure();
    return response_;
}

void WindowManager::kill()
{
    // The state is Killed before Kill() runs, so a close() or finish() called from inside Kill()
    // cannot run it a second time.
    if (!life_.kill())
        return;
    Kill();
    afterKill();
}

void WindowManager::openWindow()
{
    // show() is accepted only from Starting, so a second openWindow(), or one after an early
    // close(), changes nothing.
    if (!dialog_ || !life_.show())
        return;
    for (QWidget *w : dialog_->findChildren<QWidget *>()) {
        if (!w->objectName().isEmpty() && w->objectName().startsWith(QLatin1Char('?')) && !controls_.contains(w))
            registerControl(w, w->objectName().toStdString());
        // registerControl() may have installed the filter just above; Qt keeps a single
        // installation per filter object, so a key is not handled twice.
        w->installEventFilter(this);
    }
    // setLookupButton() may have been called before its button existed, and could not take the
    // button out of the Tab chain then.
    for (const auto &lookup : lookups_)
        if (QWidget *b = control(lookup.second))
            b->setFocusPolicy(Qt::NoFocus);
    // Tab leaves a list or a text box instead of walking its cells. A
    // list's read failing on a lost line is mended once its work is done
    // (a move in the list is no event of the window).
    for (auto *view : dialog_->findChildren<QAbstractItemView *>()) {
        view->setTabKeyNavigation(false);
        if (Browse *b = Browse::of(view))
            connect(b, &Browse::readFailed, this, [this, b] {
                // The zero timer waits until control is back in the event loop. By then the window
                // may have closed, so isOpen() is asked inside; `this` as context drops the call
                // if the window manager is gone.
                if (db::isConnectionLoss(b->error()))
                    QTimer::singleShot(0, this, [this] {
                        if (isOpen())
                            mendConnection({});
                    });
            });
    }
    for (auto *edit : dialog_->findChildren<QPlainTextEdit *>())
        edit->setTabChangesFocus(true);
    if (QAbstractButton *b = defaultControl())
        if (auto *pb = qobject_cast<QPushButton *>(b))
            pb->setDefault(true);   // drawn as the default button
    // Removed before it is added, so the dialog is listed once and at the back, where
    // activeWindow() and takeFailure() begin their search.
    forget(dialog_);
    openWindows().push_back(dialog_);
    // Set before show(), since Qt does not apply a modality changed on a visible window.
    if (life_.modal())
        dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->show();
    // Fitted before the kept place is restored, so that the place the user left has the last word.
    fitToLists();
    if (placeSettings_)
        restoreWindowPlace(*placeSettings_, placeName_, *dialog_);
    // post() and not dispatch(): an exception here climbs through Init() to the catch in Run() or
    // open().
    post(EventKind::OpenWindow);
}

void WindowManager::close(int response)
{
    switch (life_.state()) {
    case WindowState::Idle:
        response_ = response;
        return;
    // Nothing was shown, so there is no CloseWindow event and no dialog to finish; the later
    // show() is refused.
    case WindowState::Starting:
        response_ = response;
        life_.closeUnshown();
        return;
    case WindowState::Open:
        break;
    default:   // closing, closed or killed already
        return;
    }
    response_ = response;
    // Moved to Closing before the event is sent, so a close() from the CloseWindow handler ends in
    // the default case instead of recursing.
    life_.beginClose();
    dispatch({EventKind::CloseWindow});
    // Saved while the dialog is still visible; done() hides it.
    if (placeSettings_ && dialog_ && dialog_->isVisible())
        saveWindowPlace(*placeSettings_, placeName_, *dialog_);
    // Reads response_ afresh, so a setResponse() made by the CloseWindow handler counts.
    if (dialog_)
        dialog_->done(response_);
    // done() on a window already hidden finishes nothing.
    onClosed();
}

void WindowManager::onClosed()
{
    // Reached twice on a normal close, from the finished signal and from the end of close(); the
    // second call is refused here.
    if (!life_.finished())
        return;
    forget(dialog_);
    // A modal window is killed by Run(), once exec() has returned.
    if (!life_.modal())
        kill();
}

void WindowManager::dialogDestroyed()
{
    // The dialog is still whole at this point, so the CloseWindow handler and Kill() can use it;
    // dialog_ becomes null only at the end. The kill() below serves a modal window, which closing
    // leaves unkilled.
    if (isOpen())
        close(RequestCancelled);
    kill();
    forget(dialog_);
    controls_.forgetWindow();
    dialog_ = nullptr;
}

void WindowManager::dispatch(const Event &e)
{
    try {
        post(e);
        // The window closing is the end of an action already mended.
        if (e.kind != EventKind::CloseWindow) {
            auto *button = qobject_cast<QAbstractButton *>(e.control);
            // Only a button names the action: pressing "&Aceptar" passes "Aceptar", while a key,
            // an entry or a tab passes an empty text. This runs inside the try, so a failure in
            // mending is kept as well.
            mendConnection(button && e.kind == EventKind::Accepted ? plainText(button->text()).toStdString()
                                                                   : std::string());
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

void WindowManager::noteLine()
{
    // Noted before Init(), so a line opened again during Init() still makes the first
    // mendConnection() read the lists again.
    if (db::Connection *db = connection())
        lineSeen_ = db->reconnects();
}

void WindowManager::mendConnection(const std::string &action)
{
    db::Connection *db = connection();
    if (!db)
        return;
    const bool open = isOpen() && dialog_;
    const std::string caption = dialog_ ? dialog_->windowTitle().toStdString() : std::string();
    mendLine(*db, seams_, caption, action, open);
    // A window under another sees the line its child opened again.
    if (db->reconnects() == lineSeen_)
        return;
    // With 3 noted and reconnects() now at 4, the lists are read once and 4 is noted; the next
    // event finds both equal and returns above.
    lineSeen_ = db->reconnects();
    if (open)
        rereadLists();
}

void WindowManager::rereadLists()
{
    if (!dialog_)
        return;
    // A child list follows its parent's reading.
    for (auto *view : dialog_->findChildren<QAbstractItemView *>())
        if (Browse *b = Browse::of(view); b && !b->parentList())
            b->reload();
}

void WindowManager::fail(std::exception_ptr failure)
{
    // Kept before the window closes, so this failure stays ahead of one the CloseWindow handler
    // may raise.
    life_.fail(std::move(failure));
    close(RequestCancelled);
}

void WindowManager::rethrowFailure()
{
    if (std::exception_ptr failure = life_.takeFailure())
        std::rethrow_exception(failure);
}

bool WindowManager::takeFailure(QObject *receiver, std::exception_ptr failure)
{
    WindowManager *owner = nullptr;
    // Climbs the parents to the nearest dialog or window manager. dynamic_cast is needed because
    // neither class declares Q_OBJECT, which qobject_cast relies on.
    for (QObject *o = receiver; o && !owner; o = o->parent()) {
        if (auto *d = dynamic_cast<Dialog *>(o))
            owner = d->manager();
        else if (auto *wm = dynamic_cast<WindowManager *>(o))
            owner = wm;
    }
    // A window found but no longer open cannot take the failure, so the newest open one is looked
    // for instead.
    if (!owner || !owner->isOpen()) {
        owner = nullptr;
        auto &v = openWindows();
        for (auto it = v.rbegin(); it != v.rend() && !owner; ++it)
            if (auto *d = dynamic_cast<Dialog *>(it->data()))
                if (d->manager() && d->manager()->isOpen())
                    owner = d->manager();
    }
    if (!owner)
        return false;
    owner->fail(std::move(failure));
    return true;
}

void WindowManager::fitToLists()
{
    if (dialog_)
        FormBuilder::fitToLists(*dialog_);
}

void WindowManager::keepPlaceIn(Ini *settings, std::string name)
{
    // Only the pointer is kept: the settings must outlive the closing of the window, which writes
    // to them.
    placeSettings_ = settings;
    placeName_ = std::move(name);
}

void WindowManager::setDefaultControl(std::string_view name)
{
    // The old button loses its mark before the name changes, since defaultControl() goes by
    // defaultName_.
    if (auto *pb = qobject_cast<QPushButton *>(defaultControl()))
        pb->setDefault(false);
    defaultName_ = name;
    // Relies on the order of WindowState: Open and what follows it. Before that, openWindow() sets
    // the mark.
    if (life_.state() >= WindowState::Open)
        if (auto *pb = qobject_cast<QPushButton *>(defaultControl()))
            pb->setDefault(true);
}

QAbstractButton *WindowManager::defaultControl() const
{
    // A name that was set but finds no button gives null; the search for "Aceptar" is not tried
    // then.
    if (!defaultName_.empty())
        return qobject_cast<QAbstractButton *>(control(defaultName_));
    for (QWidget *w : controls_.controls())
        if (auto *pb = qobject_cast<QPushButton *>(w))
            if (plainText(pb->text()).compare(QLatin1String("Aceptar"), Qt::CaseInsensitive) == 0)
                return pb;
    return nullptr;
}

void WindowManager::setLookupButton(std::string_view field, std::string_view button)
{
    lookups_.emplace_back(std::string(field), std::string(button));
    if (QWidget *b = control(button))
        b->setFocusPolicy(Qt::NoFocus);
}

QWidget *WindowManager::lookupField(const QWidget *button) const
{
    if (!button)
        return nullptr;
    for (const auto &[field, name] : lookups_)
        if (ControlRegistry::sameName(button->objectName(), name))
            return control(field);
    return nullptr;
}

void WindowManager::pressEnter()
{
    QWidget *focus = dialog_ ? dialog_->focusWidget() : nullptr;
    // Only push buttons count: with the focus on a check box, Enter presses the default control.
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
    // The choice is made by existence, not by use: if "?Close" exists but is disabled or hidden,
    // "?Cancel" is not tried and the window closes cancelled.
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
    // Closes with the response held at that moment, after the handler has returned. For a Fatal
    // from the CloseWindow event this does nothing, as the window is closing already.
    if (l == Level::Fatal)
        close();
    return l;
}

Level WindowManager::post(EventKind kind, std::string_view controlName)
{
    Event e{kind};
    // An unknown name leaves the control null; the event is sent all the same, and its name() is
    // empty.
    if (!controlName.empty())
        e.control = control(controlName);
    return post(e);
}

void WindowManager::alert(int keyCode)
{
    alerts_.insert(keyCode);
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        // A popup, such as a combo box's list, is a window of its own, so its keys are left alone.
        if (w && dialog_ && (w == dialog_ || w->window() == dialog_) && isOpen()) {
            int code = Key::fromEvent(*static_cast<QKeyEvent *>(event));
            if (code && isAlerted(code)) {
                // Qt asks with ShortcutOverride before it tries shortcuts. Accepting makes the key
                // arrive as a KeyPress, which sends the event; otherwise a shortcut on the same
                // key would take it.
                if (event->type() == QEvent::ShortcutOverride) {
                    event->accept();
                    return true;
                }
                Event e{EventKind::AlertKey};
                e.key = code;
                e.control = dialog_->focusWidget();
                dispatch(e);
                // An alerted key is consumed whatever the handler answered, so the control never
                // sees it.
                return true;
            }
            if (event->type() == QEvent::KeyPress) {
                auto *ke = static_cast<QKeyEvent *>(event);
                if (Key::opensLookup(*ke)) {
                    for (const auto &[field, button] : lookups_) {
                        if (!ControlRegistry::sameName(w->objectName(), field))
                            continue;
                        // A disabled or hidden button is not pressed, yet the key is still
                        // consumed for this field.
                        if (auto *b = qobject_cast<QAbstractButton *>(control(button)); usable(b) && usable(w))
                            b->click();
                        return true;
                    }
                }
                if (auto *view = qobject_cast<QAbstractItemView *>(w); view && Key::toListEnd(*view, *ke))
                    return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowManager::registerControl(QWidget *control, std::string_view name)
{
    if (!controls_.add(control, name))
        return;
    // Without this, the registry and the binding would go on holding a control destroyed before
    // the window.
    connect(control, &QObject::destroyed, this, [this, control] {
        controls_.remove(control);
        binding_.unbind(control);
    });
    connectSignals(control);
    // openWindow() has already gone through the children by then, so a control added later needs
    // the filter here.
    if (life_.state() >= WindowState::Open)
        control->installEventFilter(this);
}

void WindowManager::connectSignals(QWidget *control)
{
    auto accepted = [this, control] {
        if (!isOpen())
            return;
        // The field takes the typed value before the event is sent, so the handler finds it
        // current; a refused text sends no event.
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
        // After its lookup the focus goes back to the field, not the button.
        connect(b, &QAbstractButton::clicked, this, [this, b] {
            // Connected after `accepted`, so it runs once the lookup's handler is done. The field
            // is looked up at the click because setLookupButton() may come after the registration,
            // and the handler may have closed the window.
            QWidget *field = lookupField(b);
            if (field && isOpen() && usable(field))
                field->setFocus(Qt::OtherFocusReason);
        });
    } else if (auto *le = qobject_cast<QLineEdit *>(control)) {
        connect(le, &QLineEdit::editingFinished, this, [le, accepted] {
            if (!le->isModified())
                return;
            // Cleared before the handling: editingFinished comes on Enter and again when the focus
            // leaves, for instance to a message box, and one change must give one event.
            le->setModified(false);
            accepted();
        });
    } else if (auto *cb = qobject_cast<QComboBox *>(control)) {
        // activated comes only from a choice by the user, not from an index set by the program.
        connect(cb, &QComboBox::activated, this, accepted);
    } else if (auto *sb = qobject_cast<QAbstractSpinBox *>(control)) {
        connect(sb, &QAbstractSpinBox::editingFinished, this, accepted);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
        connect(tabs, &QTabWidget::currentChanged, this, [this, control](int) {
            // The current tab also changes while Init() adds the pages; those changes are no
            // events.
            if (isOpen())
                dispatch({EventKind::NewSelection, control});
        });
    }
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

// Answers true when there is a failure, so update() returns its negation.
bool WindowManager::refused(const BindingFailure &failure)
{
    if (!failure)
        return false;
    seams_.message(failure.message, dialog_ ? dialog_->windowTitle().toStdString() : std::string(),
                   Icon::Exclamation);
    if (QWidget *w = failure.control) {
        // After the message, which takes the focus while it shows. An entry's text is selected, so
        // that typing replaces it.
        w->setFocus(Qt::OtherFocusReason);
        if (auto *le = qobject_cast<QLineEdit *>(w))
            le->selectAll();
    }
    return true;
}

} // namespace ui
