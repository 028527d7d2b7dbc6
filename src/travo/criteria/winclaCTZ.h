#pragma once
// winclaCTZ "Seleccion de Campos de Clasificacion para Impresion de
// Cotizaciones": the list of GLO:QCL, where rows are picked and given
// priorities and ranges in FrmQCLCTZ. Completed on "Aceptar", cancelled
// otherwise.

#include "travo/frame/Procedure.h"

class QTableWidget;

namespace travo {

class winclaCTZ : public Procedure {
public:
    winclaCTZ(host::Session &s, Module &m);

    ui::Level TakeAccepted(const ui::Event &e) override;

    QTableWidget *list() const { return list_; }
    // Rewrites the list from the queue and selects the current row.
    void redraw();

protected:
    bool openTables() override;
    void buildWindow() override;
    bool prepare() override;
    std::vector<std::string> securedControls() const override { return {"?Button2", "?Button3", "?Cancel"}; }

private:
    QTableWidget *list_ = nullptr;
    bool redrawing_ = false;
};

} // namespace travo
