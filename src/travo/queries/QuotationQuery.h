#pragma once
// The frame of the two quotation query windows (SlcCTZasg, SlcCTZst): on
// top, tabs that choose the quotations' order and carry its locator (by
// number, by supplier) beside "&Seleccionar"; the quotations list with the
// selected one's supplier name under it; at the bottom "Ayuda" and "Salir".
// Opened with the select request the window is a lookup: "&Seleccionar"
// leaves the chosen quotation in the CTZ buffer with the response
// completed; otherwise the button is hidden. Every list gets header-click
// sorting. A window builds its own lower part between the two.

#include "travo/frame/HeaderSortClass.h"
#include "travo/frame/Procedure.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace ui { class StatusBar; }

namespace travo {

class QuotationQuery : public Procedure {
public:
    QuotationQuery(host::Session &s, Module &m);
    ~QuotationQuery() override;

    virtual ui::Browse &quotations() = 0;
    virtual ui::Browse &items() = 0;
    virtual ui::Browse &costs() = 0;

    // What the status bar shows: the focused control's text, else the
    // window's line (what the list lists, a locator value not found).
    QString statusText() const;

protected:
    // Texts and names the two windows give their top part.
    struct TopTexts {
        const char *numberPrompt;    // "Nro &Cotizacion :"
        const char *supplierPrompt;  // "&Proveedor :"
        const char *supplierTab;     // "?TAB3"
        const char *namePicture;     // of ?PRO:RAZONSOCIAL
    };
    // What the top part made, for the window's lists.
    struct Top {
        QLineEdit *number = nullptr;
        QLineEdit *supplier = nullptr;
        QTableView *quotations = nullptr;
    };
    // The window's layout with the tabs, the select button, the quotations
    // list and the supplier name.
    Top buildTop(QVBoxLayout *outer, const TopTexts &texts);
    // "Ayuda" and "Salir", then the status bar.
    void buildButtons(QVBoxLayout *outer);
    // The window's own line in the status bar: what its list lists.
    virtual QString listLine() const { return {}; }
    // A framed label that shows a field.
    QLabel *displayLabel(QWidget *parent);
    // A sheet of one page in `into`; the page's layout, for its controls.
    QVBoxLayout *addSheet(QBoxLayout *into, int stretch, const char *sheet, const char *page, const char *title);
    // The selected item's description (?CTZI:DESCRIPCION) at the end of `box`.
    void addItemDescription(QVBoxLayout *box);
    // Once the lists exist: the select button, the name and description
    // shown as the selections move, the tabs' order.
    void connectLists();

    bool prepare() override;
    void ready() override;
    void closeTables() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?Select:2", "?Close", "?Help", "?CTZ:NRO_CTZ", "?CTZ:IDTERCERO"};
    }
    ui::Level TakeAccepted(const ui::Event &e) override;

    // Opens the window's lists in the order of the tab shown (1 by supplier,
    // 2 by number).
    virtual void openLists(int order) = 0;
    // Header sorting of a list, ending in the key's fields.
    void sortHeaders(ui::Browse &list, const file::KeyDef *key);
    // The sorters watch the lists' headers: a window calls this before its
    // lists go (in its destructor).
    void killSorters();

private:
    QTabWidget *tabs_ = nullptr;
    QPushButton *select_ = nullptr;
    ui::StatusBar *status_ = nullptr;
    std::vector<std::unique_ptr<HeaderSortClass>> sorters_;
};

} // namespace travo
