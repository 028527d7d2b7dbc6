#pragma once

class QLineEdit;
class QString;
class QTableView;
class QWidget;

namespace travo {

// The list and locator controls the module's browse windows share.
QTableView *makeList(QWidget *parent);
// An entry for a locator of `width` characters, sized to them.
QLineEdit *locatorEntry(QWidget *parent, int width, const QString &tip);
// The status-bar line after a locator's search: `line` when the value typed
// was found; otherwise `missing`, its %1 the value trimmed, followed by
// " - " and `line` when there is one.
QString locatorLine(bool found, const QString &typed, const QString &missing, const QString &line);

} // namespace travo
