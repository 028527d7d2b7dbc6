#pragma once
// Key codes of alert keys: modifier bits plus the virtual-key code
// (Shift 0x100, Ctrl 0x200, Alt 0x400; F1 = 0x70 ... F12 = 0x7B, letters and
// digits their ASCII codes). Alt+F11 is 1146, Alt+F12 1147. Mouse keys are
// below 8 and are alerted by the lists themselves.

#include <QKeySequence>

class QAbstractItemView;
class QKeyEvent;

namespace ui::Key {

constexpr int Shift = 0x100;
constexpr int Ctrl = 0x200;
constexpr int Alt = 0x400;

constexpr int MouseLeft = 0x01;
constexpr int MouseRight = 0x02;
constexpr int MouseCenter = 0x04;
constexpr int MouseLeft2 = 0x05;      // double click

constexpr int Enter = 0x0D;
constexpr int Esc = 0x1B;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int F1 = 0x70;
constexpr int F2 = 0x71;
constexpr int F3 = 0x72;
constexpr int F4 = 0x73;
constexpr int F5 = 0x74;
constexpr int F6 = 0x75;
constexpr int F7 = 0x76;
constexpr int F8 = 0x77;
constexpr int F9 = 0x78;
constexpr int F10 = 0x79;
constexpr int F11 = 0x7A;
constexpr int F12 = 0x7B;

constexpr int AltF11 = Alt | F11;     // 1146: help document
constexpr int AltF12 = Alt | F12;     // 1147: security definition
static_assert(AltF11 == 1146 && AltF12 == 1147);

// Code of a key press; 0 when the key has no code here.
int fromEvent(const QKeyEvent &e);
int fromQt(int qtKey, Qt::KeyboardModifiers mods);
// Qt key sequence of a code (empty for mouse keys and unknown codes).
QKeySequence toSequence(int code);

// F4 or Alt+Down: opens a field's lookup.
bool opensLookup(const QKeyEvent &e);
// Home and End in a list go to its first and its last row: the key is
// sent to the list again as Ctrl+Home / Ctrl+End (which a list's own
// reader takes as its first and last page). True when the key was one.
bool toListEnd(QAbstractItemView &list, const QKeyEvent &e);

} // namespace ui::Key
