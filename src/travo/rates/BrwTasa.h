#pragma once
// BrwTasa "Tasas de Cambio": the exchange rates to the company's currency
// (TRAVO_TASA) by currency and from-date, with a locator on the currency.
// Insertar, Cambiar and Borrar run FrmTasa on the selected rate (Insert,
// Enter and Delete in the list do the same); afterwards the status bar
// names what was stored. A button is hidden without its right (the
// any-right flag not zero); opened for view, FrmTasa only shows.

#include "travo/frame/Procedure.h"

#include "platform/ui/Browse.h"

#include <memory>

class QTableView;

namespace ui { class StatusBar; }

namespace travo {

class BrwTasa : public Procedure {
public:
    BrwTasa(host::Session &s, Module &m);
    ~BrwTasa() override;

    ui::Level TakeAccepted(const ui::Event &e) override;

    ui::Browse *rates() { return rates_.get(); }
    QString statusText() const;
    // Runs FrmTasa with the request on the selected rate (a new one for
    // Insert); returns its response, 0 when it did not run.
    int run(uint8_t request);

protected:
    void buildWindow() override;
    bool prepare() override;
    void windowOpened() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?TRAVO_TASA:MONEDA", "?List", "?Insert", "?Change", "?Delete", "?Close"};
    }

private:
    QTableView *list_ = nullptr;
    ui::StatusBar *status_ = nullptr;
    std::unique_ptr<ui::Browse> rates_;
};

} // namespace travo
