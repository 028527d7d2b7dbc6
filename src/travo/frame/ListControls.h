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

} // namespace travo
