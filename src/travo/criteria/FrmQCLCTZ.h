#pragma once
// FrmQCLCTZ "Asignar Clasificacion": edits the current row of GLO:QCL
// (priority and bounds), checking code bounds against their tables with the
// host lookups and taking dates from the calendar.

#include "travo/frame/Procedure.h"

namespace travo {

class FrmQCLCTZ : public Procedure {
public:
    FrmQCLCTZ(host::Session &s, Module &m);

    ui::Level TakeAccepted(const ui::Event &e) override;

    // The row being edited (the queue's row buffer).
    host::QCLRow &row() { return row_; }

protected:
    void buildWindow() override;
    bool prepare() override;
    void windowOpened() override;
    std::vector<std::string> securedControls() const override
    {
        return {"?QCL:DESDE", "?Button3", "?QCL:HASTA", "?Button4", "?Button2", "?Cancel"};
    }

private:
    // Leaving a bound entry: false when the lookup was cancelled.
    bool checkBound(text::CString<21> &bound, const char *entry);
    // The lookup buttons.
    void lookUp(text::CString<21> &bound);
    // Runs the table's lookup with the bound as key; true with the bound
    // replaced when the user chose a row.
    bool runLookup(text::CString<21> &bound);

    host::QCLRow row_;
    std::size_t index_ = 0;
};

} // namespace travo
