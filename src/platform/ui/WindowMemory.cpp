/*
 * Writes a window's place and its tables' column widths to settings and later applies them to a
 * window of the same name. Saving and restoring both go through lists() and section(), so a value
 * comes back only while those two build the same keys. numbers() turns a stored text into
 * integers, and keptOnScreen() fits the old rectangle to a screen.
 */
#include "platform/ui/WindowMemory.h"

#include "platform/ui/BrowseHeader.h"
#include "platform/ui/Ini.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

std::string section(const std::string &name)
{
    return "Ventana " + name;
}

// The window's lists with the names they are kept under.
std::vector<std::pair<std::string, QTableView *>> lists(const QWidget &window)
{
    std::vector<std::pair<std::string, QTableView *>> out;
    int unnamed = 0;
    for (QTableView *view : window.findChildren<QTableView *>()) {
        const QString name = view->objectName();
        // The counter moves only for lists without a '?' name, so one placed ahead of the others
        // shifts their keys.
        out.push_back({name.startsWith('?') ? name.toStdString() : "Lista" + std::to_string(++unnamed), view});
    }
    return out;
}

// One part that is no number empties the whole result: "64,x,12" gives nothing, like an empty
// text. "64,,12" gives 64 and 12.
std::vector<int> numbers(const std::string &text)
{
    std::vector<int> out;
    for (const QString &part : QString::fromStdString(text).split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok)
            return {};
        out.push_back(n);
    }
    return out;
}

} // namespace

QRect keptOnScreen(const QRect &saved, const QRect &screen)
{
    if (!screen.isValid())
        return saved;
    QRect r = saved;
    r.setWidth(std::min(r.width(), screen.width()));
    r.setHeight(std::min(r.height(), screen.height()));
    // The size is cut first, so the upper bound never falls below the lower. QRect's right() is
    // left + width - 1, hence the + 1: on a screen 0 to 1919, a window 400 wide saved at 1800
    // moves to 1520.
    r.moveLeft(std::clamp(r.left(), screen.left(), screen.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), screen.top(), screen.bottom() + 1 - r.height()));
    return r;
}

bool saveWindowPlace(Ini &settings, const std::string &name, const QWidget &window)
{
    const std::string sec = section(name);
    const QPoint at = window.pos();
    const QSize size = window.size();
    bool ok = settings.update(sec, "Lugar",
                              std::to_string(at.x()) + "," + std::to_string(at.y()) + "," +
                                  std::to_string(size.width()) + "," + std::to_string(size.height()));
    for (const auto &[list, view] : lists(window)) {
        const QHeaderView *header = view->horizontalHeader();
        std::string widths;
        for (int i = 0; i < header->count(); ++i)
            widths += (i ? "," : "") + std::to_string(header->sectionSize(i));
        // update() stands before ok, so a failed write doesn't keep the later lists from being
        // written.
        if (!widths.empty())
            ok = settings.update(sec, list, widths) && ok;
    }
    return ok;
}

bool restoreWindowPlace(Ini &settings, const std::string &name, QWidget &window)
{
    const std::string sec = section(name);
    for (const auto &[list, view] : lists(window)) {
        QHeaderView *header = view->horizontalHeader();
        const std::vector<int> widths = numbers(settings.fetch(sec, list));
        if (widths.empty() || int(widths.size()) != header->count())
            continue;
        auto *held = qobject_cast<BrowseHeader *>(header);
        for (int i = 0; i < header->count(); ++i) {
            // A stretched last column takes its width from the view, and a width below the
            // header's minimum isn't applied.
            if ((header->stretchLastSection() && i == header->count() - 1) || widths[i] < header->minimumSectionSize())
                continue;
            header->resizeSection(i, widths[i]);
            if (held)
                held->hold(i);
        }
    }
    const std::vector<int> place = numbers(settings.fetch(sec, "Lugar"));
    // Widths applied above stay even when the place is unusable and this returns false.
    if (place.size() != 4 || place[2] <= 0 || place[3] <= 0)
        return false;
    const QRect saved(place[0], place[1], place[2], place[3]);
    // The screen is chosen by the saved rectangle's centre; when no screen holds it, the window's
    // own is used, then the primary.
    QScreen *screen = QGuiApplication::screenAt(saved.center());
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect kept = keptOnScreen(saved, screen ? screen->availableGeometry() : QRect());
    window.resize(kept.size());
    window.move(kept.topLeft());
    return true;
}

} // namespace ui
