/*
 * Builds the shared list and locator controls, each created under the caller's parent widget,
 * which then owns it.
 */
#include "travo/frame/ListControls.h"

#include <QHeaderView>
#include <QLineEdit>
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
    // Two spare characters allow for the frame: width 10 gives room for 12.
    e->setMaximumWidth(e->fontMetrics().averageCharWidth() * (width + 2));
    return e;
}

} // namespace travo
