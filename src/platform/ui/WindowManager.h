#pragma once
// WindowManager: the base of every window procedure. It owns a QDialog
// built in code, turns Qt signals into the events of the procedure
// (Accepted, alert keys, open/close) and runs the window. The named
// controls live in a ControlRegistry, the bound ones in a FormBinding, and
// the usual controls are made by a FormBuilder; the window hands each out
// under the names procedures use.
//
// Life of a window (WindowLifecycle: Idle, Starting, Open, Closing, Closed,
// Killed):
//   Run()   = Init(); if the window was opened, a modal loop until it
//             closes; Kill(); returns response().
//   open()  = Init() only, the window shown without a modal loop (tests
//             drive it with QTest); the window closing then runs Kill()
//             at once. finish() closes it if still open and returns the
//             response.
// A window object runs once: a second Run()/open() does nothing.
// Init() in a derived class calls the base Init() first, builds its
// controls, then openWindow(). A window that is never opened (Init returns
// other than Benign, or openWindow() not called) is not shown; Kill() still
// runs.
// Every way of closing goes through close(): Esc and the title-bar close
// (the cancel control's handling, else close(RequestCancelled)), buttons and
// procedures, a Fatal level, a failed handler, a modal loop ended from
// outside (the application ending) and the parent window destroying the
// dialog (both close cancelled). Kill() and afterKill() then run exactly
// once, on the one kill path.
//
// Failures: an exception raised by an event handler (TakeEvent and what it
// calls, from a button, an entry, a list, a key or a timer going through
// the window) never crosses Qt's event loop. The window keeps it, closes
// cancelled (the unwinding has rolled back the handler's transactions) and
// rethrows it once the window is killed: Run() when its loop is over,
// open() when Init failed, finish() for a window run without a loop. A
// second failure on the way out waits for the next finish().
//
// Controls carry their names as objectName ("?CTZ:NRO_CTZ", "?Button4");
// every lookup by name is case-insensitive ("?loc:debug" finds
// "?LOC:DEBUG"). Unknown names are ignored by the show/hide/... helpers
// (they return false).
//
// Responses are RequestCompleted (1) and RequestCancelled (2, the default).
//
// Keyboard: Enter presses the focused push button, or else the default
// control (the button "Aceptar" unless set); Esc, like the title-bar
// close, presses the cancel control or closes with RequestCancelled. Tab
// and Backtab move between controls (never from cell to cell of a list,
// whose rows are walked with the arrows, Home and End going to the first
// and the last row), and the focused control carries a visible ring
// (FocusRing). A field's lookup button ("...") is out of the Tab chain:
// F4 or Alt+Down in the field presses it (setLookupButton).

#include "platform/file/TableDef.h"
#include "platform/text/CString.h"
#include "platform/ui/ControlRegistry.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Request.h"
#include "platform/ui/Seams.h"
#include "platform/ui/WindowLifecycle.h"

// The helpers hand out these controls; callers use them directly.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace db { class Connection; }

class QAbstractButton;
class QBoxLayout;
class QFormLayout;
class QGridLayout;
class QWidget;

namespace ui {

class Ini;

// Outcome of an event handler: Benign = go on with the standard handling;
// Notify = the event is consumed; Fatal = close the window.
enum class Level { Benign, Notify, Fatal };

enum class EventKind {
    Accepted,       // button clicked, entry left after a change, check box / combo changed
    NewSelection,   // list or tab selection changed
    AlertKey,       // an alerted key was pressed (Event::key)
    OpenWindow,     // the window has just been opened
    CloseWindow,    // the window is about to close
    Timer,
    User,           // posted by the program (Event::key carries its code)
};

struct Event {
    EventKind kind;
    QWidget *control = nullptr;   // the control, for field events
    int key = 0;                  // AlertKey: the key code; User: the code
    // The control's name, "" when none.
    std::string name() const;
    // Case-insensitive comparison with a control name.
    bool is(std::string_view controlName) const;
};


class WindowManager : public QObject {
public:
    explicit WindowManager(Seams &seams, QWidget *parent = nullptr);
    ~WindowManager() override;
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // The window's dialog. Not to be used once a parent destroying it has
    // ended the window.
    QDialog &window();
    Seams &seams() { return seams_; }

