#pragma once
// WindowLifecycle: where a window is in its life, and the failures its
// event handlers raised on the way.
//
//   Idle      made, not run yet
//   Starting  Init() runs, the window is not shown yet
//   Open      shown, events flow
//   Closing   the CloseWindow event runs, the dialog is being closed
//   Closed    the dialog has finished; Kill() has not run yet (a modal
//             loop unwinding)
//   Killed    Kill() has run: the response is final
//
// Idle -> Starting -> Open -> Closing -> Closed -> Killed. A window closed
// before it was shown goes from Starting to Closed; a dialog finished from
// outside goes from Open to Closed. Any state may become Killed, once: the
// window's one kill path runs Kill() only when kill() answers true.
//
// A failure is an exception an event handler raised; the window keeps them
// in order until its caller takes them (the first one is rethrown where the
// procedure was started).

#include <deque>
#include <exception>

namespace ui {

enum class WindowState { Idle, Starting, Open, Closing, Closed, Killed };

class WindowLifecycle {
public:
    WindowState state() const { return state_; }
    bool modal() const { return modal_; }
    bool started() const { return state_ != WindowState::Idle; }
    // Shown and not closed yet (the CloseWindow event still sees it open).
    bool isOpen() const { return state_ == WindowState::Open || state_ == WindowState::Closing; }

    // Each answers whether the step was taken; a step out of order is not.
    bool start(bool modal);     // Idle -> Starting
    bool show();                // Starting -> Open
    bool beginClose();          // Open -> Closing
    bool closeUnshown();        // Starting -> Closed
    bool finished();            // Open or Closing -> Closed
    bool kill();                // any -> Killed, true the first time only

    void fail(std::exception_ptr failure);
    bool failed() const { return !failures_.empty(); }
    // The oldest failure not taken yet, null when none.
    std::exception_ptr takeFailure();

private:
    WindowState state_ = WindowState::Idle;
    bool modal_ = false;
    std::deque<std::exception_ptr> failures_;
};

} // namespace ui
