#pragma once
// The Qt model of a Browse: its loaded rows as table rows, more read on
// demand at the end (canFetchMore/fetchMore).

#include <QAbstractTableModel>

namespace ui {

class Browse;

class BrowseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BrowseModel(Browse &browse, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    friend class Browse;
    Browse &b_;
};

} // namespace ui