    // --- lifecycle (override in procedures; call the base) ---
    virtual Level Init();
    virtual Level Kill();
    // Dispatches to TakeAccepted / TakeWindowEvent / TakeFieldEvent.
    virtual Level TakeEvent(const Event &e);
    // Standard: the cancel control closes with RequestCancelled.
    virtual Level TakeAccepted(const Event &e);
    // AlertKey, OpenWindow, CloseWindow, Timer, User.
    virtual Level TakeWindowEvent(const Event &e);
    virtual Level TakeFieldEvent(const Event &e);
    // Alerts the keys the window reacts to; the base alerts nothing.
    virtual void SetAlerts() {}

    // The database the window works on; null for none. After each of its
    // events (and its opening), a line to it found lost is opened again
    // and told once (ui::mendLine), and once the line has been opened again
    // the window's lists (the browses shown in it) are read again.
    virtual db::Connection *connection() { return nullptr; }
    // Reads the window's lists again, each from its selected row.
    void rereadLists();

    int Run();
    bool open();
    int finish();

    // Shows the window (modal under Run) and sends OpenWindow. A window
    // closed before it was shown stays closed.
    void openWindow();
    bool isOpen() const { return life_.isOpen(); }
    bool initialised() const { return life_.started(); }
    WindowState state() const { return life_.state(); }
    // Ends the window with a response (the CloseWindow event runs first).
    // Before Run/open it only sets the response; once closing or closed it
    // does nothing.
    void close(int response);
    void close() { close(response_); }
    int response() const { return response_; }
    void setResponse(int r) { response_ = r; }

    // Sends an event through TakeEvent as if it had happened; an exception
    // of the handler reaches the caller.
    Level post(const Event &e);
    Level post(EventKind kind, std::string_view controlName = {});

    // A handler's exception that reached Qt by another way than the
    // window's own events (a slot the procedure connected itself): the
    // window of `receiver` (or else the top window open) keeps it as its
    // failure and closes. False when no window is open to take it.
    static bool takeFailure(QObject *receiver, std::exception_ptr failure);
    // A failure kept and not rethrown yet.
    bool failed() const { return life_.failed(); }

    // --- alert keys ---
    void alert(int keyCode);
    bool isAlerted(int keyCode) const { return alerts_.count(keyCode) != 0; }

    // --- controls by name (ControlRegistry) ---
    // Gives the control its name and routes its signals to TakeEvent.
    // Controls created with an objectName in the dialog are registered by
    // openWindow() if not before.
    template <class W>
    W *add(W *control, std::string_view name) { registerControl(control, name); return control; }
    void registerControl(QWidget *control, std::string_view name);
    QWidget *control(std::string_view name) const { return controls_.find(name); }
    template <class W>
    W *control(std::string_view name) const { return qobject_cast<W *>(control(name)); }
    // All named controls, in creation order.
    std::vector<QWidget *> controls() const { return controls_.controls(); }

    bool hide(std::string_view name) { return controls_.show(name, false); }   // a tab page is hidden as a tab
    bool unhide(std::string_view name) { return controls_.show(name, true); }
    bool disable(std::string_view name) { return controls_.enable(name, false); }
    bool enable(std::string_view name) { return controls_.enable(name, true); }
    bool select(std::string_view name) { return controls_.select(name); }   // focus; a tab page becomes the current tab
    bool isHidden(std::string_view name) const { return controls_.isHidden(name); }
    bool isDisabled(std::string_view name) const { return controls_.isDisabled(name); }
    // Text of a button, label, check box or entry.
    bool setText(std::string_view name, const QString &text) { return controls_.setText(name, text); }
    QString text(std::string_view name) const { return controls_.text(name); }
    // Required entries are refused empty by completeForm-style checks
    // (requiredMissing()); the flag is kept as the "required" property.
    bool setRequired(std::string_view name, bool required) { return controls_.setRequired(name, required); }
    bool isRequired(std::string_view name) const { return controls_.isRequired(name); }
    // The first required, enabled, visible bound control whose text is empty.
    QWidget *requiredMissing() const;

    // The control that closes with RequestCancelled ("?Close" or "?Cancel"
    // unless set).
    void setCancelControl(std::string_view name) { cancelName_ = name; }
    const std::string &cancelControl() const { return cancelName_; }
    // The button Enter presses when the focus is not on a push button: the
    // one named here, else the push button whose text is "Aceptar".
    void setDefaultControl(std::string_view name);
    QAbstractButton *defaultControl() const;

