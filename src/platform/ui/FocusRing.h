#pragma once
// FocusRing: a coloured frame around the control that has the keyboard
// focus, in every window of the application. Styles such as Fusion show
// focus only faintly (a push button or a list barely changes), so a user
// driving a window by keyboard could not see where Tab went.
//
// install() is idempotent; the window manager calls it for every window,
// and a program may call it at start so that its own dialogs get it too.

class QWidget;

namespace ui {

class FocusRing {
public:
    static void install();
    // The control the ring is drawn around in `window`; null when none.
    static QWidget *ringed(const QWidget *window);
};

} // namespace ui
