#pragma once
// WinGenOCP "Generacion de Ordenes de Compra": the trace switch, the
// criteria box and "Aceptar", which runs OrderGeneration once and closes.

#include "travo/frame/Procedure.h"

#include "travo/criteria/CriteriaQueue.h"
#include "travo/data/TraceFile.h"
#include "travo/orders/OrderGeneration.h"

#include <optional>

namespace travo {

class WinGenOCP : public Procedure {
public:
    WinGenOCP(host::Session &s, Module &m);

    ui::Level TakeAccepted(const ui::Event &e) override;

    // The question asked before a run: what it will order and under which
    // criteria.
    static std::string confirmationText(const OrderSelectionCount &n, const CriteriaQueue &criteria);
    static const char *const kConfirmCaption;

    // "Aceptar" with the criteria box ticked but no criterion chosen.
    static const char *const kNoCriteriaText;
    static const char *const kNoCriteriaCaption;

    struct Locals {
        uint8_t DEBUG = 0;       // trace switch
        uint8_t CRITERIOS = 0;   // use classification criteria
    };
    Locals LOC;

    // The trace file of the runs (the session's default unless set before
    // the window opens) and the outcome of the run, once "Aceptar" ran it.
    void setTracePath(std::filesystem::path p) { tracePath_ = std::move(p); }
    const std::optional<OrderGenerationResult> &result() const { return result_; }
    // The run's options beyond the trace switch (tests choose the writes).
    OrderGenerationOptions &options() { return options_; }

protected:
    void buildWindow() override;
    bool prepare() override;
    void ready() override;
    std::vector<std::string> securedControls() const override { return {"?loc:debug", "?Close", "?Button4"}; }

private:
    void criteriaChanged();
    bool confirmed();
    void generate();

    std::filesystem::path tracePath_;
    OrderGenerationOptions options_;
    std::optional<OrderGenerationResult> result_;
};

} // namespace travo
