/*
 * Keeps one QFocusFrame per window and moves it to whichever control gets the focus. install()
 * hooks the application's focusChanged signal once, and follow() then creates or moves the ring of
 * the window concerned. No pointer to a ring is kept: it is found by its object name each time.
 */
#include "platform/ui/FocusRing.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

constexpr const char *kRingName = "uiFocusRing";

QFocusFrame *ringOf(const QWidget *window)
{
    return window ? window->findChild<QFocusFrame *>(QLatin1String(kRingName)) : nullptr;
}

void follow(QWidget *now)
{
    // When focus goes to nothing, to a window itself or to a widget that takes no focus, the ring
    // is left as it was.
    if (!now || now->isWindow() || now->focusPolicy() == Qt::NoFocus)
        return;
    QWidget *window = now->window();
    QFocusFrame *ring = ringOf(window);
    if (!ring) {
        ring = new QFocusFrame(window);
        ring->setObjectName(QLatin1String(kRingName));
        // The style paints the ring in the text colour: the highlight here.
        QPalette p = ring->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Active, QPalette::Highlight));
        ring->setPalette(p);
    }
    ring->setWidget(now);
}

} // namespace

void FocusRing::install()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // The flag is a property of the application object, so repeated calls do not connect the
    // signal twice.
    if (!app || app->property("uiFocusRing").toBool())
        return;
    app->setProperty("uiFocusRing", true);
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget *, QWidget *now) { follow(now); });
    // A control focused before the signal was connected gets its ring now.
    follow(QApplication::focusWidget());
}

QWidget *FocusRing::ringed(const QWidget *window)
{
    QFocusFrame *ring = ringOf(window);
    return ring && ring->isVisible() ? ring->widget() : nullptr;
}

} // namespace ui
