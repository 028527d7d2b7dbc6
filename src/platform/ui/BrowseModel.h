#pragma once
// The Qt model of a browse list: the rows listed (BrowseRows) as table
// rows, the header texts, and more rows read on demand at the end
// (canFetchMore/fetchMore through the functions the list sets).
//
// The rows change only inside resetRows / insertRows, so that the views
// are told before and after.

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <vector>

namespace ui {

class BrowseRows;

class BrowseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BrowseModel(const BrowseRows &rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    std::function<bool()> canFetch;
    std::function<void()> fetch;

    // Runs `change` (which replaces the rows or the columns) as one reset.
    void resetRows(const std::function<void()> &change);
    // Runs `change`, which adds `count` rows at `first`.
    void addRows(int first, int count, const std::function<void()> &change);
    // Runs `change`, which puts `after` rows in place of `before`: the rows
    // past the shorter count are removed or added, the others changed.
    void replaceRows(int before, int after, const std::function<void()> &change);
    // A row shows other values now.
    void rowChanged(int row);

    void addHeader(const QString &text) { headers_.push_back(text); }
    QString headerText(int column) const;
    // False when the column is unknown or the text is the same.
    bool setHeaderText(int column, const QString &text);

private:
    const BrowseRows &rows_;
    std::vector<QString> headers_;
};

} // namespace ui
