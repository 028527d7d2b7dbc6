#pragma once
// WinCTZadj: confirms an award or its withdrawal, for the whole quotation
// in the CTZ buffer (MODOADJ "G") or the item in the CTZI buffer.

#include "travo/frame/Procedure.h"

#include "platform/text/CString.h"

class QComboBox;

namespace travo {

class WinCTZadj : public Procedure {
public:
    WinCTZadj(host::Session &s, Module &m);

    ui::Level TakeAccepted(const ui::Event &e) override;

    struct Locals {
        text::FString<16> TIPADJ;   // "Adjudicar" / "DesAdjudicar"
    };
    Locals LOC;

protected:
    void buildWindow() override;
    bool prepare() override;
    void windowOpened() override;
    std::vector<std::string> securedControls() const override { return {"?Button2", "?Close"}; }

private:
    void accept();
};

} // namespace travo
