/*
 * Guards the steps of a window's life: each step checks the state it must come from, and otherwise
 * changes nothing and answers false. Callers use that answer to run the work tied to a step once.
 */
#include "platform/ui/WindowLifecycle.h"

namespace ui {

bool WindowLifecycle::start(bool modal)
{
    if (state_ != WindowState::Idle)
        return false;
    state_ = WindowState::Starting;
    modal_ = modal;
    return true;
}

bool WindowLifecycle::show()
{
    if (state_ != WindowState::Starting)
        return false;
    state_ = WindowState::Open;
    return true;
}

bool WindowLifecycle::beginClose()
{
    if (state_ != WindowState::Open)
        return false;
    state_ = WindowState::Closing;
    return true;
}

bool WindowLifecycle::closeUnshown()
{
    if (state_ != WindowState::Starting)
        return false;
    state_ = WindowState::Closed;
    return true;
}

bool WindowLifecycle::finished()
{
    if (!isOpen())
        return false;
    state_ = WindowState::Closed;
    return true;
}

bool WindowLifecycle::kill()
{
    if (state_ == WindowState::Killed)
        return false;
    state_ = WindowState::Killed;
    return true;
}

void WindowLifecycle::fail(std::exception_ptr failure)
{
    // A null pointer is not stored, since takeFailure() answers null for an empty queue and
    // rethrowing a null one is not allowed.
    if (failure)
        failures_.push_back(std::move(failure));
}

std::exception_ptr WindowLifecycle::takeFailure()
{
    if (failures_.empty())
        return nullptr;
    std::exception_ptr first = std::move(failures_.front());
    failures_.pop_front();
    return first;
}

} // namespace ui
