#pragma once
// Where a user left a window: its place and size, and the widths of its
// lists' columns, kept in the user's settings under [Ventana NAME]
// ("Lugar=x,y,width,height", "?LIST=64,82,12,...") and given back when the
// window opens again. A list is named by its control name, or "Lista1",
// "Lista2"... in the window's order when it has none; widths are given back
// only to a list with as many columns. A place that no longer fits the
// screen (a smaller one, a monitor gone) is moved, and shrunk, onto it.
//
// The columns given back to a browse list are held there (BrowseHeader::
// hold): the widths the list grows to as it reads rows leave them alone.

#include <QRect>

#include <string>

class QWidget;

namespace ui {

class Ini;

// `saved` moved into `screen`, and shrunk to it where it is larger.
QRect keptOnScreen(const QRect &saved, const QRect &screen);

// Keeps the window's place and its lists' column widths; false when the
// settings could not be written.
bool saveWindowPlace(Ini &settings, const std::string &name, const QWidget &window);
// Gives them back; false when none were kept (the window is left as it is).
bool restoreWindowPlace(Ini &settings, const std::string &name, QWidget &window);

} // namespace ui
