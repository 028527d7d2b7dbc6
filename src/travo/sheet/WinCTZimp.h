#pragma once
// WinCTZimp "Importar Respuesta de Cotizacion": what the supplier's filled
// response sheet will change in the quotation in the CTZ buffer, item by
// item (old -> new) and its new cost lines; Aceptar stores it all in one
// transaction and says what changed, Cancelar stores nothing. The responses
// browse chooses the file (Module::responseSheet) and opens it; a sheet the
// import refuses is told and the window does not open.

#include "travo/frame/Procedure.h"

#include <memory>

class QListWidget;

namespace travo {

class ResponseSheetImport;

class WinCTZimp : public Procedure {
public:
    WinCTZimp(host::Session &s, Module &m);
    ~WinCTZimp() override;

    ui::Level TakeAccepted(const ui::Event &e) override;

    // What the last Aceptar stored, one line each; empty before.
    const std::vector<std::string> &stored() const { return stored_; }

protected:
    void buildWindow() override;
    bool prepare() override;
    std::vector<std::string> securedControls() const override { return {"?List", "?OK", "?Cancel"}; }

private:
    void accept();

    std::unique_ptr<ResponseSheetImport> import_;
    QListWidget *changes_ = nullptr;
    std::vector<std::string> stored_;
};

} // namespace travo
