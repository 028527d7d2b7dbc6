#pragma once
// winclaCTZ "Seleccion de Campos de Clasificacion para Impresion de
// Cotizaciones": the list of GLO:QCL, where rows are picked and given
// priorities and ranges in FrmQCLCTZ. Completed on "Aceptar", cancelled
// otherwise.
//
// Opened on the standard rows, it offers the user's last criteria of the
// window that calls it (Module::criteriaWindow); "Aceptar" keeps them as
// the last. Below the list the user saves the criteria under a name, takes
// a saved set ("Usar") or removes one (CriteriaStore); without user
// settings that row is hidden.

#include "travo/frame/Procedure.h"

class QComboBox;
class QLabel;
class QTableWidget;

namespace travo {

class winclaCTZ : public Procedure {
public:
    winclaCTZ(host::Session &s, Module &m);

    ui::Level TakeAccepted(const ui::Event &e) override;

    QTableWidget *list() const { return list_; }
    // Rewrites the list from the queue and selects the current row.
    void redraw();

    // Runs the list for `caller`, whose last criteria it offers and keeps;
    // returns the response.
    static int runFor(Procedure &caller);

protected:
    bool openTables() override;
    void buildWindow() override;
    bool prepare() override;
    std::vector<std::string> securedControls() const override { return {"?Button2", "?Button3", "?Cancel"}; }

private:
    void refreshSets();
    void useSet();
    void saveSet();
    void removeSet();
    void tell(const std::string &what);

    QTableWidget *list_ = nullptr;
    QComboBox *sets_ = nullptr;
    QLabel *told_ = nullptr;
    bool redrawing_ = false;
    bool sized_ = false;
};

} // namespace travo
