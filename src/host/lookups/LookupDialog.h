#pragma once
// A host lookup window: the list of a LookupList, the "Buscar" field above
// it, a line saying when nothing matches, and the buttons "Seleccionar" and
// "Cancelar". Typing in "Buscar" positions the list on a code or finds the
// rows by name (LookupList::restart); Enter or a double-click selects.
// Opened with the view request the list can only be looked at.

#include "host/lookups/LookupList.h"
#include "platform/ui/Seams.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace host {

class LookupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LookupModel(LookupList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void restart(const QString &locator);

private:
    int alignment(int column) const;
    LookupList &list_;
};

class LookupDialog : public QDialog {
    Q_OBJECT
public:
    // selectAllowed false: the view request, nothing can be chosen.
    LookupDialog(LookupList &list, bool selectAllowed, QWidget *parent = nullptr);

    QLineEdit *locator() const { return locator_; }
    // The line under the list ("?Notice"): empty unless nothing matches.
    QLabel *notice() const { return notice_; }
    QTableView *view() const { return view_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void select();
    void search(const QString &text);
    void fitColumns();

    LookupList &list_;
    LookupModel *model_;
    QLineEdit *locator_;
    QTableView *view_;
    QLabel *notice_;
    QPushButton *select_;
    bool selectAllowed_;
};

// Runs a lookup as a procedure of the session: reads GlobalRequest, starts
// at the code the caller left in the table's buffer, and on a choice leaves
// the row in that buffer with GlobalResponse 1 (Completed); otherwise
// GlobalResponse 2 and the buffer as it was.
ui::LookupResult runLookup(Session &session, const LookupSpec &spec, QWidget *parent = nullptr);

} // namespace host
