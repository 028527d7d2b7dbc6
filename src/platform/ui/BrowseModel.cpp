/*
 * Presents the row list to Qt views without copying it: cells and alignments are read from
 * BrowseRows on request, while header texts are kept here. The row list is held by reference and
 * must outlive the model. Whoever changes the rows passes the change as a function, which runs
 * between Qt's begin and end notifications.
 */
#include "platform/ui/BrowseModel.h"

#include "platform/ui/BrowseRows.h"

namespace ui {

BrowseModel::BrowseModel(const BrowseRows &rows, QObject *parent) : QAbstractTableModel(parent), rows_(rows) {}

int BrowseModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children; columnCount and the
    // fetch pair follow the same rule.
    return parent.isValid() ? 0 : rows_.count();
}

int BrowseModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.columns().size());
}

QVariant BrowseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.count())
        return {};
    if (role == Qt::DisplayRole)
        return rows_.cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(rows_.columns().at(index.column()).align);
    return {};
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(rows_.columns().size()))
        return {};
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::TextAlignmentRole)   // over its column's values
        return int((rows_.columns().at(section).align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    return {};
}

bool BrowseModel::canFetchMore(const QModelIndex &parent) const
{
    // An unset function counts as nothing more to read.
    return !parent.isValid() && canFetch && canFetch();
}

void BrowseModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid() && fetch)
        fetch();
}

void BrowseModel::resetRows(const std::function<void()> &change)
{
    beginResetModel();
    change();
    endResetModel();
}

void BrowseModel::addRows(int first, int count, const std::function<void()> &change)
{
    // Qt takes the last row inclusively: 25 rows added at 50 are announced as 50 to 74. So count
    // must be at least 1, and `change` must add exactly that many.
    beginInsertRows({}, first, first + count - 1);
    change();
    endInsertRows();
}

void BrowseModel::replaceRows(int before, int after, const std::function<void()> &change)
{
    // Going from 5 rows to 3 removes rows 3 and 4, then reports 0 to 2 as changed; from 3 to 5 it
    // inserts 3 and 4 and reports the same three. Unlike a reset, this does not make views drop
    // their selection.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        change();
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        change();
        endInsertRows();
    } else {
        change();
    }
    const int shared = std::min(before, after);
    if (shared > 0)
        emit dataChanged(index(0, 0), index(shared - 1, std::max(0, columnCount() - 1)));
}

void BrowseModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

QString BrowseModel::headerText(int column) const
{
    return column >= 0 && column < int(headers_.size()) ? headers_[column] : QString();
}

bool BrowseModel::setHeaderText(int column, const QString &text)
{
    if (column < 0 || column >= int(headers_.size()) || headers_[column] == text)
        return false;
    headers_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

} // namespace ui