    // `button` opens the lookup of the entry `field`: it takes no focus (Tab
    // goes from field to field and Enter never lands on it), F4 and
    // Alt+Down in the field press it, and once its handling is done the
    // focus is back in the field.
    void setLookupButton(std::string_view field, std::string_view button);
    // The entry whose lookup `button` opens; null when none.
    QWidget *lookupField(const QWidget *button) const;

    // What Enter and Esc (or the title-bar close) do in the window.
    void pressEnter();
    void pressEscape();
    // Widens the window so that its lists need no sideways scrolling (up
    // to the screen's width); openWindow() does it once.
    void fitToLists();
    // Keeps the window's place, size and list column widths in `settings`
    // under `name` when it closes, and gives them back when it opens
    // (WindowMemory). Null settings: nothing is kept.
    void keepPlaceIn(Ini *settings, std::string name);

    // The top window open, the one a message box belongs over; null when
    // no window is open.
    static QWidget *activeWindow();

    // --- bound controls: a control shows a field through a picture ---
    // display(): fields -> controls (formatted); update(): controls ->
    // fields, read through the pictures (FormBinding). An update that
    // refuses a typed text changes no field, tells the user why and puts
    // the focus on that control; it then returns false. An entry left after
    // a change is read the same way before its Accepted event, which is not
    // sent when the text is refused.
    void bind(QWidget *control, Field field, std::string picture);
    void display();
    void display(std::string_view name);
    bool update();
    bool update(std::string_view name);
    FormBinding &binding() { return binding_; }

    // Layout helpers (FormBuilder): each makes the control, names it, binds
    // it and adds a prompt label named name + ":PROMPT" ("?CTZC:COSTO:PROMPT").
    QLineEdit *addEntry(QFormLayout *form, const QString &prompt, std::string_view name, Field field,
                        std::string picture, const QString &tip = {})
    {
        return builder_.addEntry(form, prompt, name, field, std::move(picture), tip);
    }
    QLineEdit *addEntry(QGridLayout *grid, int row, int column, const QString &prompt, std::string_view name,
                        Field field, std::string picture, const QString &tip = {})
    {
        return builder_.addEntry(grid, row, column, prompt, name, field, std::move(picture), tip);
    }
    // Read-only display of a field (a QLabel).
    QLabel *addDisplay(QFormLayout *form, const QString &prompt, std::string_view name, Field field,
                       std::string picture)
    {
        return builder_.addDisplay(form, prompt, name, field, std::move(picture));
    }
    QCheckBox *addCheck(QBoxLayout *box, const QString &text, std::string_view name, uint8_t &value,
                        const QString &tip = {})
    {
        return builder_.addCheck(box, text, name, value, tip);
    }
    QPushButton *addButton(QBoxLayout *box, const QString &text, std::string_view name, const QString &tip = {})
    {
        return builder_.addButton(box, text, name, tip);
    }

protected:
    // Called once Kill has run (and the response is final).
    virtual void afterKill() {}

private:
    class Dialog;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void connectSignals(QWidget *control);
    // The dialog has finished (closed by close() or from outside).
    void onClosed();
    // The one kill path: Kill() and afterKill(), once.
    void kill();
    // Sends an event that came from Qt: a handler's exception becomes the
    // window's failure instead of crossing the event loop.
    void dispatch(const Event &e);
    // Keeps a failure and closes the window cancelled.
    void fail(std::exception_ptr failure);
    void rethrowFailure();
    // The parent destroys the dialog: the window ends here.
    void dialogDestroyed();
    // Shows a refused text and puts the focus back on its control.
    bool refused(const BindingFailure &failure);
    // After an action (a button's text, or empty): a lost line opened
    // again and told, the lists read again once it has been.
    void mendConnection(const std::string &action);
    void noteLine();

    Seams &seams_;
    Dialog *dialog_;
    WindowLifecycle life_;
    ControlRegistry controls_;
    FormBinding binding_;
    FormBuilder builder_;
    std::set<int> alerts_;
    std::string cancelName_;
    std::string defaultName_;
    Ini *placeSettings_ = nullptr;
    std::string placeName_;
    std::vector<std::pair<std::string, std::string>> lookups_;   // field, button
    int response_ = RequestCancelled;
    uint64_t lineSeen_ = 0;      // the connection's reconnects() the lists were read on
};

} // namespace ui
