/*
 * Creates the shared list and locator widgets under the parent given and words the line shown
 * after a search.
 */
#include "travo/frame/ListControls.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QString>
#include <QTableView>

namespace travo {

QTableView *makeList(QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setAlternatingRowColors(true);
    v->setShowGrid(false);
    v->horizontalHeader()->setStretchLastSection(false);
    return v;
}

QLineEdit *locatorEntry(QWidget *parent, int width, const QString &tip)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(width);
    e->setToolTip(tip);
    // Width 10 gives room for 12 average characters; typing still stops at 10.
    e->setMaximumWidth(e->fontMetrics().averageCharWidth() * (width + 2));
    return e;
}

QString locatorLine(bool found, const QString &typed, const QString &missing, const QString &line)
{
    if (found)
        return line;
    // With missing "No %1", typed " 45 " and line "Total 3", this gives "No 45 - Total 3".
    return missing.arg(typed.trimmed()) + (line.isEmpty() ? QString() : " - " + line);
}

} // namespace travo
