#pragma once
// Header-click sorting of a browse list.
//
// A plain click on a column header sorts by that column, a second click
// reverses it; Ctrl+click adds the column as a further sort key (or
// reverses it when it already is one); Shift+click drops the chosen
// columns. The chosen columns are marked in the header texts ("Proveedor[-1]",
// "Emisión[+2]", "Cotizacion[+]" alone), and the browse gets an order text
// of the columns' queue fields with the key's fields appended as
// tie-breakers: "-CTZ:IDTERCERO,+CTZ:F_EMISION,+CTZ:CNSCTZ". Text columns
// sort through UPPER().
//
// While the button is held on a header cell the cell looks pressed; moving
// out of the cell lifts it, and releasing outside changes nothing. A press
// in the border zone between two headers is left to the header (column
// resizing). Columns showing anything but a field of the browse's table
// (computed values) are never sortable. A change of the browse's sort
// order (a tab change) clears the choice.
//
// One instance per list:
//   sorter.Init(browse, rec.CTZ.def().key("CTZLLAVE0"));
//   ...
//   sorter.Kill();

#include "platform/file/TableDef.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

namespace ui {
class Browse;
class Locator;
}

namespace travo {

class HeaderSortClass : public QObject {
    Q_OBJECT
public:
    enum MouseKey { MouseLeft = 1, ShiftMouseLeft = 257, CtrlMouseLeft = 513 };
    enum PressState { NoPress = 0, PressedInside = 1, PressedOutside = 2 };

    // One chosen sort column: 1-based column number, and the same number
    // carrying the direction in its sign (negative = descending).
    struct SortColumn {
        int column = 0;
        int signedColumn = 0;
    };

    explicit HeaderSortClass(QObject *parent = nullptr);
    ~HeaderSortClass() override;

    // The browse brings the list, its columns (header text, picture, queue
    // field) and its view (the table). `key`: a key of the browse's table
    // whose fields end every order; may be null. `checkView` off accepts
    // every column with a field.
    void Init(ui::Browse &browse, const file::KeyDef *key, bool checkView = true);
    // Header texts back, no sort columns, last sort 0; the browse keeps its own order.
    void ClearSort();
    void Kill();

    // Order component of one column: direction and field, text columns in
    // UPPER() ("+UPPER(CTZ:NRO_CTZ)", "-CTZ:F_EMISION").
    virtual std::string OrderComponent(char direction, const std::string &field, const std::string &picture);
    // Carries out an order text: empty = back to the browse's own order
    // (RestoreSort, ResetSort forced); otherwise ReplaceSort with the locator
    // of the current sort order, then SetLocatorFromSort.
    virtual void ApplyOrder(const std::string &orderText);
    virtual bool FieldInView(const std::string &field);

    // State, for the owning window and tests.
    bool initialised() const { return browse_ != nullptr; }
    int lastSort() const { return lastSort_; }
    int pressState() const { return pressState_; }
    const std::vector<SortColumn> &sortColumns() const { return sortColumns_; }
    // The last order text handed to ApplyOrder.
    const std::string &appliedOrder() const { return appliedOrder_; }
    // The field shown in a 1-based column, upper case; empty when none.
    std::string columnFieldName(int column) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startPress(int column, int key);
    void applyClick();
    void updateSortColumns(int column);
    void rebuild();
    void restoreHeaders();
    void setPressedLook(bool pressed);
    bool insideCell(const QPoint &pos) const;

    ui::Browse *browse_ = nullptr;
    const file::KeyDef *key_ = nullptr;
    bool checkView_ = true;
    bool caseInsensitive_ = true;
    std::vector<QString> headerTexts_;     // header queue: the format's texts
    std::vector<SortColumn> sortColumns_;
    int currentColumn_ = 0;
    int lastSort_ = 0;
    int pressState_ = NoPress;
    bool toggle_ = false;
    int lastMouseKey_ = MouseLeft;
    std::string appliedOrder_;
    QMetaObject::Connection sortChanged_;
};

} // namespace travo
